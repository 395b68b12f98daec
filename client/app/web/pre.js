// Runs before the client: the browser's storage mounted where the client keeps its settings and device id, read in
// before main, and written back as the client changes it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    // As in the checkout, each language's main font is a link to the one Chinese font (packed once at /fonts).
    ["ChineseSimplified", "ChineseTraditional", "English", "Korean"].forEach(function (language) {
        var folder = "/Assets/ProjectRes/Font/" + language;
        FS.mkdirTree(folder);
        FS.symlink("/fonts/wqy-microhei.ttc", folder + "/MainFont.ttf");
    });
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("storage");
    FS.syncfs(true, function (error) {
        if (error) {
            console.error("ringboard: the browser's storage was not read: " + error);
        }
        removeRunDependency("storage");
    });
});

// The settings file is small and changes rarely: a write-back once a second, and one as the page goes, keeps a
// reload from losing it. One write-back at a time.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
    var writing = false;
    var writeBack = function () {
        if (writing) {
            return;
        }
        writing = true;
        FS.syncfs(false, function (error) {
            writing = false;
            if (error) {
                console.error("ringboard: the browser's storage was not written: " + error);
            }
        });
    };
    setInterval(writeBack, 1000);
    window.addEventListener("pagehide", writeBack);
});

// Told by the client when the game ends, with its exit status; the tests read it too.
Module.ended = function (status) {
    window.ringboardEnded = status;
    console.log("ringboard ended " + status);
    if (Module.onEnded) {
        Module.onEnded(status);
    }
};

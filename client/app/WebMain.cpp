// The page's entry: the client against the development server that served the page, its options from the query
// string, its play log on the browser's console. The page's shell (web/shell.html) has mounted the browser's
// storage at /data and packed the assets at /Assets before this runs.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ads/MonetizatioUtility.h"
#include "app/ClientApp.h"
#include "app/PageQuery.h"
#include "engine/Application.h"
#include "framework/network/TcpNetworkChannel.h"
#include "framework/network/WebSocketTransport.h"
#include "shell/DeploymentSettings.h"

namespace {

std::string PageText(const char* script) {
    return emscripten_run_script_string(script);
}

} // namespace

int main() {
    rb::ClientApp::Options options;
    for (const std::string& problem : rb::ApplyPageQuery(PageText("location.search"), options)) {
        std::fprintf(stderr, "ringboard: %s\n", problem.c_str());
    }
    // Same origin: the door that served the page answers the login service too.
    options.Login = PageText("location.host");
    options.DataDir = "/data";
    options.Width = EM_ASM_INT({ return Module.canvas.width; });
    options.Height = EM_ASM_INT({ return Module.canvas.height; });
    rb::engine::Application::SetAssetRoot("/Assets");
    // The page plays against the development server that served it, a development deployment: its advertisements
    // come from the stand-in service, as in offline play.
    if (rb::DeploymentSettings::Get(rb::MonetizatioUtility::GameIdSetting, "").empty()) {
        rb::DeploymentSettings::Set(rb::MonetizatioUtility::GameIdSetting, "1000001");
    }
    rb::framework::TcpNetworkChannel::SetTransport(std::make_shared<rb::framework::WebSocketTransport>());

    // The page's loop outlives main: the client lives on the heap for the page's life.
    static std::unique_ptr<rb::ClientApp> app;
    app = std::make_unique<rb::ClientApp>(options);
    if (!app->Start()) {
        std::fprintf(stderr, "ringboard: the client did not start\n");
        EM_ASM({ Module.ended(1); });
        return 1;
    }
    app->RunInPage([](int status) {
        app->Stop();
        EM_ASM({ Module.ended($0); }, status);
    });
    return 0;
}

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "CommandRun.h"
#include "TextFile.h"
#include "server/store/Storage.h"

namespace {

namespace fs = std::filesystem;
using rb::test::ReadTextFile;

using rb::test::Outcome;
using rb::test::RunCommand;

// A fresh data folder per test, so the embedded server's database knows no player yet.
class RingboardTest : public testing::Test {
protected:
    void SetUp() override {
        m_Data = fs::temp_directory_path() / ("rb-e2e-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Data);
        fs::create_directories(m_Data);
    }
    void TearDown() override { fs::remove_all(m_Data); }

    std::string Client(const std::string& arguments) const {
        return std::string(RB_RINGBOARD) + " --data-dir " + m_Data.string() + " --device-id e2e-" +
               std::to_string(::getpid()) + " " + arguments;
    }
    Outcome RunInWindow(const std::string& arguments) const { return rb::test::RunInWindow(Client(arguments)); }

    fs::path m_Data;
};

// The order a person reading along sees on a first start: up to the login, and with the login procedure
// built, the gateway's answers and the naming panel of a player without a name.
std::vector<std::string> ExpectedPlay() {
    std::vector<std::string> lines = {"development server: login 127.0.0.1:", "procedure ProcedureInit",
                                      "procedure ProcedureConfig"};
#if __has_include("login/ProcedureLogin.h")
    for (const char* line :
         {"procedure ProcedureLogin", "web ok http://127.0.0.1:", "/srvinfo", "web ok http://127.0.0.1:", "/login",
          "send ClientVertifyReq (10000) on main", "recv MRolePropsSyncClient (10004) on main", "naming panel shown"}) {
        lines.push_back(line);
    }
#endif
    return lines;
}

void ExpectInOrder(const std::string& log, const std::vector<std::string>& expected) {
    std::size_t at = 0;
    for (const std::string& line : expected) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
        at = found + line.size();
    }
}

TEST_F(RingboardTest, HeadlessRunPrintsThePlayLogAndQuitsOnTime) {
    const fs::path logFile = m_Data / "logs" / "client.log";
    const Outcome run =
        RunCommand(Client("--headless --language English --quit-after 6 --log-file " + logFile.string()));
    EXPECT_EQ(run.Status, 0) << run.Output;
    ExpectInOrder(run.Output, ExpectedPlay());
    EXPECT_NE(run.Output.find("] quit"), std::string::npos) << run.Output;

    // The log file has the engine's lines of every level beside the play log, as they happened.
    const std::string log = ReadTextFile(logFile);
    EXPECT_NE(log.find("info: front-end open: headless"), std::string::npos) << log;
    EXPECT_NE(log.find("play: ["), std::string::npos) << log;
    ExpectInOrder(log, ExpectedPlay());
    // The chosen language is the stored one start-up honours.
    EXPECT_NE(ReadTextFile(m_Data / "Settings.json").find("\"Setting.Language\": \"English\""), std::string::npos);
    EXPECT_TRUE(fs::exists(m_Data / "server.db"));
}

TEST_F(RingboardTest, BadOptionsAreRefusedBeforeAnythingStarts) {
    for (const char* arguments : {"--login nocolon", "--login :8088", "--language Klingon", "--after -1",
                                  "--ai-players many", "--no-such-option"}) {
        const Outcome run = RunCommand(Client(std::string("--headless --quit-after 1 ") + arguments));
        EXPECT_NE(run.Status, 0) << arguments << "\n" << run.Output;
        EXPECT_EQ(run.Output.find("procedure "), std::string::npos) << arguments << "\n" << run.Output;
    }
}

// A login service that does not answer: the client asks there, not the embedded server, and the box that
// tells the player shows in the play log. The fallback login goes to a loopback address no server binds.
TEST_F(RingboardTest, NamedLoginServiceReplacesTheEmbeddedServer) {
    const Outcome run =
        RunCommand("RINGBOARD_LOGIN_HOST=127.0.0.2 " + Client("--headless --quit-after 3 --login 127.0.0.2:9"));
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(run.Output.find("development server"), std::string::npos) << run.Output;
    ExpectInOrder(run.Output,
                  {"login service 127.0.0.2:9", "procedure ProcedureLogin", "web failed http://127.0.0.2:9/srvinfo",
                   "web failed http://127.0.0.2:8088/login", "box \"登入游戏失败,尝试重新连接...\""});
}

struct Rgb {
    int R, G, B;
};

using Picture = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// A saved frame as RGBA pixels; null when it cannot be read.
Picture LoadPicture(const fs::path& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return {nullptr, &SDL_FreeSurface};
    }
    Picture picture(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    SDL_FreeSurface(loaded);
    return picture;
}

Rgb At(SDL_Surface* surface, int x, int y) {
    const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

int Distance(Rgb a, Rgb b) {
    return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B);
}

// Separate groups of touching ink pixels (8-neighbours) inside a rectangle. A Chinese glyph is several strokes;
// a font without Chinese draws each one as a single hollow box.
int InkGroups(SDL_Surface* frame, int x0, int y0, int x1, int y1, Rgb paper) {
    const int w = x1 - x0;
    const int h = y1 - y0;
    const int cells = w * h;
    std::vector<char> ink(static_cast<std::size_t>(cells), 0);
    auto inkAt = [&ink](int cell) -> char& { return ink[static_cast<std::size_t>(cell)]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            inkAt(y * w + x) = Distance(At(frame, x0 + x, y0 + y), paper) > 200;
        }
    }
    int groups = 0;
    std::vector<int> stack;
    for (int start = 0; start < cells; ++start) {
        if (!inkAt(start)) {
            continue;
        }
        ++groups;
        stack.push_back(start);
        inkAt(start) = 0;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = at % w + dx;
                    const int y = at / w + dy;
                    if (x >= 0 && y >= 0 && x < w && y < h && inkAt(y * w + x)) {
                        inkAt(y * w + x) = 0;
                        stack.push_back(y * w + x);
                    }
                }
            }
        }
    }
    return groups;
}

// In a real X window (Xvfb), the first start reaches the naming panel and the saved frame shows it.
TEST_F(RingboardTest, WindowUnderXvfbShowsTheNamingPanel) {
    ASSERT_EQ(RunCommand("command -v xvfb-run").Status, 0) << "xvfb-run is missing: scripts/install-deps installs it";
    const fs::path shot = fs::path(RB_E2E_OUTPUT) / "naming-panel.png";
    fs::remove(shot);
    const Outcome run =
        RunInWindow("--language ChineseSimplified --screenshot " + shot.string() + " --after 4 --quit-after 5");
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("ringboard window"), std::string::npos) << run.Output;
    ExpectInOrder(run.Output, ExpectedPlay());
    // The panel was still up when the frame was saved.
    EXPECT_EQ(run.Output.find("naming panel hidden"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("screenshot " + shot.string() + "\n"), std::string::npos) << run.Output;

    const Picture picture = LoadPicture(shot);
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    SDL_Surface* frame = picture.get();
    ASSERT_EQ(frame->w, 540);
    ASSERT_EQ(frame->h, 960);
    // Nothing but the panel is drawn over the start-up camera's background.
    const Rgb background = At(frame, 2, 2);
    int left = frame->w, right = -1, top = frame->h, bottom = -1;
    for (int y = 0; y < frame->h; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            if (Distance(At(frame, x, y), background) > 30) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(right - left, frame->w / 2) << "panel width";
    ASSERT_GT(bottom - top, frame->h / 5) << "panel height";
    EXPECT_LT(std::abs((left + right) / 2 - frame->w / 2), 10) << "centred";
    int covered = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            covered += Distance(At(frame, x, y), background) > 30;
        }
    }
    EXPECT_GT(covered, (right - left + 1) * (bottom - top + 1) * 95 / 100) << "the panel is filled";

    // The title, in the top fifth of the panel, is real glyphs: "请输入你的名字" is seven glyphs of many strokes.
    const Rgb paper = At(frame, left + 4, top + 4);
    const int groups = InkGroups(frame, left + 4, top + 4, right - 4, top + (bottom - top) / 5, paper);
    EXPECT_GE(groups, 14) << "title strokes";
}

// A player's window draws through the accelerated renderer (Mesa's driver under Xvfb), whose allocations outlive
// it: the dev build's leak check must not turn every session's end into a failure.
TEST_F(RingboardTest, AWindowOnTheAcceleratedRendererEndsWithStatusZero) {
    ASSERT_EQ(RunCommand("command -v xvfb-run").Status, 0) << "xvfb-run is missing: scripts/install-deps installs it";
    const Outcome run = RunCommand("xvfb-run -a -s '-screen 0 1280x1280x24' " + Client("--quit-after 3"));
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("ringboard window"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("LeakSanitizer"), std::string::npos) << run.Output;
}

// A player who has a name goes straight to the board: in the window the ring shows its tiles in the colours of
// their kinds, and the camera has found the player's pawn on the start node in the ring's corner.
TEST_F(RingboardTest, WindowUnderXvfbShowsTheBoardAroundThePlayersPawn) {
    ASSERT_EQ(RunCommand("command -v xvfb-run").Status, 0) << "xvfb-run is missing: scripts/install-deps installs it";
    // The first start makes the player; naming it in the server's storage skips the naming panel.
    const Outcome first = RunCommand(Client("--headless --ai-players 0 --quit-after 3"));
    ASSERT_EQ(first.Status, 0) << first.Output;
    {
        rb::server::Storage storage;
        std::string error;
        ASSERT_TRUE(storage.Open((m_Data / "server.db").string(), error)) << error;
        int named = 0;
        for (rb::server::PlayerRecord player : storage.LoadPlayers()) {
            if (!player.IsAi) {
                player.Name = "画面";
                storage.SaveName(player);
                ++named;
            }
        }
        ASSERT_EQ(named, 1);
    }
    const fs::path shot = fs::path(RB_E2E_OUTPUT) / "board.png";
    fs::remove(shot);
    const Outcome run = RunInWindow("--ai-players 0 --screenshot " + shot.string() + " --after 4 --quit-after 5");
    ASSERT_EQ(run.Status, 0) << run.Output;
    ASSERT_NE(run.Output.find("pawn shown Player"), std::string::npos) << run.Output;
    ASSERT_NE(run.Output.find("(mine) on node 0"), std::string::npos) << run.Output;
    ASSERT_NE(run.Output.find("screenshot " + shot.string() + "\n"), std::string::npos) << run.Output;

    const Picture picture = LoadPicture(shot);
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    SDL_Surface* frame = picture.get();
    // Hues, not exact colours: faces are lit by their slant, and a message box may dim the scene.
    auto red = [](Rgb c) { return c.R > 50 && c.R > 2 * c.G && c.R > 2 * c.B; };
    auto yellow = [](Rgb c) { return c.B * 2 < c.R && c.B * 2 < c.G && std::abs(c.R - c.G) * 3 < c.R; };
    auto ground = [](Rgb c) { return c.G > c.R + 8 && c.G > c.B + 8; };
    // The start node is the ring's lower-left corner, in the frame's middle (where the message box of the rent
    // collected while away may be). Following its pawn, the camera looks up the ring's left side: its tiles
    // fill the middle column above the pawn, the fine node's red and the chance node's yellow among them, with
    // the ground on both sides.
    int reds = 0, yellows = 0, grounds = 0, tiles = 0, band = 0;
    for (int y = 0; y < frame->h / 3; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            const Rgb c = At(frame, x, y);
            reds += red(c);
            yellows += yellow(c);
            grounds += ground(c);
            if (std::abs(x - frame->w / 2) < 12) {
                tiles += !ground(c);
                ++band;
            }
        }
    }
    EXPECT_GT(reds, 400) << "a fine node";
    EXPECT_GT(yellows, 400) << "a chance node";
    EXPECT_GT(grounds, frame->w * frame->h / 6) << "the ground around the ring";
    EXPECT_GT(tiles, band * 3 / 4) << "the left side of the ring runs up the middle";
}

} // namespace

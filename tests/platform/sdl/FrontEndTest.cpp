#include "sdl/FrontEnd.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "sdl/TextCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace rb::sdl {
namespace {

using namespace rb::engine;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgb {
    int R, G, B;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << c.R << "," << c.G << "," << c.B;
}

// A headless front-end over a fresh engine on the manual clock, and a screen-space canvas to build on.
class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Application::ResetForTests();
        FrontEnd::Options options;
        options.bHeadless = true;
        options.Width = kWidth;
        options.Height = kHeight;
        options.bAudio = false;
        m_FrontEnd = std::make_unique<FrontEnd>(options);
        ASSERT_TRUE(m_FrontEnd->Open());
        m_Canvas = GameObject::CreateUI("Canvas");
        m_Canvas->AddComponent<Canvas>();
        m_Canvas->AddComponent<GraphicRaycaster>();
    }
    void TearDown() override {
        m_FrontEnd.reset();
        Engine::Reset();
        Application::ResetForTests();
    }

    // A child rectangle of the canvas at pixel position (x, y) from the lower left, w by h.
    GameObject* Place(const std::string& name, float x, float y, float w, float h, Transform* parent = nullptr) {
        GameObject* object = GameObject::CreateUI(name, parent != nullptr ? parent : m_Canvas->GetTransform());
        RectTransform* rect = object->GetRectTransform();
        rect->SetAnchorMin({0.0f, 0.0f});
        rect->SetAnchorMax({0.0f, 0.0f});
        rect->SetPivot({0.0f, 0.0f});
        rect->SetSizeDelta({w, h});
        rect->SetAnchoredPosition({x, y});
        return object;
    }
    Image* Panel(const std::string& name, float x, float y, float w, float h, const Color& color,
                 Transform* parent = nullptr) {
        Image* image = Place(name, x, y, w, h, parent)->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }

    // The pixel at (x, y) counted from the lower left, as canvases count.
    static Rgb At(SDL_Surface* surface, int x, int y) {
        const int row = surface->h - 1 - y;
        const auto* pixel = static_cast<const Uint8*>(surface->pixels) + row * surface->pitch + x * 4;
        return {pixel[0], pixel[1], pixel[2]};
    }
    // Draws one frame and saves it, then reads the file back: what a player's screenshot holds.
    SDL_Surface* Shot(const std::string& name) {
        const std::string path = (std::filesystem::path(::testing::TempDir()) / name).string();
        std::filesystem::remove(path);
        m_FrontEnd->RequestScreenshot(path);
        Engine::RunFrames(1);
        EXPECT_FALSE(m_FrontEnd->ScreenshotPending());
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        if (loaded == nullptr) {
            return nullptr;
        }
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        m_Surfaces.emplace_back(rgba, &SDL_FreeSurface);
        return rgba;
    }
    // Pixels inside the rectangle whose colour is far from `background`.
    static int CountUnlike(SDL_Surface* surface, int x0, int y0, int w, int h, Rgb background) {
        int count = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const Rgb c = At(surface, x, y);
                if (std::abs(c.R - background.R) + std::abs(c.G - background.G) + std::abs(c.B - background.B) > 90) {
                    ++count;
                }
            }
        }
        return count;
    }

    std::unique_ptr<FrontEnd> m_FrontEnd;
    GameObject* m_Canvas = nullptr;
    std::vector<std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>> m_Surfaces;
};

TEST_F(FrontEndTest, PanelsDrawInCanvasOrderWithChineseText) {
    Panel("Back", 20, 20, 200, 120, {1, 0, 0, 1});
    // A later canvas with a higher sorting order covers the first one where they overlap.
    GameObject* top = GameObject::CreateUI("Top");
    top->AddComponent<Canvas>()->SetSortingOrder(5);
    Image* white = Panel("Panel", 120, 60, 180, 120, {1, 1, 1, 1}, top->GetTransform());
    GameObject* label = Place("Label", 0, 0, 180, 120, white->GetTransform());
    Text* text = label->AddComponent<Text>();
    text->SetText("请输入名字");
    text->SetFontSize(28);
    text->SetColor({0, 0, 0, 1});
    text->SetAlignment(TextAlignment::MiddleCenter);

    SDL_Surface* shot = Shot("panels.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(At(shot, 5, 5), (Rgb{30, 34, 44})) << "background";
    EXPECT_EQ(At(shot, 40, 40), (Rgb{255, 0, 0})) << "lower panel";
    EXPECT_EQ(At(shot, 125, 170), (Rgb{255, 255, 255})) << "upper panel over the lower one";
    // The label's middle band holds dark glyph strokes, and none leak outside the panel.
    const int ink = CountUnlike(shot, 130, 100, 160, 40, {255, 255, 255});
    EXPECT_GT(ink, 200);
    EXPECT_EQ(CountUnlike(shot, 125, 65, 170, 20, {255, 255, 255}), 0);

    // Real glyphs, not the boxes of a font without Chinese.
    TextCache cache;
    ASSERT_TRUE(cache.Open(nullptr));
    TTF_Font* font = cache.GetFont("", 28);
    ASSERT_NE(font, nullptr);
    for (Uint32 ch : {0x8BF7u, 0x8F93u, 0x5165u, 0x540Du, 0x5B57u}) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, ch)) << ch;
    }
}

// The font is found at run time among the installed ones; one without Chinese is never taken.
TEST(FontLookupTest, OnlyAFontCoveringChineseIsTaken) {
    EXPECT_TRUE(TextCache::FindChineseFont("WenQuanYi Micro Hei:lang=zh-cn").ends_with("wqy-microhei.ttc"));
    EXPECT_EQ(TextCache::FindChineseFont("DejaVu Sans:lang=en"), "");
    EXPECT_FALSE(TextCache::DefaultFontPath().empty());
}

TEST_F(FrontEndTest, ShapesThroughTheCameraArePaintedFarToNearUnderTheCanvas) {
    GameObject* eye = GameObject::Create("Camera");
    eye->SetTag("MainCamera");
    eye->GetTransform()->SetPosition({0, 0, -10});
    eye->AddComponent<Camera>()->SetBackgroundColor({0, 0, 0, 1});
    auto shape = [](const char* name, PrimitiveShape kind, glm::vec3 at, float size, Color color) {
        GameObject* object = GameObject::Create(name);
        object->GetTransform()->SetPosition(at);
        object->GetTransform()->SetLocalScale(glm::vec3(size));
        auto* renderer = object->AddComponent<PrimitiveRenderer>();
        renderer->SetShape(kind);
        renderer->SetColor(color);
    };
    // Made near to far, so only sorting by depth gets the picture right.
    shape("Card", PrimitiveShape::Quad, {0.8f, 0, -2}, 1, {0, 1, 0, 1});
    shape("Pawn", PrimitiveShape::Box, {0, 0, 0}, 2, {1, 0, 0, 1});
    shape("Wall", PrimitiveShape::Box, {0, 0, 5}, 6, {0, 0, 1, 1});
    Panel("Hud", 0, 0, 60, 40, {1, 1, 1, 1});

    SDL_Surface* shot = Shot("scene.png");
    ASSERT_NE(shot, nullptr);
    // Faces towards the camera get the ambient share plus the light's slant on them: 179 of 255.
    EXPECT_EQ(At(shot, 150, 120), (Rgb{179, 0, 0})) << "box in front of the wall";
    EXPECT_EQ(At(shot, 175, 120), (Rgb{0, 179, 0})) << "card in front of the box";
    EXPECT_EQ(At(shot, 200, 120), (Rgb{0, 0, 179})) << "wall around the box";
    EXPECT_EQ(At(shot, 300, 220), (Rgb{0, 0, 0})) << "camera background";
    EXPECT_EQ(At(shot, 10, 10), (Rgb{255, 255, 255})) << "canvas over the scene";
}

TEST_F(FrontEndTest, RadialFillShowsOnlyTheSweptPart) {
    Image* ring = Panel("Cooldown", 100, 60, 120, 120, {0, 1, 0, 1});
    ring->SetType(Image::ImageType::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    ring->SetFillOrigin(Image::OriginThird); // from the top
    ring->SetFillClockwise(true);
    ring->SetFillAmount(0.25f);

    SDL_Surface* shot = Shot("radial.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(At(shot, 190, 150), (Rgb{0, 255, 0})) << "upper right quarter";
    EXPECT_EQ(At(shot, 130, 150), (Rgb{30, 34, 44})) << "upper left";
    EXPECT_EQ(At(shot, 130, 90), (Rgb{30, 34, 44})) << "lower left";
    EXPECT_EQ(At(shot, 190, 90), (Rgb{30, 34, 44})) << "lower right";
}

TEST_F(FrontEndTest, PointerAndTextEventsReachTheControls) {
    Image* back = Panel("Button", 10, 10, 100, 50, {0, 0, 1, 1});
    auto* button = back->GetGameObject()->AddComponent<Button>();
    button->SetTargetGraphic(back);
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });

    Image* box = Panel("Field", 150, 150, 150, 40, {1, 1, 1, 1});
    auto* field = box->GetGameObject()->AddComponent<InputField>();
    field->m_TextComponent = Place("Text", 0, 0, 150, 40, box->GetTransform())->AddComponent<Text>();
    field->SetTargetGraphic(box);

    // SDL counts rows from the top of the window.
    auto push = [](Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = kHeight - 1 - y;
        SDL_PushEvent(&event);
    };
    push(SDL_MOUSEBUTTONDOWN, 50, 30);
    push(SDL_MOUSEBUTTONUP, 50, 30);
    SDL_Event space{};
    space.type = SDL_KEYDOWN;
    space.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&space);
    // Pumped before the frame, as Run does, input counts for that frame.
    m_FrontEnd->PumpInput();
    Engine::RunFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec3(50, 30, 0));

    push(SDL_MOUSEBUTTONDOWN, 200, 170);
    push(SDL_MOUSEBUTTONUP, 200, 170);
    Engine::RunFrames(1);
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, "张三", sizeof typed.text.text);
    SDL_PushEvent(&typed);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&key);
    SDL_PushEvent(&typed);
    Engine::RunFrames(1);
    EXPECT_EQ(field->GetText(), "张张三");

    // A window close ends the program the way Application::Quit does.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(m_FrontEnd->Run({.QuitAfterSeconds = -1.0, .MaxFrames = 10}), 1);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(m_FrontEnd->Closed());
}

TEST_F(FrontEndTest, FrameLoopSurvivesAnEngineReset) {
    Engine::Reset();
    m_Canvas = GameObject::CreateUI("Canvas");
    m_Canvas->AddComponent<Canvas>();
    Panel("After", 0, 0, kWidth, kHeight, {1, 1, 0, 1});
    SDL_Surface* shot = Shot("reset.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(At(shot, 100, 100), (Rgb{255, 255, 0}));
}

TEST_F(FrontEndTest, MissingPicturesAndUnwritableScreenshotsAreLoggedNotFatal) {
    LogCapture log;
    EXPECT_FALSE(m_FrontEnd->SaveScreenshot("/proc/no-such-dir/shot.png"));
    EXPECT_FALSE(log.Texts(LogLevel::Error).empty());
}

} // namespace
} // namespace rb::sdl

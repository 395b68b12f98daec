#include "sdl/FrontEnd.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/input/Gui.h"
#include "engine/input/GuiBehaviour.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/PrimitiveRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"
#include "sdl/TextCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <cstring>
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

// A text is rendered once while it is drawn every frame, and let go once it has not been drawn for a while,
// so a counting money label does not pile up textures.
TEST(TextCacheTest, TextsAreRenderedOnceAndDroppedWhenUnused) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
        TextCache cache;
        ASSERT_TRUE(cache.Open(renderer));
        const TextCache::Line first = cache.Get("", 20, "金币 100", 0, TextCache::Align::Left);
        ASSERT_NE(first.Texture, nullptr);
        EXPECT_GT(first.Width, 0);
        for (int frame = 0; frame < 300; ++frame) {
            EXPECT_EQ(cache.Get("", 20, "金币 100", 0, TextCache::Align::Left).Texture, first.Texture);
            cache.EndFrame();
        }
        EXPECT_EQ(cache.Size(), 1u);
        cache.Get("", 20, "金币 101", 0, TextCache::Align::Left);
        EXPECT_EQ(cache.Size(), 2u);
        for (int frame = 0; frame < 300; ++frame) {
            cache.Get("", 20, "金币 101", 0, TextCache::Align::Left);
            cache.EndFrame();
        }
        EXPECT_EQ(cache.Size(), 1u) << "the old count is let go";
        // An empty text is no texture, and a missing font falls back to the default one.
        EXPECT_EQ(cache.Get("", 20, "", 0, TextCache::Align::Left).Texture, nullptr);
        LogCapture log;
        EXPECT_NE(cache.Get("/no/such/font.ttf", 20, "名字", 0, TextCache::Align::Left).Texture, nullptr);
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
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

// A big flat face's near half is nearer than a box standing on its far half, so depth alone would paint the
// floor over the box; a lower sorting order keeps the floor under everything of the usual order.
TEST_F(FrontEndTest, AFloorOfLowerSortingOrderNeverCoversWhatStandsOnIt) {
    GameObject* eye = GameObject::Create("Camera");
    eye->GetTransform()->SetPosition({0, 10, -10});
    eye->GetTransform()->SetEulerAngles({45, 0, 0});
    auto* camera = eye->AddComponent<Camera>();
    camera->SetBackgroundColor({0, 0, 0, 1});
    GameObject* floor = GameObject::Create("Floor");
    floor->GetTransform()->SetLocalScale({20, 0.1f, 20});
    auto* ground = floor->AddComponent<PrimitiveRenderer>();
    ground->SetColor({0, 1, 0, 1});
    GameObject* box = GameObject::Create("Box");
    box->GetTransform()->SetPosition({6, 0.5f, 3});
    box->AddComponent<PrimitiveRenderer>()->SetColor({1, 0, 0, 1});
    const glm::vec3 seen = camera->WorldToScreenPoint({6, 1.0f, 3});

    SDL_Surface* covered = Shot("floor-same-order.png");
    ASSERT_NE(covered, nullptr);
    EXPECT_EQ(At(covered, static_cast<int>(seen.x), static_cast<int>(seen.y)).R, 0) << "depth alone: floor on top";

    ground->SetSortingOrder(-1);
    SDL_Surface* shot = Shot("floor-lower-order.png");
    ASSERT_NE(shot, nullptr);
    const Rgb top = At(shot, static_cast<int>(seen.x), static_cast<int>(seen.y));
    EXPECT_GT(top.R, 150) << top;
    EXPECT_EQ(top.G, 0) << top;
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

    // The wheel reaches the scroll handler under the pointer, away from the user as y up, flipped or not.
    struct Wheel : Behaviour, IScrollHandler {
        std::vector<glm::vec2> Deltas;
        void OnScroll(const PointerEventData& data) override { Deltas.push_back(data.Delta); }
    };
    auto* wheel = Panel("List", 10, 100, 100, 100, {0, 1, 0, 1})->GetGameObject()->AddComponent<Wheel>();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 50;
    motion.motion.y = kHeight - 1 - 150;
    SDL_PushEvent(&motion);
    for (const Uint32 direction : {SDL_MOUSEWHEEL_NORMAL, SDL_MOUSEWHEEL_FLIPPED}) {
        SDL_Event scroll{};
        scroll.type = SDL_MOUSEWHEEL;
        scroll.wheel.y = 1;
        scroll.wheel.preciseY = 1.0f;
        scroll.wheel.direction = direction;
        SDL_PushEvent(&scroll);
    }
    Engine::RunFrames(1);
    EXPECT_EQ(wheel->Deltas, (std::vector<glm::vec2>{{0.0f, 1.0f}, {0.0f, -1.0f}}));

    // A window close ends the program the way Application::Quit does.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(m_FrontEnd->Run({.QuitAfterSeconds = -1.0, .MaxFrames = 10}), 1);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(m_FrontEnd->Closed());
}

// A control's target graphic answers the pointer: highlighted under it, darker while pressed, faded when off.
TEST_F(FrontEndTest, ButtonsShowTheirStates) {
    struct Case {
        const char* Name;
        bool bHover;
        bool bPress;
        bool bInteractable;
        Rgb Expected;
    };
    // Over the 30,34,44 background: white times the state's shade; disabled at half alpha.
    for (const Case& c :
         {Case{"normal", false, false, true, {255, 255, 255}}, Case{"highlighted", true, false, true, {245, 245, 245}},
          Case{"pressed", true, true, true, {199, 199, 199}}, Case{"disabled", false, false, false, {114, 116, 121}}}) {
        TearDown();
        SetUp();
        Image* face = Panel("Button", 100, 100, 100, 40, {1, 1, 1, 1});
        auto* button = face->GetGameObject()->AddComponent<Button>();
        button->SetTargetGraphic(face);
        button->SetInteractable(c.bInteractable);
        SDL_Event event{};
        event.type = c.bPress ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEMOTION;
        event.button.button = SDL_BUTTON_LEFT;
        event.motion.x = c.bHover ? 150 : 10;
        event.motion.y = kHeight - 1 - (c.bHover ? 120 : 10);
        if (c.bPress) {
            event.button.x = event.motion.x;
            event.button.y = kHeight - 1 - 120;
        }
        SDL_PushEvent(&event);
        SDL_Surface* shot = Shot(std::string("button-") + c.Name + ".png");
        ASSERT_NE(shot, nullptr);
        const Rgb got = At(shot, 110, 110);
        EXPECT_LE(std::abs(got.R - c.Expected.R) + std::abs(got.B - c.Expected.B), 3) << c.Name << ": " << got;
    }
}

// A picture keeps its orientation (its first row is its top) and its colours, tinted by the image's colour; a
// focused field shows its caret after the text.
TEST_F(FrontEndTest, SpritesKeepTheirOrientationAndFieldsShowTheCaret) {
    // `size` square in four colours: red, green over blue, white.
    auto quadrants = [](int size) {
        const std::string path =
            (std::filesystem::path(::testing::TempDir()) / ("quadrants" + std::to_string(size) + ".png")).string();
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
        EXPECT_NE(picture, nullptr);
        const Uint32 quadrant[4] = {
            SDL_MapRGBA(picture->format, 255, 0, 0, 255), SDL_MapRGBA(picture->format, 0, 255, 0, 255),
            SDL_MapRGBA(picture->format, 0, 0, 255, 255), SDL_MapRGBA(picture->format, 255, 255, 255, 255)};
        const int half = size / 2;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                static_cast<Uint32*>(picture->pixels)[y * picture->pitch / 4 + x] = quadrant[(y / half) * 2 + x / half];
            }
        }
        EXPECT_EQ(IMG_SavePNG(picture, path.c_str()), 0);
        SDL_FreeSurface(picture);
        return Sprite::FromTexture(Texture::Load(path));
    };
    Image* plain = Panel("Plain", 20, 20, 100, 100, {1, 1, 1, 1});
    plain->SetSprite(quadrants(64));
    Image* tinted = Panel("Tinted", 140, 20, 100, 100, {1, 1, 1, 0.5f});
    tinted->SetSprite(plain->GetSprite());
    // A picture of a few pixels keeps its orientation too, whatever the renderer.
    Panel("Tiny", 250, 20, 60, 60, {1, 1, 1, 1})->SetSprite(quadrants(2));

    Image* box = Panel("Field", 20, 160, 200, 40, {1, 1, 1, 1});
    auto* field = box->GetGameObject()->AddComponent<InputField>();
    Text* label = Place("Text", 0, 0, 200, 40, box->GetTransform())->AddComponent<Text>();
    label->SetColor({0, 0, 0, 1});
    label->SetFontSize(24);
    label->SetAlignment(TextAlignment::MiddleLeft);
    field->m_TextComponent = label;
    EventSystem::SetFocused(field);
    EventSystem::TextInput("名字");

    SDL_Surface* shot = Shot("sprites.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(At(shot, 40, 100), (Rgb{255, 0, 0})) << "top left";
    EXPECT_EQ(At(shot, 100, 100), (Rgb{0, 255, 0})) << "top right";
    EXPECT_EQ(At(shot, 40, 40), (Rgb{0, 0, 255})) << "bottom left";
    EXPECT_EQ(At(shot, 100, 40), (Rgb{255, 255, 255})) << "bottom right";
    // Scaled pictures are blended between texels (smooth rims), so a tiny one's quadrant centres come within a
    // few levels of their colour rather than exactly on it.
    const auto near = [](const Rgb& got, const Rgb& want) {
        return std::abs(got.R - want.R) <= 12 && std::abs(got.G - want.G) <= 12 && std::abs(got.B - want.B) <= 12;
    };
    EXPECT_TRUE(near(At(shot, 265, 65), Rgb{255, 0, 0})) << "tiny top left " << At(shot, 265, 65);
    EXPECT_TRUE(near(At(shot, 295, 65), Rgb{0, 255, 0})) << "tiny top right " << At(shot, 295, 65);
    EXPECT_TRUE(near(At(shot, 265, 35), Rgb{0, 0, 255})) << "tiny bottom left " << At(shot, 265, 35);
    EXPECT_TRUE(near(At(shot, 295, 35), Rgb{255, 255, 255})) << "tiny bottom right " << At(shot, 295, 35);
    const Rgb half = At(shot, 160, 100);
    // NOLINTBEGIN(bugprone-integer-division): whole channel values, the mean rounded down
    EXPECT_NEAR(half.R, (255 + 30) / 2, 2) << "half-transparent over the background";
    EXPECT_NEAR(half.G, 34 / 2, 2);
    // NOLINTEND(bugprone-integer-division)

    // The caret: a dark column just right of the two glyphs, none further right.
    TextCache cache;
    ASSERT_TRUE(cache.Open(nullptr));
    const int textEnd = 20 + cache.MeasureWidth("", 24, "名字");
    auto darkColumn = [&](int x) {
        int dark = 0;
        for (int y = 170; y < 190; ++y) {
            dark += At(shot, x, y).R < 100;
        }
        return dark > 10;
    };
    EXPECT_TRUE(darkColumn(textEnd) || darkColumn(textEnd + 1)) << "caret at " << textEnd;
    EXPECT_FALSE(darkColumn(textEnd + 8));
}

class OneGuiButton : public GuiBehaviour {
public:
    void OnGUI() override { Gui::Button({10, 10, 80, 30}, "OK"); }
};

// The slider's fill follows its value, the chart draws its series, the immediate GUI is over everything and
// a world-space canvas shows where the camera sees it.
TEST_F(FrontEndTest, SlidersChartsGuiAndWorldCanvasesDraw) {
    Panel("Track", 20, 20, 200, 20, {0.5f, 0.5f, 0.5f, 1});
    GameObject* sliderObject = Place("Slider", 20, 20, 200, 20);
    auto* slider = sliderObject->AddComponent<Slider>();
    Image* fill = Panel("Fill", 0, 0, 0, 0, {0, 1, 0, 1}, sliderObject->GetTransform());
    fill->GetRectTransform()->SetAnchorMax({0, 1});
    slider->m_FillRect = fill->GetRectTransform();
    slider->SetValue(0.75f);

    GameObject* chartObject = Place("Chart", 20, 80, 200, 100);
    auto* chart = chartObject->AddComponent<LineChart>();
    chart->SetColor({1, 1, 1, 1});
    chart->SetYMinMaxType(LineChart::MinMaxType::Custom);
    chart->SetYRange(0, 10);
    for (float value : {0.0f, 10.0f}) {
        chart->AddXAxisData("h");
        chart->AddData(0, value);
    }

    GameObject::Create("Gui")->AddComponent<OneGuiButton>();

    GameObject* eye = GameObject::Create("Camera");
    eye->SetTag("MainCamera");
    eye->GetTransform()->SetPosition({0, 0, -10});
    eye->AddComponent<Camera>()->SetBackgroundColor({0, 0, 0, 1});
    auto plate = [](const char* name, glm::vec3 at) {
        GameObject* world = GameObject::CreateUI(name);
        world->AddComponent<Canvas>()->SetRenderMode(Canvas::RenderMode::WorldSpace);
        world->GetRectTransform()->SetSizeDelta({2, 1});
        world->GetTransform()->SetPosition(at);
        GameObject* back = GameObject::CreateUI("Back", world->GetTransform());
        back->GetRectTransform()->SetAnchorMin({0, 0});
        back->GetRectTransform()->SetAnchorMax({1, 1});
        back->GetRectTransform()->SetSizeDelta({0, 0});
        back->AddComponent<Image>()->SetColor({1, 0, 1, 1});
    };
    plate("Plate", {5, -3, 0});
    // Behind the camera: nothing of it may show.
    plate("Behind", {0, 0, -20});

    SDL_Surface* shot = Shot("widgets.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(At(shot, 160, 30), (Rgb{0, 255, 0})) << "fill up to three quarters";
    EXPECT_EQ(At(shot, 180, 30), (Rgb{128, 128, 128})) << "track beyond the value";
    // The series rises from its first point to its second, in its line colour.
    const RectTransform* chartRect = chartObject->GetRectTransform();
    const glm::vec3 middle = (chartRect->TransformPoint({chart->PointPosition(0, 0), 0.0f}) +
                              chartRect->TransformPoint({chart->PointPosition(0, 1), 0.0f})) *
                             0.5f;
    int lineDots = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const Rgb c = At(shot, static_cast<int>(middle.x) + dx, static_cast<int>(middle.y) + dy);
            lineDots += c.B > 200 && c.R < 100;
        }
    }
    EXPECT_GT(lineDots, 3) << "the line passes between its points";
    EXPECT_EQ(At(shot, 200, 100), (Rgb{255, 255, 255})) << "chart face off the line";
    // The GUI button, 10 pixels from the top left.
    EXPECT_EQ(At(shot, 15, kHeight - 1 - 15), (Rgb{38, 38, 44})) << "GUI button, a little translucent";
    // The plate's centre, right of and below the screen's centre.
    const glm::vec3 centre = Camera::Main()->WorldToScreenPoint({5, -3, 0});
    EXPECT_EQ(At(shot, static_cast<int>(centre.x), static_cast<int>(centre.y)), (Rgb{255, 0, 255}));
    int magenta = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            magenta += At(shot, x, y) == Rgb{255, 0, 255};
        }
    }
    // One plate of 2 x 1 units at 10 units away, no more: the one behind the camera is not drawn.
    const glm::vec3 corner = Camera::Main()->WorldToScreenPoint({4, -3.5f, 0});
    const float area = 4.0f * (centre.x - corner.x) * (centre.y - corner.y);
    EXPECT_NEAR(magenta, area, area * 0.1f);
}

TEST_F(FrontEndTest, OnlyAFrameThatChangesThePictureIsDrawn) {
    Image* panel = Panel("Panel", 20, 20, 100, 100, {1, 0, 0, 1});
    Engine::RunFrames(1);
    const int drawn = m_FrontEnd->DrawnFrames();
    Engine::RunFrames(5);
    EXPECT_EQ(m_FrontEnd->DrawnFrames(), drawn) << "an unchanged picture";

    const std::string path = (std::filesystem::path(::testing::TempDir()) / "changed.png").string();
    auto pixel = [&](int x, int y) {
        EXPECT_TRUE(m_FrontEnd->SaveScreenshot(path));
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        const Rgb at = At(rgba, x, y);
        SDL_FreeSurface(rgba);
        return at;
    };
    // A colour, a move and a hidden object each change what is on screen.
    panel->SetColor({0, 1, 0, 1});
    Engine::RunFrames(1);
    EXPECT_EQ(m_FrontEnd->DrawnFrames(), drawn + 1);
    EXPECT_EQ(pixel(40, 40), (Rgb{0, 255, 0}));
    panel->GetRectTransform()->SetAnchoredPosition({150, 20});
    Engine::RunFrames(1);
    EXPECT_EQ(pixel(40, 40), (Rgb{30, 34, 44}));
    EXPECT_EQ(pixel(170, 40), (Rgb{0, 255, 0}));
    panel->GetGameObject()->SetActive(false);
    Engine::RunFrames(3);
    EXPECT_EQ(m_FrontEnd->DrawnFrames(), drawn + 3);
    EXPECT_EQ(pixel(170, 40), (Rgb{30, 34, 44}));

    // A focused field's caret blinks by itself: a second of frames draws at each half second only.
    Image* box = Panel("Field", 20, 160, 200, 40, {1, 1, 1, 1});
    auto* field = box->GetGameObject()->AddComponent<InputField>();
    Text* label = Place("Text", 0, 0, 200, 40, box->GetTransform())->AddComponent<Text>();
    label->SetColor({0, 0, 0, 1});
    label->SetFontSize(24);
    field->m_TextComponent = label;
    EventSystem::SetFocused(field);
    Engine::RunFrames(1);
    const int blinking = m_FrontEnd->DrawnFrames();
    Engine::RunFor(1.0);
    EXPECT_EQ(m_FrontEnd->DrawnFrames(), blinking + 2);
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

    // A picture that cannot load is reported once, not every frame, and the frames go on.
    for (const std::string name : {"Assets/NoSuch.png", "Assets/../outside.png"}) {
        Image* image = Panel(name, 10, 10, 20, 20, {1, 1, 1, 1});
        image->SetSprite(Sprite::FromTexture(std::make_shared<Texture>(name, 8, 8)));
    }
    log.Clear();
    Engine::RunFrames(3);
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    auto mentions = [&](const std::string& text) {
        return std::count_if(errors.begin(), errors.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(mentions("picture not loaded: Assets/NoSuch.png"), 1);
    EXPECT_EQ(mentions("bad asset name Assets/../outside.png"), 1);
}

} // namespace
} // namespace rb::sdl

/*
 * Checks what UI graphics would show by asking them for their state: filled shapes, draw order and
 * effective alpha, tweened images and texts, chart layout and texture loading. Tests build boxes
 * on canvases, change properties and compare results such as FillShape, UISystem::DrawOrder or
 * PointPosition with values worked out from the sizes. Where bad input is expected to log an
 * error, a LogCapture is made before the call. The texture test works in the temporary directory
 * and switches the asset root, and puts both back at its end.
 */
#include "UITestScene.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UISystem.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace rb::engine::test {
namespace {

using GraphicsTest = UITest;

TEST_F(GraphicsTest, RadialFillShowsTheSweptPartOnly) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    Image* ring = MakeImage("Cooldown", canvas, {0, 0}, {100, 100});
    ring->GetRectTransform()->SetPivot({0.5f, 0.5f}); // own space: -50..50
    ring->SetType(Image::ImageType::Filled);

    struct Case {
        Image::FillMethod Method;
        int Origin;
        bool Clockwise;
        float Amount;
        glm::vec2 Inside, Outside;
    };
    using M = Image::FillMethod;
    // Two rows in degrees: 0.6 is 216, from the bottom over left and top to 54 above the right, so
    // (10, 40) is in and (20, -30) is not. 0.9 is 324 and ends 54 below the right, which takes in
    // (30, -20) but not (3, -45).
    const Case cases[] = {
        // From the top, clockwise: a quarter covers the upper right.
        {M::Radial360, Image::OriginThird, true, 0.25f, {20, 30}, {-20, 30}},
        {M::Radial360, Image::OriginThird, false, 0.25f, {-20, 30}, {20, 30}},
        // From the bottom, clockwise: past half the lower right is the last part to fill.
        {M::Radial360, Image::OriginFirst, true, 0.6f, {10, 40}, {20, -30}},
        {M::Radial360, Image::OriginFirst, true, 0.9f, {30, -20}, {3, -45}},
        {M::Radial90, Image::OriginFirst, false, 0.5f, {40, 10}, {10, 40}},
        {M::Radial180, Image::OriginFirst, true, 0.5f, {-30, 0}, {30, 0}},
        {M::Horizontal, Image::OriginSecond, true, 0.3f, {40, 0}, {0, 0}},
        {M::Vertical, Image::OriginFirst, true, 0.5f, {0, -10}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Method) << " origin " << c.Origin << " amount "
                                        << c.Amount);
        ring->SetFillMethod(c.Method);
        ring->SetFillOrigin(c.Origin);
        ring->SetFillClockwise(c.Clockwise);
        ring->SetFillAmount(c.Amount);
        EXPECT_TRUE(ring->IsFilledAt(c.Inside));
        EXPECT_FALSE(ring->IsFilledAt(c.Outside));
        // The fan the front-end draws covers the same points.
        const std::vector<glm::vec2> fan = ring->FillShape();
        ASSERT_GE(fan.size(), 3u);
        // Tests the triangles that the fan spans from its first point. Taken one by one they also
        // handle a sweep past half a turn, whose outline isn't convex.
        auto inFan = [&](glm::vec2 p) {
            for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
                const glm::vec2 a = fan[0], b = fan[i], d = fan[i + 1];
                const float s1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                const float s2 = (d.x - b.x) * (p.y - b.y) - (d.y - b.y) * (p.x - b.x);
                const float s3 = (a.x - d.x) * (p.y - d.y) - (a.y - d.y) * (p.x - d.x);
                // The three cross products agree in sign when p lies within the triangle. Both
                // signs are accepted because the points may run either way round, and zero means
                // on an edge line.
                if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(inFan(c.Inside));
        EXPECT_FALSE(inFan(c.Outside));
    }

    // The cooldown ticking down: clamped, and empty at 0.
    ring->SetFillMethod(M::Radial360);
    ring->SetFillAmount(-0.1f);
    EXPECT_EQ(ring->FillAmount(), 0.0f);
    EXPECT_TRUE(ring->FillShape().empty());
    EXPECT_FALSE(ring->IsFilledAt({1, 1}));
    ring->SetFillAmount(1.5f);
    EXPECT_EQ(ring->FillAmount(), 1.0f);
    EXPECT_TRUE(ring->IsFilledAt({-49, -1}));
}

TEST_F(GraphicsTest, DrawOrderAndAlphaFollowCanvasesAndGroups) {
    Canvas* upper = MakeCanvas("Upper", 3);
    Image* dialog = MakeImage("Dialog", upper, {0, 0}, {10, 10});
    Canvas* lower = MakeCanvas("Lower", -1);
    Image* back = MakeImage("Back", lower, {0, 0}, {10, 10});
    Text* caption = MakeBox("Caption", back->GetRectTransform(), {0, 0}, {10, 10})->AddComponent<Text>();
    Image* off = MakeImage("Off", lower, {0, 0}, {10, 10});
    off->SetEnabled(false);

    // Lower comes first for its order of -1 though it was made second. The caption follows its
    // parent, and the disabled image is left out.
    EXPECT_EQ(UISystem::DrawOrder(), (std::vector<Graphic*>{back, caption, dialog}));
    // A disabled nested canvas hides its graphics; they do not fall back to the canvas above.
    Canvas* popup = MakeCanvas("Popup", 5, upper->GetTransform());
    Image* inPopup = MakeImage("InPopup", popup, {0, 0}, {10, 10});
    EXPECT_EQ(UISystem::DrawOrder(), (std::vector<Graphic*>{back, caption, dialog, inPopup}));
    popup->SetEnabled(false);
    EXPECT_EQ(UISystem::DrawOrder(), (std::vector<Graphic*>{back, caption, dialog}));
    EXPECT_FALSE(inPopup->IsDrawn());
    // The hidden image covers the same point but no longer takes the hit, which goes to the
    // dialog.
    EXPECT_EQ(UISystem::Raycast({5.0f, 5.0f}), dialog->GetGameObject());

    auto* outer = upper->GetGameObject()->AddComponent<CanvasGroup>();
    outer->SetAlpha(0.5f);
    dialog->GetGameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    dialog->SetAlpha(0.8f);
    // Both groups and the graphic's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2. Ignoring the
    // parents removes the outer 0.5 but keeps the dialog's own group, which gives 0.4.
    EXPECT_FLOAT_EQ(dialog->DrawColor().a, 0.2f);
    dialog->GetGameObject()->GetComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(dialog->DrawColor().a, 0.4f);
}

TEST_F(GraphicsTest, TweensFadeImagesAndCountIntoTexts) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    Image* coin = MakeImage("Coin", canvas, {0, 0}, {10, 10});
    Text* money = MakeBox("Money", canvas, {0, 0}, {10, 10})->AddComponent<Text>();
    money->SetText("0");
    Tweens::Fade(coin, 0.0f, 1.0f);
    Tweens::Counter(money, 0, 1500, 1.0f);
    Engine::RunFor(1.1);
    EXPECT_EQ(coin->GetAlpha(), 0.0f);
    EXPECT_EQ(money->GetText(), "1,500");
    // A tween on a destroyed label just ends.
    Tweens::Counter(money, 0, 10, 1.0f);
    Object::Destroy(money->GetGameObject());
    Engine::RunFor(1.1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(GraphicsTest, LineChartKeepsCategoriesSeriesAndItsAxisRange) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    GameObject* box = MakeBox("Chart", canvas, {0, 0}, {240, 100});
    auto* chart = box->AddComponent<LineChart>();
    for (int hour = 0; hour < 24; ++hour) {
        chart->AddXAxisData(std::to_string(hour));
    }
    chart->SetTitle("股票");
    for (float price : {10.0f, 12.0f, 7.0f}) {
        chart->AddData(0, price);
    }
    EXPECT_EQ(chart->Categories().size(), 24u);
    EXPECT_EQ(chart->GetSeries(0).Data, (std::vector<float>{10, 12, 7}));

    // Automatic: rounded out to whole steps around the data.
    EXPECT_EQ(chart->YAxisRange(), glm::vec2(6, 12));
    chart->SetYMinMaxType(LineChart::MinMaxType::Custom);
    chart->SetYRange(7, 13);
    EXPECT_EQ(chart->YAxisRange(), glm::vec2(7, 13));
    // Four ticks make three gaps over a range of 6, so they are 2 apart.
    EXPECT_EQ(chart->YAxisTicks(4), (std::vector<float>{7, 9, 11, 13}));
    // Point 1 (12) in the middle of the second of 24 slots, five sixths up.
    const glm::vec2 point = chart->PointPosition(0, 1);
    EXPECT_NEAR(point.x, 15.0f, 1e-4f);
    EXPECT_NEAR(point.y, 100.0f * 5.0f / 6.0f, 1e-4f);

    const int second = chart->AddSeries("other");
    chart->AddData(second, 1.0f);
    // Empties the data of both series, but the series themselves stay, so second is still a valid
    // index.
    chart->ClearData();
    EXPECT_TRUE(chart->GetSeries(0).Data.empty());
    EXPECT_TRUE(chart->GetSeries(second).Data.empty());
    EXPECT_EQ(chart->Categories().size(), 24u);
    EXPECT_EQ(chart->Title(), "股票");
    // Drops the custom range of 7 to 13 as well; with no data left the axis falls back to 0 to 1.
    chart->ClearYAxisData();
    EXPECT_EQ(chart->YAxisRange(), glm::vec2(0, 1));

    LogCapture log;
    chart->AddData(5, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LineChart: no series 5"));
    chart->AddData(0, 3.0f);
    // A NaN or infinity in the data could spread through the axis range into the plotted points,
    // so such values are left out and the range stays finite.
    chart->AddData(0, std::numeric_limits<float>::quiet_NaN());
    chart->AddData(0, std::numeric_limits<float>::infinity());
    EXPECT_EQ(chart->GetSeries(0).Data, (std::vector<float>{3}));
    EXPECT_TRUE(std::isfinite(chart->YAxisRange().x) && std::isfinite(chart->YAxisRange().y));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LineChart: a value that is not a number is left out"));
}

TEST_F(GraphicsTest, TexturesReadTheirSizeAndMakeWholeSprites) {
    const std::string path = (std::filesystem::temp_directory_path() / "rb_ui_face.png").string();
    WritePngHeader(path);
    auto sprite = Sprite::FromTexture(Texture::Load(path));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetRect(), (Rect{0, 0, 64, 32}));
    EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f));

    // Opening the stream empties the file, and the temporary closes it at the end of this
    // statement, so the load below sees the new bytes. It returns null though the same path loaded
    // before: the earlier texture isn't handed out again.
    std::ofstream(path, std::ios::binary) << "not a picture";
    LogCapture log;
    EXPECT_EQ(Texture::Load(path), nullptr);
    EXPECT_EQ(Texture::Load("Assets/NoSuch.png"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "texture is not a PNG image: " + path));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "texture not found: Assets/NoSuch.png"));

    // An asset name never reaches a picture outside the asset root, even one that exists.
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "rb_ui_root";
    std::filesystem::create_directories(base / "Assets");
    WritePngHeader((base / "outside.png").string());
    // The asset root is set for the whole program, so the old one is kept here and put back below;
    // otherwise later tests would look in a directory that has been removed.
    const std::string root = Application::AssetRoot();
    Application::SetAssetRoot((base / "Assets").string());
    // With the root at base/Assets this name would lead to the outside.png just written, so the
    // null comes from a refusal and not from an absent file.
    EXPECT_EQ(Texture::Load("Assets/../outside.png"), nullptr);
    Application::SetAssetRoot(root);
    std::filesystem::remove_all(base);
    std::filesystem::remove(path);
}

} // namespace
} // namespace rb::engine::test

/*
 * Checks how UI forms set themselves up and how they are stacked on screen. The first fixture
 * builds forms by hand and calls OnInit and OnDepthChanged directly; the second writes small form
 * files to a temporary folder and opens them through the framework's UI component, so loading,
 * localisation, depth and closing work together. Drawing orders add up from 10000 per group depth,
 * 100 per place in the group and the order authored on the canvas. GameEntry::Localization, the
 * asset root and the template loader are shared by the whole process, so the fixtures that set
 * them put them back.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/StageLoader.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/UIComponent.h"
#include "shell/GameEntry.h"
#include "ui/UGuiForm.h"
#include "ui/UGuiGroupHelper.h"

namespace rb::test {

namespace {

using engine::GameObject;

class UGuiFormTest : public UIFixture {
protected:
    // Tests here point this at a component on their own stack, which is gone by now. The pointer
    // is static and would otherwise dangle into the next test.
    void TearDown() override {
        GameEntry::Localization = nullptr;
        UIFixture::TearDown();
    }

    // A form object offset inside a parent 1080 x 1920 rectangle, as the UI component instantiates it.
    UGuiForm* MakeForm() {
        GameObject* group = MakeBox("Group", nullptr, {0.0f, 0.0f}, {1080.0f, 1920.0f});
        GameObject* form = MakeBox("Form", group, {30.0f, 40.0f}, {300.0f, 200.0f});
        return form->AddComponent<UGuiForm>();
    }
};

TEST_F(UGuiFormTest, DepthChangesMoveEveryCanvasAndKeepNestedOffsets) {
    UGuiForm* form = MakeForm();
    GameObject* nested = GameObject::CreateUI("Nested", form->GetTransform());
    auto* nestedCanvas = nested->AddComponent<engine::Canvas>();
    nestedCanvas->SetOverrideSorting(true);
    nestedCanvas->SetSortingOrder(5);
    // An inactive canvas must be moved as well, or it would have a stale order when it is switched
    // on later.
    nested->SetActive(false);

    // Comes before any depth change, because it records the authored order that later depths build
    // on; a form without a canvas starts from 0.
    form->OnInit({});
    EXPECT_EQ(form->OriginalDepth(), 0);
    form->OnDepthChanged(1, 1);
    // Group depth 1 and place 1 give 1 x 10000 + 1 x 100 = 10100; the nested canvas keeps its 5 on
    // top.
    EXPECT_EQ(form->Depth(), 10100);
    EXPECT_EQ(nestedCanvas->SortingOrder(), 10105);
    // The second change shows that offsets do not pile up: 2 x 10000 + 3 x 100 = 20300, and the
    // nested canvas is again exactly 5 higher.
    form->OnDepthChanged(2, 3);
    EXPECT_EQ(form->Depth(), 20300);
    EXPECT_EQ(nestedCanvas->SortingOrder(), 20305);
}

TEST_F(UGuiFormTest, AuthoredCanvasOrderIsKeptAsTheOriginalDepth) {
    UGuiForm* form = MakeForm();
    // The canvas has to exist before OnInit, which then takes over its order 7 instead of starting
    // from 0.
    form->GetGameObject()->AddComponent<engine::Canvas>()->SetSortingOrder(7);
    form->OnInit({});
    EXPECT_EQ(form->OriginalDepth(), 7);
    form->OnDepthChanged(1, 2);
    // The authored order is added to the computed one: 10000 + 200 + 7.
    EXPECT_EQ(form->Depth(), 10207);
}

TEST_F(UGuiFormTest, InitSetsUpTheFormAndReplacesLocalisationKeys) {
    framework::LocalizationComponent localization;
    localization.AddRawString("UISetName.Title", "请输入名字");
    GameEntry::Localization = &localization;
    auto font = std::make_shared<engine::Font>("Main", "/nowhere/main.ttf");
    // A null font never replaces one that is set: after null, font, null the font is still there.
    UGuiForm::SetMainFont(nullptr);
    UGuiForm::SetMainFont(font);
    UGuiForm::SetMainFont(nullptr);
    ASSERT_EQ(UGuiForm::MainFont(), font);

    UGuiForm* form = MakeForm();
    struct Case {
        std::string Authored;
        std::string Shown;
    };
    const std::vector<Case> cases = {
        {"UISetName.Title", "请输入名字"},
        {"确定", "确定"},
        {"", ""},
        // A key the dictionary lacks still shows the key.
        {"Missing.Key", "Missing.Key"},
    };
    std::vector<engine::Text*> texts;
    for (const Case& c : cases) {
        GameObject* label = GameObject::CreateUI("Label", form->GetTransform());
        texts.push_back(label->AddComponent<engine::Text>());
        texts.back()->SetText(c.Authored);
    }
    // The label whose key has a translation is switched off, so the loop below also proves that
    // OnInit reaches inactive children.
    texts[0]->GetGameObject()->SetActive(false);

    form->OnInit({});
    // Every label gets the main font, whether or not its text was translated.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(texts[i]->GetText(), cases[i].Shown) << cases[i].Authored;
        EXPECT_EQ(texts[i]->GetFont(), font);
    }
    GameObject* object = form->GetGameObject();
    ASSERT_NE(object->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_TRUE(object->GetComponent<engine::Canvas>()->OverrideSorting());
    EXPECT_NE(object->GetComponent<engine::CanvasGroup>(), nullptr);
    EXPECT_NE(object->GetComponent<engine::GraphicRaycaster>(), nullptr);
    // The form now fills the group's rectangle; its own offset of 30, 40 and its size of 300 x 200
    // are gone.
    EXPECT_EQ(object->GetRectTransform()->WorldRect(), (engine::Rect{0.0f, 0.0f, 1080.0f, 1920.0f}));
}

TEST_F(UGuiFormTest, EveryLanguageShipsAMainFontAndAFormGetsItWhenNoneIsSet) {
    framework::LocalizationComponent localization;
    // The font path depends on the language of this component, so it must be in place before
    // MainFontAsset is asked.
    GameEntry::Localization = &localization;
    for (const framework::Language language :
         {framework::Language::ChineseSimplified, framework::Language::ChineseTraditional, framework::Language::English,
          framework::Language::Korean}) {
        localization.SetLanguage(language);
        EXPECT_NE(engine::Font::Load(UGuiForm::MainFontAsset()), nullptr) << UGuiForm::MainFontAsset();
    }
    // Korean was the last language in the loop and is still selected.
    EXPECT_EQ(UGuiForm::MainFontAsset(), "Assets/ProjectRes/Font/Korean/MainFont.ttf");

    // No font is set by this test; OnInit has to see to it that a main font exists and that the
    // label uses it.
    UGuiForm* form = MakeForm();
    auto* label = GameObject::CreateUI("Label", form->GetTransform())->AddComponent<engine::Text>();
    form->OnInit({});
    ASSERT_NE(UGuiForm::MainFont(), nullptr);
    EXPECT_EQ(label->GetFont(), UGuiForm::MainFont());
}

// Forms authored as .mold files, opened by the framework's UI manager in the client's groups.
class OpenedFormTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Process id and test name keep the folder apart from those of other tests and of test
        // runs going on at the same time.
        m_Root =
            std::filesystem::temp_directory_path() / ("rb-forms-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Root / "ProjectRes" / "UI");
        for (const char* name : {"UIA", "UIB"}) {
            // The raw string is cut in two to insert the form's name. Each form has a label whose
            // text is a localisation key and a nested canvas with order 5, which InnerOrder reads
            // later.
            std::ofstream(m_Root / "ProjectRes" / "UI" / (std::string(name) + ".mold")) << R"({"objects": [{
                "name": ")" << name << R"(", "rect": {"sizeDelta": [300, 200]}, "components": [{"type": "UGuiForm"}],
                "children": [
                  {"name": "Title", "rect": {}, "components": [{"type": "Text", "fields": {"Text": "UIMsgBox.Ok"}}]},
                  {"name": "Inner", "rect": {},
                   "components": [{"type": "Canvas", "fields": {"OverrideSorting": true, "SortingOrder": 5}}]}]}]})";
        }
        // The temporary folder takes the place of "Assets": a request for
        // Assets/ProjectRes/UI/UIA.mold is answered from ProjectRes/UI below it.
        engine::Application::SetAssetRoot(m_Root.string());
        // Turns a form file's text into a template object. On failure it returns an empty list and
        // fills in the error, so both outcomes can be told apart.
        framework::ResourceComponent::SetTemplateLoader(
            [](const std::string& assetName, const std::string& text, std::string& error) {
                std::vector<GameObject*> roots;
                if (GameObject* original = engine::StageLoader::TemplateFromText(text, assetName)) {
                    roots.push_back(original);
                } else {
                    error = "not a template";
                }
                return roots;
            });
        GameObject* framework = GameObject::Create("Framework");
        framework->AddComponent<framework::BaseComponent>();
        framework->AddComponent<framework::EventComponent>();
        framework->AddComponent<framework::ResourceComponent>()->SetResourceMode(framework::ResourceMode::Editor);
        m_Localization = framework->AddComponent<framework::LocalizationComponent>();
        m_Localization->AddRawString("UIMsgBox.Ok", "确定");
        GameEntry::Localization = m_Localization;
        m_UI = framework->AddComponent<framework::UIComponent>();
        // Must be set before the groups are added, since their helpers are created from this type
        // name.
        m_UI->m_UIGroupHelperTypeName = UGuiGroupHelper::TypeName;
        m_UI->AddUIGroup(Constant::UIGroup::Dialog, 9);
        m_UI->AddUIGroup(Constant::UIGroup::Main, 10);
    }
    // The engine's objects go first, then the registry, the loader and the asset root. The folder
    // is removed last, with the overload that reports through an error code, so a failed clean-up
    // does not throw.
    void TearDown() override {
        GameEntry::Localization = nullptr;
        UIFixture::TearDown();
        framework::FrameworkRegistry::Clear();
        framework::ResourceComponent::SetTemplateLoader(nullptr);
        engine::Application::SetAssetRoot(RB_ASSET_ROOT);
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }

    // Opening finishes in a later frame, so the engine runs until the form is listed, for one
    // second at most. Gives nullptr on a timeout or when the form's logic is no UGuiForm.
    UGuiForm* Open(const std::string& name) {
        const int serialId = m_UI->OpenUIForm("Assets/ProjectRes/UI/" + name + ".mold", Constant::UIGroup::Main);
        if (!engine::Engine::RunUntil([&] { return m_UI->HasUIForm(serialId); }, 1.0)) {
            return nullptr;
        }
        return dynamic_cast<UGuiForm*>(m_UI->GetUIForm(serialId)->Logic());
    }
    static int InnerOrder(UGuiForm* form) {
        return form->GetGameObject()->GetTransform()->Find("Inner")->GetComponent<engine::Canvas>()->SortingOrder();
    }

    std::filesystem::path m_Root;
    framework::LocalizationComponent* m_Localization = nullptr;
    framework::UIComponent* m_UI = nullptr;
};

TEST_F(OpenedFormTest, FormsFollowTheirGroupAndPlaceAndCloseThemselves) {
    UGuiForm* a = Open("UIA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetGameObject()->GetTransform()->Find("Title")->GetComponent<engine::Text>()->GetText(), "确定");
    // Main has depth 10 and this is its first form: 10 x 10000 + 1 x 100 = 100100, with the inner
    // canvas 5 higher.
    EXPECT_EQ(a->Depth(), 100100);
    EXPECT_EQ(InnerOrder(a), 100105);
    EXPECT_EQ(a->GetGameObject()->GetRectTransform()->WorldRect(), (engine::Rect{0.0f, 0.0f, 1080.0f, 1920.0f}));

    UGuiForm* b = Open("UIB");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Depth(), 100200);
    // Refocusing brings the first form to the top, so the two swap places: it moves to 100200 and
    // the other drops to 100100.
    m_UI->RefocusUIForm(a->GetUIForm()->SerialId());
    EXPECT_EQ(a->Depth(), 100200);
    EXPECT_EQ(InnerOrder(a), 100205);
    EXPECT_EQ(b->Depth(), 100100);

    // A sequence running on the form stops with it.
    bool fired = false;
    engine::Tweens::NewSequence().AppendInterval(1.0f).AppendCallback([&] { fired = true; }).SetTarget(a);
    // Read before Close, as the form should not be asked for anything afterwards.
    const int serialId = a->GetUIForm()->SerialId();
    a->Close();
    EXPECT_FALSE(m_UI->HasUIForm(serialId));
    // Runs well past the one-second interval, so a sequence still alive would have fired.
    engine::Engine::RunFor(2.0);
    EXPECT_FALSE(fired);
    EXPECT_EQ(b->Depth(), 100100);
}

TEST_F(UGuiFormTest, GroupHelpersOrderTheGroups) {
    GameObject* ui = GameObject::CreateUI("UI");
    auto* component = ui->AddComponent<framework::UIComponent>();
    component->m_UIGroupHelperTypeName = UGuiGroupHelper::TypeName;
    ASSERT_TRUE(component->AddUIGroup(Constant::UIGroup::Main, 1));
    ASSERT_TRUE(component->AddUIGroup(Constant::UIGroup::Dialog, 2));
    auto helper = [&](const std::string& name) {
        // The cast gives null if the group was built with another kind of helper.
        return dynamic_cast<UGuiGroupHelper*>(component->GetUIGroup(name)->Helper.Get());
    };
    ASSERT_NE(helper("Main"), nullptr);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(helper("Main")->CachedCanvas()->SortingOrder(), 10000);
    EXPECT_EQ(helper("Dialog")->CachedCanvas()->SortingOrder(), 20000);
    EXPECT_TRUE(helper("Dialog")->CachedCanvas()->OverrideSorting());
    EXPECT_NE(helper("Main")->GetGameObject()->GetComponent<engine::GraphicRaycaster>(), nullptr);
    // Each group covers the screen, so the forms stretched over it do too.
    for (const std::string& name : {Constant::UIGroup::Main, Constant::UIGroup::Dialog}) {
        EXPECT_EQ(helper(name)->GetGameObject()->GetRectTransform()->WorldRect(),
                  (engine::Rect{0.0f, 0.0f, 1080.0f, 1920.0f}))
            << name;
    }

    // No frame runs before the next check, so the new depth must reach the canvas at once: 3 x
    // 10000.
    component->SetUIGroupDepth(Constant::UIGroup::Main, 3);
    EXPECT_EQ(helper("Main")->CachedCanvas()->SortingOrder(), 30000);
}

} // namespace

} // namespace rb::test

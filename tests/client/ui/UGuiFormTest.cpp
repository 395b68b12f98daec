#include <memory>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/ui/UIComponent.h"
#include "shell/GameEntry.h"
#include "ui/UGuiForm.h"
#include "ui/UGuiGroupHelper.h"

namespace rb::test {

namespace {

using engine::GameObject;

class UGuiFormTest : public UIFixture {
protected:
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
    nested->SetActive(false);

    form->OnInit({});
    EXPECT_EQ(form->OriginalDepth(), 0);
    form->OnDepthChanged(1, 1);
    EXPECT_EQ(form->Depth(), 10100);
    EXPECT_EQ(nestedCanvas->SortingOrder(), 10105);
    form->OnDepthChanged(2, 3);
    EXPECT_EQ(form->Depth(), 20300);
    EXPECT_EQ(nestedCanvas->SortingOrder(), 20305);
}

TEST_F(UGuiFormTest, AuthoredCanvasOrderIsKeptAsTheOriginalDepth) {
    UGuiForm* form = MakeForm();
    form->GetGameObject()->AddComponent<engine::Canvas>()->SetSortingOrder(7);
    form->OnInit({});
    EXPECT_EQ(form->OriginalDepth(), 7);
    form->OnDepthChanged(1, 2);
    EXPECT_EQ(form->Depth(), 10207);
}

TEST_F(UGuiFormTest, InitSetsUpTheFormAndReplacesLocalisationKeys) {
    framework::LocalizationComponent localization;
    localization.AddRawString("UISetName.Title", "请输入名字");
    GameEntry::Localization = &localization;
    auto font = std::make_shared<engine::Font>("Main", "/nowhere/main.ttf");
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
    texts[0]->GetGameObject()->SetActive(false);

    form->OnInit({});
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(texts[i]->GetText(), cases[i].Shown) << cases[i].Authored;
        EXPECT_EQ(texts[i]->GetFont(), font);
    }
    GameObject* object = form->GetGameObject();
    ASSERT_NE(object->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_TRUE(object->GetComponent<engine::Canvas>()->OverrideSorting());
    EXPECT_NE(object->GetComponent<engine::CanvasGroup>(), nullptr);
    EXPECT_NE(object->GetComponent<engine::GraphicRaycaster>(), nullptr);
    EXPECT_EQ(object->GetRectTransform()->WorldRect(), (engine::Rect{0.0f, 0.0f, 1080.0f, 1920.0f}));
}

TEST_F(UGuiFormTest, GroupHelpersOrderTheGroups) {
    GameObject* ui = GameObject::CreateUI("UI");
    auto* component = ui->AddComponent<framework::UIComponent>();
    component->m_UIGroupHelperTypeName = UGuiGroupHelper::TypeName;
    ASSERT_TRUE(component->AddUIGroup(Constant::UIGroup::Main, 1));
    ASSERT_TRUE(component->AddUIGroup(Constant::UIGroup::Dialog, 2));
    auto helper = [&](const std::string& name) {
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

    component->SetUIGroupDepth(Constant::UIGroup::Main, 3);
    EXPECT_EQ(helper("Main")->CachedCanvas()->SortingOrder(), 30000);
}

} // namespace

} // namespace rb::test

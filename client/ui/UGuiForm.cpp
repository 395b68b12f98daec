/*
 * Sets up a UI form on its game object: canvas, canvas group, raycaster, stretch over the parent,
 * font and translated texts, and later its sorting order. OnInit does the setup after the base
 * class has initialised; Depth and OnDepthChanged build on the canvas it caches. The main font is
 * static, so forms share it, and PrepareTexts loads it on first use unless SetMainFont has
 * supplied one.
 */
#include "ui/UGuiForm.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "framework/localization/LocalizationComponent.h"
#include "shell/AssetUtility.h"
#include "shell/GameEntry.h"
#include "ui/UGuiGroupHelper.h"

namespace rb {

namespace {

template <class T>
T* GetOrAdd(engine::GameObject& object) {
    T* found = object.GetComponent<T>();
    return found != nullptr ? found : object.AddComponent<T>();
}

} // namespace

// Gives 0 until OnInit has cached the canvas.
int UGuiForm::Depth() const {
    return m_CachedCanvas != nullptr ? m_CachedCanvas->SortingOrder() : 0;
}

void UGuiForm::SetMainFont(std::shared_ptr<engine::Font> font) {
    // A null font, as from a failed load, leaves the current one in place.
    if (font == nullptr) {
        return;
    }
    s_MainFont = std::move(font);
    // A throwaway label with the font makes the front-end open it before the first form needs it.
    engine::GameObject* probe = engine::GameObject::CreateUI("MainFontProbe");
    probe->AddComponent<engine::Text>()->SetFont(s_MainFont);
    engine::Object::Destroy(probe);
}

void UGuiForm::LoadMainFont() {
    if (s_MainFont != nullptr || s_bMainFontTried) {
        return;
    }
    // Set before loading, so a font that fails to load is not tried again for each form;
    // SetMainFont can still supply one later.
    s_bMainFontTried = true;
    SetMainFont(engine::Font::Load(MainFontAsset()));
}

std::string UGuiForm::MainFontAsset() {
    const framework::Language language = GameEntry::Localization != nullptr ? GameEntry::Localization->GetLanguage()
                                                                            : framework::Language::ChineseSimplified;
    return AssetUtility::GetFontAsset(framework::LanguageName(language), MainFontName);
}

// Tweens may be keyed to the object, its transform or the form itself, so all three are killed
// before the base class closes the form.
void UGuiForm::Close() {
    engine::Tweens::Kill(GetGameObject());
    engine::Tweens::Kill(GetTransform());
    engine::Tweens::Kill(this);
    UIFormLogic::Close();
}

void UGuiForm::OnInit(const std::any& userData) {
    UIFormLogic::OnInit(userData);
    engine::GameObject& object = *GetGameObject();
    m_CachedCanvas = GetOrAdd<engine::Canvas>(object);
    m_CachedCanvas->SetOverrideSorting(true);
    // Kept as the form's own base order, which OnDepthChanged adds back each time.
    m_OriginalDepth = m_CachedCanvas->SortingOrder();
    m_CanvasGroup = GetOrAdd<engine::CanvasGroup>(object);
    UGuiGroupHelper::StretchOverParent(object);
    GetOrAdd<engine::GraphicRaycaster>(object);
    PrepareTexts(object);
}

void UGuiForm::PrepareTexts(engine::GameObject& root) {
    LoadMainFont();
    framework::LocalizationComponent* localization = GameEntry::Localization;
    for (engine::Text* text : root.GetComponentsInChildren<engine::Text>(true)) {
        text->SetFont(s_MainFont);
        const std::string& key = text->GetText();
        // A dot marks the text as a localisation key, so a literal such as "3.5" is looked up as
        // well; text without one stays as it is.
        if (key.find('.') != std::string::npos && localization != nullptr) {
            text->SetText(localization->GetString(key));
        }
    }
}

void UGuiForm::OnOpen(const std::any& userData) {
    UIFormLogic::OnOpen(userData);
}

void UGuiForm::OnClose(bool isShutdown, const std::any& userData) {
    UIFormLogic::OnClose(isShutdown, userData);
}

void UGuiForm::OnPause() {
    UIFormLogic::OnPause();
}

void UGuiForm::OnResume() {
    UIFormLogic::OnResume();
}

void UGuiForm::OnCover() {
    UIFormLogic::OnCover();
}

void UGuiForm::OnReveal() {
    UIFormLogic::OnReveal();
}

void UGuiForm::OnRefocus(const std::any& userData) {
    UIFormLogic::OnRefocus(userData);
}

void UGuiForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    UIFormLogic::OnUpdate(elapseSeconds, realElapseSeconds);
}

void UGuiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    const int oldDepth = Depth();
    UIFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
    // Subtracting the old depth keeps repeated calls from piling up. With an original order of 3
    // and a combined group and form share of 200, the first call gives 200 - 3 + 3 = 200 and the
    // canvas goes to 203; the same call again gives 200 - 203 + 3 = 0.
    const int deltaDepth =
        UGuiGroupHelper::DepthFactor * uiGroupDepth + DepthFactor * depthInUIGroup - oldDepth + m_OriginalDepth;
    // Nested canvases keep their offsets from the form's canvas.
    for (engine::Canvas* canvas : GetGameObject()->GetComponentsInChildren<engine::Canvas>(true)) {
        canvas->SetSortingOrder(canvas->SortingOrder() + deltaDepth);
    }
}

} // namespace rb

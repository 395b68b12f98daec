#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/ui/UIFormLogic.h"

namespace rb::engine {
class Canvas;
class CanvasGroup;
class Font;
class GameObject;
} // namespace rb::engine

namespace rb {

// The logic base of every full-screen UI form: the form gets its own canvas, ordered by its group and its
// place in the group, the main font on every text, and its localisation keys replaced by their texts.
class UGuiForm : public framework::UIFormLogic {
public:
    // Order step per depth inside a group.
    static constexpr int DepthFactor = 100;

    int OriginalDepth() const { return m_OriginalDepth; }
    void SetOriginalDepth(int depth) { m_OriginalDepth = depth; }
    // The current sorting order of the form's canvas (0 before init).
    int Depth() const;

    // A null font is ignored.
    static void SetMainFont(std::shared_ptr<engine::Font> font);
    static const std::shared_ptr<engine::Font>& MainFont() { return s_MainFont; }
    // Name of the main font, one per language (AssetUtility::GetFontAsset).
    static constexpr const char* MainFontName = "MainFont";
    // Loads the current language's main font unless one is set; a font that cannot be loaded is logged once
    // and its texts keep the front-end's default font. Every form's init calls it before it hands out fonts.
    static void LoadMainFont();
    // The current language's main font asset.
    static std::string MainFontAsset();
    // Every text below `root`, inactive ones included, gets the main font (loaded first when none is set), and
    // a text naming a localisation key (it holds a ".") gets the key's string. A form's init does this; scene
    // panels that are no forms call it once the dictionary is in.
    static void PrepareTexts(engine::GameObject& root);

    // Stops the sequences running on the form, then asks the UI manager to close it.
    void Close();

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnPause() override;
    void OnResume() override;
    void OnCover() override;
    void OnReveal() override;
    void OnRefocus(const std::any& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

protected:
    inline static std::shared_ptr<engine::Font> s_MainFont;
    engine::Canvas* m_CachedCanvas = nullptr;
    engine::CanvasGroup* m_CanvasGroup = nullptr;

private:
    inline static bool s_bMainFontTried = false;
    int m_OriginalDepth = 0;
};

} // namespace rb

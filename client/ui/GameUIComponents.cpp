#include "ui/GameUIComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/HudComponents.h"
#include "ui/InfiniteLoopScroll.h"
#include "ui/MessageBox.h"
#include "ui/TemplateInstance.h"
#include "ui/UGuiForm.h"
#include "ui/UGuiGroupHelper.h"
#include "ui/UIAutoItemSize.h"
#include "ui/UIAutoScrollViewItemSize.h"
#include "ui/UIDragPanel.h"
#include "ui/UIMsgBox.h"
#include "ui/UIRedAlert.h"

namespace rb {

void RegisterGameUIComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<TemplateInstance>("TemplateInstance").Field("asset", &TemplateInstance::asset);
    // A form with no logic of its own still gets its canvas, order, font and texts.
    ComponentRegistry::Register<UGuiForm>("UGuiForm");
    ComponentRegistry::Register<UGuiGroupHelper>(UGuiGroupHelper::TypeName);
    ComponentRegistry::Register<MessageBox>("MessageBox");
    ComponentRegistry::Register<UIMsgBox>("UIMsgBox")
        .Field("root", &UIMsgBox::root)
        .Field("content", &UIMsgBox::content)
        .Field("closeBtn", &UIMsgBox::closeBtn)
        .Field("okBtn", &UIMsgBox::okBtn)
        .Field("closeButton", &UIMsgBox::closeButton);
    ComponentRegistry::Register<UIRedAlert>("UIRedAlert")
        .Field("textTemplate", &UIRedAlert::textTemplate)
        .Field("colorDuration", &UIRedAlert::colorDuration);
    ComponentRegistry::Register<UIDragPanel>("UIDragPanel").Field("zeroPivot", &UIDragPanel::zeroPivot);
    ComponentRegistry::Register<UIAutoItemSize>("UIAutoItemSize")
        .Field("xCount", &UIAutoItemSize::xCount)
        .Field("contentRT", &UIAutoItemSize::contentRT)
        .Field("IsCube", &UIAutoItemSize::IsCube);
    ComponentRegistry::Register<UIAutoScrollViewItemSize>("UIAutoScrollViewItemSize")
        .Field("precentX", &UIAutoScrollViewItemSize::precentX)
        .Field("precentY", &UIAutoScrollViewItemSize::precentY)
        .Field("contentRT", &UIAutoScrollViewItemSize::contentRT)
        .Field("isCube", &UIAutoScrollViewItemSize::isCube);
    ComponentRegistry::Register<Utility::UI::InfiniteLoopScroll>("Utility.UI.InfiniteLoopScroll")
        .Field("itemTemplate", &Utility::UI::InfiniteLoopScroll::itemTemplate)
        .Field("spawnCount", &Utility::UI::InfiniteLoopScroll::spawnCount)
        .Field("content", &Utility::UI::InfiniteLoopScroll::content);
    RegisterHudComponents();
}

} // namespace rb

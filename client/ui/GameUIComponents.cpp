#include "ui/GameUIComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/Slider.h"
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
#include "ui/UIPlayerStockItem.h"
#include "ui/UIPlayerStocks.h"
#include "ui/UIRankBoard.h"
#include "ui/UIRankBoardItem.h"
#include "ui/UIRedAlert.h"
#include "ui/UIStockDetail.h"

namespace rb {

namespace {

// The market panels: stock detail, portfolio and rank board with their rows.
void RegisterMarketComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UIStockDetail>("UIStockDetail")
        .Field("chart", &UIStockDetail::chart)
        .Field("priceLab", &UIStockDetail::priceLab)
        .Field("priceRise", &UIStockDetail::priceRise)
        .Field("priceChange", &UIStockDetail::priceChange)
        .Field("sellBtn", &UIStockDetail::sellBtn)
        .Field("buyBtn", &UIStockDetail::buyBtn)
        .Field("countSlider", &UIStockDetail::countSlider)
        .Field("countInput", &UIStockDetail::countInput)
        .Field("closeBtn", &UIStockDetail::closeBtn)
        .Field("buyTab", &UIStockDetail::buyTab)
        .Field("sellTab", &UIStockDetail::sellTab);
    ComponentRegistry::Register<UIPlayerStocks>("UIPlayerStocks")
        .Field("content", &UIPlayerStocks::content)
        .Field("itemTemplate", &UIPlayerStocks::itemTemplate)
        .Field("closeBtn", &UIPlayerStocks::closeBtn);
    ComponentRegistry::Register<UIPlayerStockItem>("UIPlayerStockItem")
        .Field("priceLab", &UIPlayerStockItem::priceLab)
        .Field("risePrice", &UIPlayerStockItem::risePrice)
        .Field("stockName", &UIPlayerStockItem::stockName)
        .Field("count", &UIPlayerStockItem::count)
        .Field("buyPriceLab", &UIPlayerStockItem::buyPriceLab)
        .Field("dealBtn", &UIPlayerStockItem::dealBtn);
    ComponentRegistry::Register<UIRankBoard>("UIRankBoard")
        .Field("rankItems", &UIRankBoard::rankItems)
        .Field("mineItem", &UIRankBoard::mineItem)
        .Field("playerStockPanel", &UIRankBoard::playerStockPanel)
        .Field("searchKey", &UIRankBoard::searchKey)
        .Field("searchBtn", &UIRankBoard::searchBtn)
        .Field("noResultLab", &UIRankBoard::noResultLab)
        .Field("leftBtn", &UIRankBoard::leftBtn)
        .Field("rightBtn", &UIRankBoard::rightBtn)
        .Field("mineStockBtn", &UIRankBoard::mineStockBtn)
        .Field("closeBtn", &UIRankBoard::closeBtn);
    ComponentRegistry::Register<UIRankBoardItem>("UIRankBoardItem")
        .Field("playerName", &UIRankBoardItem::playerName)
        .Field("price", &UIRankBoardItem::price)
        .Field("priceRise", &UIRankBoardItem::priceRise)
        .Field("dbid", &UIRankBoardItem::dbid)
        .Field("dealBtn", &UIRankBoardItem::dealBtn);
}

} // namespace

void RegisterGameUIComponents() {
    using engine::ComponentRegistry;
    // Awake reads asset, so it has to be set before Awake runs; an empty one is logged and makes
    // no copy.
    ComponentRegistry::Register<TemplateInstance>("TemplateInstance").Field("asset", &TemplateInstance::asset);
    // A form with no logic of its own still gets its canvas, order, font and texts.
    ComponentRegistry::Register<UGuiForm>("UGuiForm");
    // The name comes from the class's own constant, so code that refers to the helper by TypeName
    // stays in step with the registry.
    ComponentRegistry::Register<UGuiGroupHelper>(UGuiGroupHelper::TypeName);
    // No fields: Awake finds the box and the alert strip below the object, and the casino panel is
    // assigned while running.
    ComponentRegistry::Register<MessageBox>("MessageBox");
    // closeBtn and closeButton are two distinct members, so each needs its own entry.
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
    // IsCube has a capital here and isCube in the next class has none; each string copies its
    // member's spelling.
    ComponentRegistry::Register<UIAutoItemSize>("UIAutoItemSize")
        .Field("xCount", &UIAutoItemSize::xCount)
        .Field("contentRT", &UIAutoItemSize::contentRT)
        .Field("IsCube", &UIAutoItemSize::IsCube);
    // precentX and precentY are spelled as the members are; changing only the string would change
    // the name that scenes must use.
    ComponentRegistry::Register<UIAutoScrollViewItemSize>("UIAutoScrollViewItemSize")
        .Field("precentX", &UIAutoScrollViewItemSize::precentX)
        .Field("precentY", &UIAutoScrollViewItemSize::precentY)
        .Field("contentRT", &UIAutoScrollViewItemSize::contentRT)
        .Field("isCube", &UIAutoScrollViewItemSize::isCube);
    // The dotted name mirrors the namespace below rb. Only the three scene-set members are listed:
    // Init works out items, itemHeight, contSpace, moveDist and maxIndex, and receives the
    // callback as its argument.
    ComponentRegistry::Register<Utility::UI::InfiniteLoopScroll>("Utility.UI.InfiniteLoopScroll")
        .Field("itemTemplate", &Utility::UI::InfiniteLoopScroll::itemTemplate)
        .Field("spawnCount", &Utility::UI::InfiniteLoopScroll::spawnCount)
        .Field("content", &Utility::UI::InfiniteLoopScroll::content);
    RegisterHudComponents();
    RegisterMarketComponents();
}

} // namespace rb

#include "ui/HudComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/RectTransform.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/UICasino.h"
#include "ui/UIDiceRoll.h"
#include "ui/UIGame.h"
#include "ui/UIPawnTop.h"
#include "ui/UIRingMap.h"
#include "ui/UISettings.h"
#include "ui/UIStopCountdown.h"

namespace rb {

void RegisterHudComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UIGame>("UIGame")
        .Field("cdComp", &UIGame::cdComp)
        .Field("defaultImage", &UIGame::defaultImage)
        .Field("diceAni", &UIGame::diceAni)
        .Field("diceNums", &UIGame::diceNums)
        .Field("moneyLab", &UIGame::moneyLab)
        .Field("casino", &UIGame::casino)
        .Field("moneyTemplate", &UIGame::moneyTemplate)
        .Field("MoneyIconPos", &UIGame::MoneyIconPos)
        .Field("UIRect", &UIGame::UIRect)
        .Field("diceBtn", &UIGame::diceBtn)
        .Field("addMoneyBtn", &UIGame::addMoneyBtn)
        .Field("rankBoardBtn", &UIGame::rankBoardBtn);
    ComponentRegistry::Register<UICasino>("UICasino")
        .Field("root", &UICasino::root)
        .Field("count1", &UICasino::count1)
        .Field("count2", &UICasino::count2)
        .Field("btn1", &UICasino::btn1)
        .Field("btn2", &UICasino::btn2)
        .Field("startBtn", &UICasino::startBtn)
        .Field("ani", &UICasino::ani)
        .Field("diceImg", &UICasino::diceImg)
        .Field("closeBtn", &UICasino::closeBtn)
        .Field("resultLab", &UICasino::resultLab);
    ComponentRegistry::Register<UIStopCountdown>("UIStopCountdown").Field("secondsLab", &UIStopCountdown::secondsLab);
    ComponentRegistry::Register<UIDiceRoll>("UIDiceRoll").Field("faces", &UIDiceRoll::faces);
    ComponentRegistry::Register<UISettings>("UISettings")
        .Field("root", &UISettings::root)
        .Field("openBtn", &UISettings::openBtn)
        .Field("closeBtn", &UISettings::closeBtn)
        .Field("languageBtns", &UISettings::languageBtns)
        .Field("musicSlider", &UISettings::musicSlider)
        .Field("soundSlider", &UISettings::soundSlider);
    ComponentRegistry::Register<UIRingMap>("UIRingMap")
        .Field("area", &UIRingMap::area)
        .Field("toggleBtn", &UIRingMap::toggleBtn)
        .Field("dotTexture", &UIRingMap::dotTexture);
    ComponentRegistry::Register<UIPawnTop>("UIPawnTop")
        .Field("pawnName", &UIPawnTop::pawnName)
        .Field("heightOffset", &UIPawnTop::heightOffset)
        .Field("hpSlider", &UIPawnTop::hpSlider)
        .Field("expression", &UIPawnTop::expression)
        .Field("floatTextTemplate", &UIPawnTop::floatTextTemplate)
        .Field("floatTextHeight", &UIPawnTop::floatTextHeight);
}

} // namespace rb

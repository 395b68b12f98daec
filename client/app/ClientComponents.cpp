#include "app/ClientComponents.h"

#include "ads/AdsComponents.h"
#include "board/BoardComponents.h"
#include "diag/DiagComponents.h"
#include "framework/FrameworkComponents.h"
#include "login/LoginComponents.h"
#include "lua/LuaComponents.h"
#include "shell/ShellComponents.h"
#include "ui/GameUIComponents.h"
#include "world/WorldComponents.h"

namespace rb {

void RegisterClientComponents() {
    framework::RegisterFrameworkComponents();
    RegisterShellComponents();
    RegisterGameUIComponents();
    RegisterLoginComponents();
    RegisterLuaComponents();
    RegisterAdsComponents();
    RegisterDiagComponents();
    RegisterBoardComponents();
    RegisterWorldComponents();
}

} // namespace rb

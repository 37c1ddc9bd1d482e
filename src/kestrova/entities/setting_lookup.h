#pragma once
// The record of a level-wide setting, for kinds that read a setting's values.

#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/global_setting.h"

namespace kestrova {

// The record of the level's first setting with the index, when it is a P; else null.
template <class P>
const P* SettingParameter(IGameController& controller, GlobalSettingIndex index) {
    for (const auto& setting : controller.GlobalSettings())
        if (setting && setting->Index() == index) return dynamic_cast<const P*>(setting->GetParameter());
    return nullptr;
}

}  // namespace kestrova

#pragma once
// Gives a text-built board the colours its level drops, weighted as the normal-piece setting keeps
// them: a colour of weight 0 is not in play.

#include <vector>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/settings/global_settings.h"

namespace rules_support {

inline void SetColoursInPlay(kestrova::IPlayGameController& controller, std::vector<int> weights) {
    auto setting = host::MakeRef<kestrova::NormalPieceGlobalSetting>(controller.Initializer());
    setting->probabilities = std::move(weights);
    controller.GlobalSettings().push_back(setting);
}

}  // namespace rules_support

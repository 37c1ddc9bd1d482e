#pragma once
// The game's own level checks. A creator's tile or a hidden tile holding something else is only a
// warning here, and destroy goals accept the kinds the game's spreaders bring onto the board.

#include "kestrova/solver/layout_verifiers.h"
#include "kestrova/solver/mission_verifiers.h"

namespace custom {

class CustomCreatorVerify : public kestrova::CreatorVerify {
  protected:
    void Report(kestrova::LevelVerifyResult& result, std::string message) override {
        result.AddWarning(std::move(message));
    }
};

class CustomInvisibleTileVerify : public kestrova::InvisibleTileVerify {
  protected:
    void Report(kestrova::LevelVerifyResult& result, std::string message) override {
        result.AddWarning(std::move(message));
    }
};

class CustomDestroyEntityMissionVerify : public kestrova::DestroyEntityMissionVerify {
  public:
    void VerifyMission(kestrova::LevelVerifyResult& result, kestrova::IGameController& controller,
                       kestrova::Mission& mission) override;
};

}  // namespace custom

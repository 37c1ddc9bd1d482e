#pragma once
// One goal flight of this game: the copy that flies is the goal's own piece for a colour goal
// (so a goal of red pieces always flies a red piece) and the removed entity for any other goal.
// A copy that cannot be made, or a flight that fails, is logged and ends the flight quietly, so
// the play view always counts the goal down.

#include "kestrova_view/mission/mission_view.h"

namespace custom::view {

class CustomMissionAnimator : public kestrova::view::MissionAnimator {
  public:
    // Every layer of the flying copy is shown.
    static constexpr auto kVisibleLayers = static_cast<kestrova::Layer>(21004);

    host::Task<> Animate(kestrova::view::PlayGameView& view, kestrova::Mission& mission, kestrova::Tile* tile,
                         kestrova::Entity* removedEntity, glm::vec3 startPosition,
                         glm::vec3 goalPosition) override;
    void CreateMissionEntityView(kestrova::IPlayGameController& controller, kestrova::Mission& mission,
                                 kestrova::Entity* removedEntity) override;

  private:
    kestrova::view::EntityView* CreateView(kestrova::IPlayGameController& controller,
                                           kestrova::Mission& mission, kestrova::Entity* removedEntity);
    host::Task<> Fly(kestrova::view::PlayGameView& view, kestrova::Mission& mission, kestrova::Tile* tile,
                     kestrova::Entity* removedEntity, glm::vec3 startPosition, glm::vec3 goalPosition);
};

}  // namespace custom::view

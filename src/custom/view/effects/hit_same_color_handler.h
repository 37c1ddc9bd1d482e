#pragma once
// A jar of one colour going off: one fragment of its colour jumps up from the jar towards each
// target and lands on it after a second, when every target is hit together.

#include <glm/vec3.hpp>
#include <string>

#include "custom/view/play/ability_handler.h"
#include "kestrova/contracts/values.h"

namespace custom::view {

class HitSameColorAbilityHandler : public AbilityHandler {
  public:
    static constexpr int kFlightMs = 1000;

    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
    // The colour's name in fragment sprites; "red" for any colour but the six.
    static std::string ColorToString(kestrova::ColorIndex color);
    // The heading from one point to another, in degrees, with 0 pointing down.
    float GetAngle(glm::vec3 from, glm::vec3 to) const;
    static float RadianToDegree(float rad) { return rad * 57.295776f; }

  private:
    static host::Task<> PerformPower(PlayGameView& view, kestrova::ColorIndex color,
                                     host::Ref<Tile> startTile, TileList targetTiles);
};

}  // namespace custom::view

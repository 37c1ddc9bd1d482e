#pragma once
// The flight of one fly-away piece's flyer from its tile to its target: a bounce on the start
// tile, a curl away from the target's side, a turn towards it, an accelerating dash onto it and a
// crash in the flyer's colour. The flyer's trail then fades on its own while the board goes on.
//
// The flyer moves itself every frame (no tween), so that its heading, speed and the arrival test
// use the frame's own position. Its path depends only on the two tiles, the tuning and the frame
// times. Leaving the level (the controller's token) ends a flight quietly and returns the flyer.

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "custom/view/play/fly_away_piece_view.h"
#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"
#include "kestrova/contracts/values.h"

namespace kestrova {
class Ability;
class Tile;
}  // namespace kestrova
namespace kestrova::view {
class EntityView;
class PlayGameView;
}  // namespace kestrova::view

namespace custom::view {

class FlyAwayAnimator : public host::Counted {
  public:
    // Ends when the flyer has crashed on the end tile, at once when no flyer can be made, or when
    // the level is left.
    host::Task<> Animate(kestrova::view::PlayGameView& view, kestrova::Tile& start, kestrova::Tile& end,
                         kestrova::ColorIndex color, kestrova::Ability& ability);

    float Angle() const noexcept { return angle_; }

  private:
    bool CreateEntityView(kestrova::view::PlayGameView& view, kestrova::Tile& start, kestrova::Tile& end,
                          kestrova::ColorIndex color);
    host::Task<> Fly(kestrova::view::PlayGameView& view, kestrova::Tile& start, kestrova::Tile& end,
                     kestrova::ColorIndex color);
    void Initialize(const kestrova::Tile& start, const kestrova::Tile& end);
    host::Task<> MakeBounce();
    // One frame; false once the level has been left.
    host::Task<bool> NextFrame();
    host::Task<bool> RotateFirst();
    host::Task<bool> RotateAndFindTarget();
    host::Task<bool> MoveToTarget();
    void Rotate(host::Node& node, double deltaTime);
    void CreateCrashEffect(kestrova::ColorIndex color);
    host::Task<> WaitTrailAndDestroy();
    void DestroySelf();
    host::Node* Flyer() const;
    IFlyAwayPieceView* FlyerView() const;

    float angle_ = 45;      // degrees, 0 towards +x, counter-clockwise positive
    float angleSpeed_ = 0;  // degrees a second, signed
    bool curlClockwise_ = false;
    glm::vec3 lastPosition_{0};
    host::Lease<kestrova::view::EntityView> flyer_;
    host::CancellationToken token_;
};

// The crash's tint: the flyer's colour picks one of the effect's materials by name.
class CrashTwoTwoEffectHandler : public host::Component {
  public:
    host::Handle<host::render::SpriteRenderer> piece;
    std::vector<std::string> materials;  // the names the effect offers

    // The material's name for a colour; empty for a colour outside the table.
    static std::string MaterialName(kestrova::ColorIndex color);
    void ChangeMaterial(kestrova::ColorIndex color);
};

}  // namespace custom::view

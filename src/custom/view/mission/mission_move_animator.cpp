/*
 * Builds the tween sequences that take a node from where it stands to a goal position, changing
 * its scale on the way. The straight flight takes its time and curve from the tuning unless the
 * caller gives them. The others share one 0.8 second arc; the three rises differ only in the
 * settings they pass to a common coroutine. Every sequence is targeted at the node it moves.
 */
#include "custom/view/mission/mission_move_animator.h"

#include "custom/view/mission/ease_conversion.h"
#include "foundation/utility/random.h"
#include "host/animation/tween.h"
#include "host/scene/node.h"

namespace custom::view {

namespace {

float RandomBetween(const MinMaxParameter& range) {
    // Cosmetic: the app's shared generator, never the level's.
    const double t = foundation::SharedRandom().NextDouble();
    // A range of 0.4 to 0.8 with a draw of 0.25 gives 0.5. Equal ends give that value whatever is
    // drawn.
    return range.min + static_cast<float>(t) * (range.max - range.min);
}

// The arc in the tween's segment order: two controls, then the end.
host::Tween ArcPath(host::Node& transform, const std::array<glm::vec3, 3>& path) {
    // GetMovePath puts the end first while the tween wants it last, hence the order 1, 2, 0.
    return host::Tween::Path(transform, {path[1], path[2], path[0]}, 0.8, host::PathSpace::World)
        .Ease(MissionMoveAnimator::FlightCurve());
}

// The times are seconds from the start of the sequence, except riseSeconds, which is a length. The
// height is in world units.
struct RiseSettings {
    double riseSeconds;
    float riseHeight;
    host::Ease ease;
    float overshoot;
    float period;
    double swellAt;
    double shrinkAt;
    double pathAt;
};

// The settings are taken by value, so they live in the coroutine's frame after the caller's
// temporary is gone.
host::Task<> RiseAndArc(glm::vec3 goalPosition, host::Node& transform, float startScale,
                        RiseSettings settings) {
    // Scale and path are read before anything is changed: the swell and shrink are multiples of
    // the original scale, not of startScale, and the arc is laid out from the position before the
    // rise.
    const glm::vec3 base = transform.LocalScale();
    const auto path = MissionMoveAnimator::GetMovePath(transform.WorldPosition(), goalPosition);
    transform.SetLocalScale(glm::vec3(startScale));
    // The pop is an absolute scale: a copy starting at 0.5 grows to 1.0, one starting at 1 or more
    // goes to 1.1.
    const float pop = startScale >= 1 ? 1.1f : 1.0f;
    const glm::vec3 risen = transform.WorldPosition() + glm::vec3(0, settings.riseHeight, 0);

    host::Sequence flight;
    flight.Insert(0, host::Tween::Move(transform, risen, settings.riseSeconds)
                         .Ease(settings.ease, settings.overshoot, settings.period));
    flight.Insert(0, host::Tween::Scale(transform, pop, settings.riseSeconds)
                         .Ease(settings.ease, settings.overshoot, settings.period));
    flight.Insert(settings.swellAt,
                  host::Tween::Scale(transform, base * 1.4f, 0.32).Ease(host::Ease::OutSine));
    flight.Insert(settings.shrinkAt,
                  host::Tween::Scale(transform, base * 0.85f, 0.32).Ease(host::Ease::InSine));
    flight.Insert(settings.pathAt, ArcPath(transform, path));
    flight.Target(transform);
    co_await flight;
}

}  // namespace

host::Curve MissionMoveAnimator::FlightCurve() {
    // The middle half of the time, 0.2 to 0.7, covers 0.15 to 0.85 of the way.
    return host::Curve({{0, 0, 0, 0}, {0.2f, 0.15f, 0.95f, 0.95f}, {0.7f, 0.85f, 1.1f, 1.1f}, {1, 1, 0, 0}});
}

std::array<glm::vec3, 3> MissionMoveAnimator::GetMovePath(glm::vec3 startPos, glm::vec3 endPos) {
    // The last control lies one unit from the start's x, toward the goal. From (2, 1, 5) to (6, 9,
    // 0) the result is (6, 9, 0), (2, 1, 0), (3, 9, 0). Equal x values take the left side.
    const float side = endPos.x > startPos.x ? startPos.x + 1 : startPos.x - 1;
    return {endPos, glm::vec3(startPos.x, startPos.y, endPos.z), glm::vec3(side, endPos.y, endPos.z)};
}

host::Task<> MissionMoveAnimator::MoveOnly(glm::vec3 goalPosition, host::Node& transform, float duration,
                                           std::optional<ParameterEase> ease) {
    goalPosition.z = 0;
    const auto& tuning = GameParametersManager::Instance();
    // Exactly 0 is the request for a random time, so a caller cannot ask for an instant move this
    // way.
    if (duration == 0) duration = RandomBetween(tuning.missionMoveRandomDuration);
    const ParameterEase curve = ease.value_or(tuning.missionMoveEase);
    host::Sequence flight;
    flight.Append(host::Tween::Move(transform, transform.WorldPosition(), 0));
    flight.Append(host::Tween::Move(transform, goalPosition, duration).Ease(ToHostEase(curve), 2.5f));
    flight.Target(transform);
    return flight.Wait();
}

host::Task<> MissionMoveAnimator::MoveSinker(glm::vec3 goalPosition, host::Node& transform) {
    const glm::vec3 base = transform.LocalScale();
    const auto path = GetMovePath(transform.WorldPosition(), goalPosition);
    transform.SetLocalScale(glm::vec3(1));
    host::Sequence flight;
    flight.Insert(0, host::Tween::Scale(transform, base * 1.3f, 0.32).Ease(host::Ease::OutSine));
    // The shrink ends at 0.48 + 0.32 = 0.8 seconds, together with the arc, so the copy lands at
    // 0.85 of its original scale.
    flight.Insert(0.48, host::Tween::Scale(transform, base * 0.85f, 0.32).Ease(host::Ease::InSine));
    flight.Insert(0, ArcPath(transform, path));
    flight.Target(transform);
    return flight.Wait();
}

host::Task<> MissionMoveAnimator::ElasticScaleUp(glm::vec3 goalPosition, host::Node& transform,
                                                 float startScale) {
    // The arc starts at 0.3 and lasts 0.8, the shrink starts at 0.78 and lasts 0.32: both end at
    // 1.1 seconds. Moving one of these times means moving the other.
    return RiseAndArc(goalPosition, transform, startScale,
                      {0.5, 1.5f, host::Ease::OutElastic, 1.7f, 0.5f, 0.3, 0.78, 0.3});
}

// The start position is not used; the flight begins at the node's current position.
host::Task<> MissionMoveAnimator::OutBackScaleUp(glm::vec3, glm::vec3 goalPosition, host::Node& transform,
                                                 float startScale) {
    return RiseAndArc(goalPosition, transform, startScale,
                      {0.4, 1.5f, host::Ease::OutBack, 3, 0, 0.3, 0.78, 0.3});
}

host::Task<> MissionMoveAnimator::CloudScaleUp(glm::vec3 goalPosition, host::Node& transform,
                                               float startScale) {
    // The rise is over at 0.3 and the arc waits until 0.5, so the copy hangs still for 0.2
    // seconds. Arc and shrink both end at 1.3.
    return RiseAndArc(goalPosition, transform, startScale,
                      {0.3, 0.5f, host::Ease::OutBack, host::kDefaultOvershoot, 0, 0.5, 0.98, 0.5});
}

}  // namespace custom::view

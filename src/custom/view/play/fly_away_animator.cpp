/*
 * Flies a coloured piece from one tile to another: a pause at departure, a curling turn, a
 * straight accelerating run that stops exactly on the end position, then a crash effect. Animate
 * creates the flyer and runs these stages in order; they share the angle, the target position, the
 * cancellation token and a lease on the flyer, so one animator carries one flight at a time. A
 * moving stage that loses the flyer or sees the token cancelled returns false, which ends the
 * flight without a crash. The trail then fades in a separate level task, which uses this object
 * and destroys the flyer at its end.
 */
#include "custom/view/play/fly_away_animator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_parameters.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/effects/effect_handler.h"

namespace custom::view {

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kFindTolerance = 15;
constexpr float kTurnLimit = 540;

// Whole milliseconds, cut short.
double WholeMilliseconds(double seconds) {
    // Rounds down to the millisecond: 0.1239 becomes 0.123.
    return std::floor(seconds * 1000.0) / 1000.0;
}

// Degrees from -180 to 180, measured anticlockwise from the positive x axis: a target straight
// above gives 90, one straight to the left 180.
float BearingTo(glm::vec3 from, glm::vec3 to) {
    return std::atan2(to.y - from.y, to.x - from.x) * kDegrees;
}

}  // namespace

host::Task<> FlyAwayAnimator::Animate(kestrova::view::PlayGameView& view, kestrova::Tile& start,
                                      kestrova::Tile& end, kestrova::ColorIndex color, kestrova::Ability&) {
    if (!view.Controller()) co_return;
    // Stored before anything else starts, because each later stage tests or waits on this member.
    token_ = view.Controller()->CancellationToken();
    if (!CreateEntityView(view, start, end, color)) co_return;
    // The flyer goes back on every way out, the level being left at any frame included.
    struct ReturnOnExit {
        FlyAwayAnimator* animator;
        bool keep = false;
        ~ReturnOnExit() {
            if (!keep) animator->DestroySelf();
        }
    } returnOnExit{this};
    try {
        co_await Fly(view, start, end, color);
    } catch (const host::Cancelled& cancelled) {
        host::Log(host::LogLevel::Verbose, "kestrova_view",
                  fmt::format("Animate: OperationCanceledException: {}", cancelled.what()));
        co_return;
    }
    // From here the trail task owns the clean-up, so the guard must leave the flyer alone;
    // otherwise it would vanish as Animate returns, with its trail. This is also reached when a
    // stage stopped early, since Fly then returns normally.
    returnOnExit.keep = true;
    view.LevelTasks().Start(WaitTrailAndDestroy());
}

bool FlyAwayAnimator::CreateEntityView(kestrova::view::PlayGameView& view, kestrova::Tile& start,
                                       kestrova::Tile& end, kestrova::ColorIndex color) {
    kestrova::IPlayGameController& controller = *view.Controller();
    host::Ref<kestrova::Entity> entity = controller.CreateEntity(kestrova::EntityIndex::FLY_AWAY_PIECE);
    if (!entity) return false;
    // The colour is set before the view is created from the entity. An entity that has no colour
    // interface is used as it is.
    if (auto* colored = dynamic_cast<kestrova::IColor*>(entity.Get())) colored->SetColor(color);
    kestrova::view::EntityView* made = kestrova::view::ViewFactory::CreateEntityView(
        &controller, nullptr, *entity, kestrova::DrawMode::GAME, kestrova::Layer::END);
    if (!made) return false;
    // The later stages drive the trail and sprite through this interface, so a view without it is
    // destroyed here, before the lease takes it over.
    if (!dynamic_cast<IFlyAwayPieceView*>(made)) {
        made->DestroySelf();
        return false;
    }
    made->ResetRenderers("GameEffect", "MaskSprite0");
    host::Node& node = made->GetNode();
    // Parented first, so that the local position is read in the camera offset's space.
    // `lastPosition_` comes from the same GetTilePosition, which lets the flight compare the two
    // directly.
    node.SetParent(&view.GetCameraOffset(), false);
    node.SetLocalPosition(view.GetTilePosition(start));
    lastPosition_ = view.GetTilePosition(end);
    flyer_ = host::Lease<kestrova::view::EntityView>(made);
    return true;
}

host::Task<> FlyAwayAnimator::Fly(kestrova::view::PlayGameView& view, kestrova::Tile& start,
                                  kestrova::Tile& end, kestrova::ColorIndex color) {
    Initialize(start, end);
    {
        // Unlocking in a destructor covers the case where the departure delay is cancelled and
        // throws. The start tile is held only for the departure and is free again before the flyer
        // moves off.
        struct DropLocked {
            kestrova::Tile& tile;
            ~DropLocked() { tile.UnlockDrop(); }
        };
        start.LockDrop();
        const DropLocked locked{start};
        co_await MakeBounce();
    }
    if (IFlyAwayPieceView* flyer = FlyerView()) flyer->ShowTrail();
    if (!co_await RotateFirst()) co_return;
    if (!co_await RotateAndFindTarget()) co_return;
    if (!co_await MoveToTarget()) co_return;
    CreateCrashEffect(color);
}

void FlyAwayAnimator::Initialize(const kestrova::Tile& start, const kestrova::Tile& end) {
    const GameParametersManager& tuning = GameParametersManager::Instance();
    angle_ = 45;
    angleSpeed_ = tuning.flyAwayAngleSpeed;
    // Picks the side to curl to by comparing the vertical with the horizontal offset in tiles.
    // From (2, 2) to (2, 5) it is 3 - 0 = 3, so clockwise; to (5, 2) it is 0 - 3 = -3, so
    // anticlockwise. Equal offsets give 0 and also go anticlockwise.
    curlClockwise_ = (end.Y() - start.Y()) - (end.X() - start.X()) >= 1;
    if (curlClockwise_) angleSpeed_ = -angleSpeed_;
}

host::Task<> FlyAwayAnimator::MakeBounce() {
    if (IFlyAwayPieceView* flyer = FlyerView()) flyer->AnimateDeparture();
    if (host::Node* node = Flyer())
        if (ui::EffectHandler* effect = ui::EffectHandler::CreateEffect("TwoTwoDeparture", nullptr, "play"))
            effect->GetNode().SetWorldPosition(node->WorldPosition());
    // Cancellation leaves this wait as an exception, which passes through Fly and is caught in
    // Animate.
    co_await host::Delay(WholeMilliseconds(GameParametersManager::Instance().flyAwayDepartureDelay),
                         host::TimeKind::Scaled, token_);
}

// The frame wait takes no token, so cancellation is tested after it. The flyer may also vanish
// between frames, so callers fetch the node again and never keep it across this call.
host::Task<bool> FlyAwayAnimator::NextFrame() {
    co_await host::NextFrame();
    co_return !token_.IsCancellationRequested() && Flyer();
}

void FlyAwayAnimator::Rotate(host::Node& node, double deltaTime) {
    const float speed = GameParametersManager::Instance().flyAwaySpeed;
    // The angle moves first and the step then follows the new heading, so together they trace a
    // curve. At 300 degrees a second, a frame of 0.02 seconds turns the flyer by 6 degrees.
    angle_ += static_cast<float>(deltaTime) * angleSpeed_;
    node.SetLocalEulerAngles({0, 0, angle_});
    const float radians = angle_ / kDegrees;
    node.SetLocalPosition(node.LocalPosition() + glm::vec3(std::cos(radians), std::sin(radians), 0) * speed *
                                                     static_cast<float>(deltaTime));
}

host::Task<bool> FlyAwayAnimator::RotateFirst() {
    // Both ways turn through 135 degrees before the search for the target begins: from 45 down to
    // -90, or from 45 up to 180.
    while (curlClockwise_ ? angle_ > -90 : angle_ < 180) {
        host::Node* node = Flyer();
        if (!node) co_return false;
        Rotate(*node, host::Scheduler::Current().Time().deltaTime);
        if (!co_await NextFrame()) co_return false;
    }
    co_return true;
}

host::Task<bool> FlyAwayAnimator::RotateAndFindTarget() {
    for (;;) {
        host::Node* node = Flyer();
        if (!node) co_return false;
        Rotate(*node, host::Scheduler::Current().Time().deltaTime);
        const float bearing = BearingTo(node->LocalPosition(), lastPosition_);
        // A copy is brought into -180 to 180 to match the bearing's range, so 400 becomes 40.
        // `angle_` itself is left to run on, because the turn limit below counts on its full
        // value.
        float heading = angle_;
        while (heading > 180)
            heading -= 360;
        while (heading < -180)
            heading += 360;
        // The limit ends the circling even if the flyer never faces the target; the next stage
        // aims it properly in either case.
        if (std::abs(angle_) > kTurnLimit || std::abs(heading - bearing) < kFindTolerance) co_return true;
        if (!co_await NextFrame()) co_return false;
    }
}

host::Task<bool> FlyAwayAnimator::MoveToTarget() {
    const GameParametersManager& tuning = GameParametersManager::Instance();
    host::Node* node = Flyer();
    if (!node) co_return false;
    // Worked out afresh from where the turn ended, which removes the remaining error of up to the
    // tolerance, or more after the turn limit. The direction stays fixed from here on.
    const float bearing = BearingTo(node->LocalPosition(), lastPosition_);
    node->SetLocalEulerAngles({0, 0, bearing});
    const glm::vec3 direction(std::cos(bearing / kDegrees), std::sin(bearing / kDegrees), 0);
    float speed = tuning.flyAwaySpeed;
    for (;;) {
        node = Flyer();
        if (!node) co_return false;
        const float deltaTime = static_cast<float>(host::Scheduler::Current().Time().deltaTime);
        // Speeds up from the normal flying speed and is capped at the tuned maximum.
        speed = std::min(tuning.flyAwayLastMaxSpeed, speed + deltaTime * tuning.flyAwayLastAcceleration);
        const glm::vec3 position = node->LocalPosition() + direction * speed * deltaTime;
        // Tests whether this step would pass the target along either axis. Flying right to x =
        // 300, a step to 305 gives 5 * 1 > 0, so the flyer is put exactly on the target instead of
        // overshooting. An axis with no movement gives 0 and doesn't count.
        if ((position.x - lastPosition_.x) * direction.x > 0 ||
            (position.y - lastPosition_.y) * direction.y > 0) {
            node->SetLocalPosition(lastPosition_);
            co_return true;
        }
        node->SetLocalPosition(position);
        if (!co_await NextFrame()) co_return false;
    }
}

void FlyAwayAnimator::CreateCrashEffect(kestrova::ColorIndex color) {
    if (token_.IsCancellationRequested()) return;
    host::Node* node = Flyer();
    if (!node) return;
    ui::EffectHandler* effect = ui::EffectHandler::CreateEffect("CrashTwoTwo", nullptr, "play");
    if (!effect) return;
    effect->GetNode().SetWorldPosition(node->WorldPosition());
    // The crash effect still plays when it has no such handler; it just keeps its own material.
    if (auto* crash = effect->GetNode().GetComponent<CrashTwoTwoEffectHandler>())
        crash->ChangeMaterial(color);
}

host::Task<> FlyAwayAnimator::WaitTrailAndDestroy() {
    struct DestroyOnExit {
        FlyAwayAnimator* animator;
        ~DestroyOnExit() { animator->DestroySelf(); }
    };
    // Destroys the flyer on each way out, the cancelled wait included. The sprite is hidden at
    // once, while the view stays so that its trail can remain for the tuned time.
    const DestroyOnExit destroy{this};
    if (IFlyAwayPieceView* flyer = FlyerView()) flyer->HideSprite();
    try {
        co_await host::Delay(WholeMilliseconds(GameParametersManager::Instance().waitTrailSecond),
                             host::TimeKind::Scaled, token_);
    } catch (const host::Cancelled& cancelled) {
        host::Log(host::LogLevel::Verbose, "kestrova_view",
                  fmt::format("WaitTrailAndDestroy: OperationCanceledException: {}", cancelled.what()));
        co_return;
    }
    if (IFlyAwayPieceView* flyer = FlyerView()) flyer->HideTrail();
}

// Can be called again without effect: the lease is empty after the first call, and also gives null
// if the view has already gone.
void FlyAwayAnimator::DestroySelf() {
    if (kestrova::view::EntityView* view = flyer_.Get()) view->DestroySelf();
    flyer_.Reset();
}

// Null once the view is gone, which is how the stages learn that the flight is over.
host::Node* FlyAwayAnimator::Flyer() const {
    kestrova::view::EntityView* view = flyer_.Get();
    return view ? &view->GetNode() : nullptr;
}

IFlyAwayPieceView* FlyAwayAnimator::FlyerView() const {
    return dynamic_cast<IFlyAwayPieceView*>(flyer_.Get());
}

// ---- the crash's tint

namespace {

// Each colour's crash material, with the tint it gives the crash's glow: the renderer draws every
// material with the same shading, so the colour travels with the material's name.
struct CrashMaterial {
    kestrova::ColorIndex color;
    const char* name;
    host::render::Rgba tint;
};
constexpr CrashMaterial kMaterialInfos[] = {
    {CustomColorIndex::RED, "rocketRed", {242, 53, 74, 255}},
    {CustomColorIndex::YELLOW, "rocketYellow", {255, 213, 32, 255}},
    {CustomColorIndex::GREEN, "rocketGreen", {72, 195, 50, 255}},
    {CustomColorIndex::BLUE, "rocketBlue", {37, 149, 245, 255}},
    {CustomColorIndex::PURPLE, "rocketPurple", {162, 76, 238, 255}},
    {CustomColorIndex::ORANGE, "rocketOrange", {255, 132, 24, 255}},
};

}  // namespace

// Returns an empty name for a colour that isn't in the table, and ChangeMaterial takes that as
// nothing to change.
std::string CrashTwoTwoEffectHandler::MaterialName(kestrova::ColorIndex color) {
    for (const auto& info : kMaterialInfos)
        if (info.color == color) return info.name;
    return {};
}

void CrashTwoTwoEffectHandler::ChangeMaterial(kestrova::ColorIndex color) {
    const std::string name = MaterialName(color);
    host::render::SpriteRenderer* renderer = piece.Get();
    if (name.empty() || !renderer) return;
    // The material must also be in this effect's own list. If it isn't, the renderer keeps both
    // its material and its tint, so the two never change separately.
    if (std::find(materials.begin(), materials.end(), name) == materials.end()) return;
    renderer->material = name;
    for (const auto& info : kMaterialInfos)
        if (info.color == color) renderer->colour = info.tint;
}

}  // namespace custom::view

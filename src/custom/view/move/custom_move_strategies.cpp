/*
 * Gives pieces their falling speed, their landing bounce and moves that can be awaited.
 * InstallEntityMoveStrategies puts a service into the app whose makers build, per Create call, a
 * composite of the falling strategy and a bounce component. That component refers to the falling
 * strategy beside it, reaches the view through it, and turns the tuning's bounces into one tween
 * on the view's node. The waiting strategy is not part of that wiring: its Move takes it to
 * MOVING, and AfterGameUpdate brings it from FINISHED back to READY.
 */
#include "custom/view/move/custom_move_strategies.h"

#include <algorithm>
#include <cmath>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/game_parameters.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/entity/entity_view.h"

namespace custom::view {

namespace {

// Applied once per BeforeGameUpdate call and compounding: after 10 calls it alone multiplies the
// speed by about 1.16.
constexpr float kFrameGrowth = 1.015f;
// The recoil's reach in local units, 21.3, before the bounce curve scales it.
constexpr float kRecoil = 71 * 0.3f;

// Vectors of practically no length give {0, 0} instead of a division by zero; (3, 4) gives (0.6,
// 0.8).
Vector2 Normalised(float x, float y) {
    const float length = std::sqrt(x * x + y * y);
    if (length <= 1e-5f) return {0, 0};
    return {x / length, y / length};
}

host::Curve CurveOf(const std::vector<CurveKey>& keys) {
    std::vector<host::Keyframe> frames;
    frames.reserve(keys.size());
    for (const auto& key : keys)
        frames.push_back({key.time, key.value, key.inTangent, key.outTangent});
    return host::Curve(std::move(frames));
}

// One axis of the node's local scale there and back, out-sine both ways.
host::Sequence Squash(host::Node& node, int axis, float to) {
    host::Handle<host::Node> handle(&node);
    // The getter and setter hold a handle, not the node, so a tween that outlives its node reads 1
    // and writes nothing.
    auto get = [handle, axis] { return handle ? handle->LocalScale()[axis] : 1.0f; };
    auto set = [handle, axis](float value) {
        if (!handle) return;
        // The scale is read afresh and one component replaced, so that the x and y squashes can
        // run at the same time without overwriting each other.
        glm::vec3 scale = handle->LocalScale();
        scale[axis] = value;
        handle->SetLocalScale(scale);
    };
    host::Sequence squash;
    squash.Append(host::Tween::Value(get, set, to, 0.05).Ease(host::Ease::OutSine).Target(node));
    squash.Append(host::Tween::Value(get, set, 1.0f, 0.05).Ease(host::Ease::OutSine).Target(node));
    return squash;
}

class GameEntityMoveStrategyMaker : public IEntityMoveStrategyMaker {
  public:
    std::unique_ptr<kestrova::IEntityMoveStrategy> Create() override {
        return CreateGameEntityMoveStrategy(manager_);
    }

  private:
    // One manager for each maker, shared by the bounce components of the strategies that this
    // maker creates.
    host::Ref<kestrova::view::BounceTweenEntityMoveComponentManager> manager_ =
        host::MakeRef<kestrova::view::BounceTweenEntityMoveComponentManager>();
};

}  // namespace

// ---- falling

void CustomInstantEntityMoveStrategy::BeforeGameUpdate(IGameController& controller, IPlayGameView& view,
                                                       ITileView& tileView) {
    InstantEntityMoveStrategy::BeforeGameUpdate(controller, view, tileView);
    // The growth comes on top of the speed the base call has just set, and the minimum keeps it
    // from passing EndDropSpeed.
    if (GetMovingReason() != MovingReason::SWAP) SetSpeed(std::min(EndDropSpeed, Speed() * kFrameGrowth));
}

// ---- landing

void CustomBounceTweenEntityMoveComponent::CreateBounceTween(IPlayGameView&, Vector2 currentOutDirection) {
    // The previous landing ends before the parent is checked, so an early return leaves no bounce
    // running.
    StopBounce();
    auto* parent = dynamic_cast<kestrova::view::EntityView*>(Strategy().ParentEntityView());
    if (!parent || !parent->IsAlive()) return;
    host::Node& node = parent->GetNode();

    host::Sequence bounce;
    // Maps the fall to 0..1 for the curve: distance 1 gives 0, distance 5 gives 4 * 0.125 = 0.5,
    // and 9 or more gives 1.
    const int level = std::clamp(moveDistance - 1, 0, 8);
    const float t = static_cast<float>(level) * 0.125f;
    const Vector2 dir = Normalised(currentOutDirection.x, currentOutDirection.y);
    for (const auto& entry : GameParametersManager::Instance().bounces) {
        const float c = CurveOf(entry.modifier).Evaluate(t);
        host::Sequence recoil;
        // Pushes against the direction of travel, then returns to local zero. With direction (0,
        // -1) and c = 0.5 the node moves to (0, 10.65) in 0.15 s and is back 0.2 s later. A zero
        // direction gives no push.
        recoil.Append(host::Tween::LocalMove(node, {c * -dir.x * kRecoil, c * -dir.y * kRecoil, 0}, 0.15)
                          .Ease(host::Ease::OutSine));
        recoil.Append(host::Tween::LocalMove(node, glm::vec3(0), 0.2).Ease(host::Ease::OutSine));
        // Both squashes start at once and last 0.1 s, wider in x while flatter in y; the recoil
        // joins at 0.04 s and ends at 0.39 s.
        bounce.Insert(0, Squash(node, 0, 1.02f));
        bounce.Insert(0, Squash(node, 1, 0.98f));
        bounce.Insert(0.04, recoil);
    }
    bounce.Target(node);
    bounceTween = bounce;
}

void CustomBounceTweenEntityMoveComponent::StopBounce() {
    if (bounceTween.IsActive()) bounceTween.Kill(false);
    // The empty tween makes BounceTween() inactive again, and a second StopBounce finds nothing to
    // kill.
    bounceTween = host::Tween();
}

// ---- awaited moves

void CustomWaitEntityMoveStrategy::AfterGameUpdate(IGameController&, IPlayGameView&, ITileView&) {
    // Acts on a finished move alone and clears its position offset, speed, directions and reason,
    // so that the next Move starts from rest.
    if (GetMovingState() != kestrova::MovingState::FINISHED) return;
    SetMovingState(kestrova::MovingState::READY);
    if (host::Node* transform = ParentNode()) transform->SetLocalPosition(glm::vec3(0));
    SetSpeed(StartDropSpeed);
    SetOutDirection({0, 0});
    inDirection = {0, 0};
    SetMovingReason(MovingReason::NONE);
}

host::Task<> CustomWaitEntityMoveStrategy::Move(IPlayGameView&, Tile& start, Tile& end, MovingReason reason,
                                                DrawMode) {
    SetMovingReason(reason);
    // A move ordered while another is under way keeps the speed already gained; one from rest
    // begins at StartDropSpeed.
    if (GetMovingState() == kestrova::MovingState::READY) SetSpeed(StartDropSpeed);
    // Releases whoever awaits the previous move before CreateMyTask makes the new task; the order
    // keeps the new task from being completed at once.
    CompleteMyTask();
    SetMovingState(kestrova::MovingState::MOVING);
    // A unit direction in tile coordinates: from (2, 5) to (2, 7) it is (0, 1), whatever the
    // distance.
    SetOutDirection(
        Normalised(static_cast<float>(end.X() - start.X()), static_cast<float>(end.Y() - start.Y())));
    return CreateMyTask();
}

// ---- wiring

std::unique_ptr<kestrova::IEntityMoveStrategy> CreateGameEntityMoveStrategy(
    const host::Ref<kestrova::view::BounceTweenEntityMoveComponentManager>& manager) {
    const auto& tuning = GameParametersManager::Instance();
    auto inner = std::make_unique<CustomInstantEntityMoveStrategy>();
    inner->EndDropSpeed = tuning.endDropSpeed;
    inner->StartDropSpeed = tuning.startDropSpeed;
    inner->DropAcceleration = tuning.dropAcceleration;
    kestrova::view::CompositeEntityMoveStrategy::Components components;
    // The component takes a reference to *inner, so it is built before inner is moved. Moving the
    // unique_ptr leaves the strategy at the same address, and the composite then owns both.
    components.push_back(std::make_unique<CustomBounceTweenEntityMoveComponent>(*inner, manager));
    return std::make_unique<kestrova::view::CompositeEntityMoveStrategy>(std::move(inner),
                                                                         std::move(components));
}

void InstallEntityMoveStrategies(host::App& app) {
    auto services = std::make_shared<EntityMoveStrategyServices>();
    // The initializer is not consulted: each call gives a fresh maker, and with it a fresh
    // manager.
    services->makeMaker = [](const CustomGameInitializer&) -> std::unique_ptr<IEntityMoveStrategyMaker> {
        return std::make_unique<GameEntityMoveStrategyMaker>();
    };
    app.SetService(std::move(services));
}

}  // namespace custom::view

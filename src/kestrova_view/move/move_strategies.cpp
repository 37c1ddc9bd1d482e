/*
 * Moves a view's node toward the centre of its tile frame by frame, with variants that ride
 * portals and belts, start level with a falling neighbour, let callers await the arrival, or jump
 * at once. A move call picks a state, directions and a speed; the before-step advances the node
 * and sets FINISHED when it passes its goal; the after-step snaps it to the centre and returns to
 * READY. A move that comes between those two steps replaces FINISHED, so the piece runs on without
 * a stop. Positions are local to the node's parent, with the tile centre at zero. The parent view
 * is looked up afresh at each use, because pooled views can end or be reused while a strategy
 * still points at them.
 */
#include "kestrova_view/move/move_strategies.h"

#include <algorithm>
#include <cmath>

#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/entity/entity_view.h"

namespace kestrova::view {

namespace {

float FrameTime() {
    return static_cast<float>(host::Scheduler::Current().Time().deltaTime);
}

struct TileSize {
    float width = 0;
    float height = 0;
};

TileSize SizeOf(const IGameController* controller) {
    // Without a controller the size is 0 by 0, so offsets built from it vanish, and the portal
    // scaling checks for zero before it divides.
    if (!controller) return {};
    const IGameInitializer& initializer = controller->Initializer();
    return {initializer.TileWidth(), initializer.TileHeight()};
}

// Portal tiles carry exactly one drop (rise) direction in every well-formed level.
Direction Single(const std::vector<Direction>& directions) {
    // An empty list gives NONE, which the direction helpers turn into (0, 0).
    return directions.empty() ? Direction::NONE : directions.front();
}

// Whether the local position has passed the tile centre along `direction`.
bool Passed(glm::vec3 position, Vector2 direction) {
    // For a fall along (0, -1), y = 0.2 gives -0.2 and is not there yet, while y = -0.1 gives 0.1
    // and has passed. Exactly zero does not count as passed, and one axis is enough on a diagonal.
    return position.x * direction.x > 0 || position.y * direction.y > 0;
}

}  // namespace

// ---- EntityMoveUtility

Vector2 EntityMoveUtility::GetOutDirection(Direction direction) {
    switch (direction) {
        case Direction::DOWN:
            return {0, -1};
        case Direction::LEFT:
            return {-1, 0};
        case Direction::UP:
            return {0, 1};
        case Direction::RIGHT:
            return {1, 0};
        default:
            return {0, 0};
    }
}

// The argument names the side a piece comes in from, so the result points away from it: entering
// from LEFT moves along (1, 0). It is the opposite of GetOutDirection for the same side.
Vector2 EntityMoveUtility::GetInDirection(Direction direction) {
    switch (direction) {
        case Direction::DOWN:
            return {0, 1};
        case Direction::LEFT:
            return {1, 0};
        case Direction::UP:
            return {0, -1};
        case Direction::RIGHT:
            return {-1, 0};
        default:
            return {0, 0};
    }
}

bool EntityMoveUtility::IsMovingVisible(IPlayGameView& view, const Tile* start, const Tile* end,
                                        DrawMode drawMode) {
    // One visible tile is enough. The tile below the end counts as well, so a move that stops just
    // above the visible area is still animated.
    return IsMovingVisible(view, start, drawMode) || IsMovingVisible(view, end, drawMode) ||
           (end && IsMovingVisible(view, end->Neighbour(Direction::DOWN), drawMode));
}

bool EntityMoveUtility::IsMovingVisible(IPlayGameView& view, const Tile* tile, DrawMode drawMode) {
    const IPlayGameController* controller = view.Controller();
    return tile && controller && controller->IsInsideCurrentCamera(*tile) && tile->CanShow(drawMode);
}

// ---- BaseEntityMoveStrategy

void BaseEntityMoveStrategy::OnCreate(IEntityView& parent, Tile*) {
    parent_ = &parent;
    parentView_ = dynamic_cast<EntityView*>(&parent);
    // Remembers which use of the pooled view this strategy belongs to; Parent() compares it, so a
    // view handed out again is not moved by its former strategy.
    parentUse_ = parentView_ ? parentView_->CurrentUse() : 0;
    SetMovingState(MovingState::READY);
}

EntityView* BaseEntityMoveStrategy::Parent() const {
    if (!parentView_ || parentView_->CurrentUse() != parentUse_ || !parentView_->IsAlive()) return nullptr;
    return parentView_;
}

host::Node* BaseEntityMoveStrategy::ParentNode() const {
    EntityView* parent = Parent();
    return parent ? &parent->Transform() : nullptr;
}

IEntityView* BaseEntityMoveStrategy::ParentEntityView() const {
    // A parent that is an EntityView goes through the use check and may come back null. Any other
    // kind of parent has no use number here and is returned as stored.
    if (parentView_) return Parent();
    return parent_;
}

// FINISHED does not count as moving, so in the frame of arrival the before-step has ended the
// motion although the after-step has yet to reset it.
bool BaseEntityMoveStrategy::IsMoving() const {
    switch (movingState_) {
        case MovingState::PORTAL_IN:
        case MovingState::PORTAL_OUT:
        case MovingState::CONVEYOR_PORTAL:
        case MovingState::MOVING:
            return true;
        default:
            return false;
    }
}

// ---- SpeedEntityMoveStrategy

void SpeedEntityMoveStrategy::OnDestroy() {
    DestroyPortalInView();
    BaseEntityMoveStrategy::OnDestroy();
}

void SpeedEntityMoveStrategy::DestroyPortalInView() {
    if (EntityView* ghost = portalInView.Get()) {
        if (EditorLogger::EnableLog()) EditorLogger::Log("portalInView.DestroySelf");
        // The lease is emptied before the ghost is destroyed, so a call that comes back here
        // during the teardown finds no ghost to destroy again.
        portalInView.Reset();
        ghost->DestroySelf();
    }
    // Clears a lease whose ghost has already gone, the case that skips the block above.
    portalInView.Reset();
}

void SpeedEntityMoveStrategy::BeforeGameUpdate(IGameController& controller, IPlayGameView&, ITileView&) {
    if (!IsMoving()) return;
    host::Node* transform = ParentNode();
    if (!transform) return;
    // Everything but a swap accelerates up to EndDropSpeed. A swap keeps the speed it was given
    // for its whole length.
    if (GetMovingReason() != MovingReason::SWAP)
        SetSpeed(std::min(EndDropSpeed, Speed() + FrameTime() * DropAcceleration));

    const Vector2 out = OutDirection();
    bool arrived = false;
    switch (GetMovingState()) {
        case MovingState::PORTAL_IN: {
            DropMove(out, *transform);
            // Measured from the point one tile on, so it starts about one tile long, pointing
            // backward, and shrinks to zero. Once it points along the way out, the piece has gone
            // through the entrance.
            const glm::vec3 remain = transform->LocalPosition() - portalInEndPosition;
            PortalScaleAnimation(controller, remain, true);
            if (Passed(remain, out)) {
                // Half a tile before the exit tile's centre, on its entry side, from nothing.
                SetMovingState(MovingState::PORTAL_OUT);
                const TileSize tile = SizeOf(&controller);
                const float z = transform->LocalPosition().z;
                transform->SetLocalPosition(
                    {tile.width * inDirection.x * -0.5f, tile.height * inDirection.y * -0.5f, z});
                transform->SetLocalScale(glm::vec3(0));
            }
            break;
        }
        case MovingState::PORTAL_OUT:
            // From here the piece moves along the exit's direction, while OutDirection() still
            // reports the entrance's.
            DropMove(inDirection, *transform);
            PortalScaleAnimation(controller, transform->LocalPosition(), false);
            if (Passed(transform->LocalPosition(), inDirection)) {
                transform->SetLocalScale(glm::vec3(1));
                arrived = true;
            }
            break;
        case MovingState::CONVEYOR_PORTAL:
            DropMove(inDirection, *transform);
            // The ghost takes the same step length along the start tile's output, so both halves
            // of the wrap-around move in time. The view's arrival ends the ride, wherever the
            // ghost is by then.
            if (EntityView* ghost = portalInView.Get()) DropMove(out, ghost->Transform());
            if (Passed(transform->LocalPosition(), inDirection)) {
                DestroyPortalInView();
                arrived = true;
            }
            break;
        case MovingState::MOVING:
            DropMove(out, *transform);
            if (Passed(transform->LocalPosition(), out)) {
                // Puts back the ordinary mask after a diagonal move, which had switched it in
                // Move. Straight moves pass here too and set the same mask.
                if (EntityView* parent = Parent()) parent->ResetRenderers("Game", "MaskSprite3");
                arrived = true;
            }
            break;
        default:
            break;
    }
    // Not snapped here: the after-step does it, unless the engine moves the entity on first.
    if (arrived) SetMovingState(MovingState::FINISHED);
}

void SpeedEntityMoveStrategy::AfterGameUpdate(IGameController&, IPlayGameView&, ITileView&) {
    // A new move between the two steps has already replaced FINISHED, so the speed gained and the
    // small overshoot past the centre carry over into the next tile.
    if (GetMovingState() != MovingState::FINISHED) return;
    SetMovingState(MovingState::READY);
    SetSpeed(StartDropSpeed);
    SetOutDirection({0, 0});
    inDirection = {0, 0};
    if (host::Node* transform = ParentNode()) {
        transform->SetLocalPosition(glm::vec3(0));
        transform->SetLocalScale(glm::vec3(1));
    }
    SetMovingReason(MovingReason::NONE);
}

host::Task<> SpeedEntityMoveStrategy::Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                                           DrawMode) {
    // A new move ends a wrap-around still under way; its ghost would stay on the board.
    DestroyPortalInView();
    SetMovingReason(reason);
    // The speed is reset only from rest. A piece sent on while FINISHED keeps what it has gained,
    // so a fall over several tiles speeds up as one motion.
    if (GetMovingState() == MovingState::READY) SetSpeed(StartDropSpeed);
    if (reason == MovingReason::SWAP) SetSpeed(SwapSpeed);

    const bool climb = IsClimb(view, end);
    if (!climb && start.EntrancePortal()) {
        SetMovingState(MovingState::PORTAL_IN);
        SetOutDirection(EntityMoveUtility::GetOutDirection(Single(start.DropDirections())));
        inDirection = EntityMoveUtility::GetOutDirection(Single(end.DropDirections()));
        // Needs the out direction set just above. The result is fixed for the whole entry and
        // compared with the node's position each frame.
        portalInEndPosition = CalculatePortalInEndPosition(view, OutDirection());
        return host::Task<>::Done();
    }
    if (climb && start.ExitPortal()) {
        SetMovingState(MovingState::PORTAL_IN);
        SetOutDirection(EntityMoveUtility::GetOutDirection(Single(start.RiseDirections())));
        inDirection = EntityMoveUtility::GetOutDirection(Single(end.RiseDirections()));
        portalInEndPosition = CalculatePortalInEndPosition(view, inDirection);
        return host::Task<>::Done();
    }
    SetMovingState(MovingState::MOVING);
    const float dx = static_cast<float>(end.X() - start.X());
    const float dy = static_cast<float>(end.Y() - start.Y());
    const float length = std::sqrt(dx * dx + dy * dy);
    // Scaled to length 1 so that a diagonal is no faster than a straight fall: an offset of (1,
    // -1) becomes about (0.71, -0.71). Equal tiles give (0, 0) instead of a division by zero.
    SetOutDirection(length > 0.00001f ? Vector2{dx / length, dy / length} : Vector2{0, 0});
    if (end.X() != start.X() && end.Y() != start.Y()) {
        if (EntityView* parent = Parent()) parent->ResetRenderers("Game", "MaskSprite2");
    }
    return host::Task<>::Done();
}

host::Task<> SpeedEntityMoveStrategy::MoveWithDirection(Vector2 direction, MovingReason reason) {
    DestroyPortalInView();
    if (GetMovingState() == MovingState::READY) SetSpeed(StartDropSpeed);
    if (reason == MovingReason::SWAP) SetSpeed(SwapSpeed);
    SetMovingState(MovingState::MOVING);
    // Taken as it is, without scaling to length 1, so a longer vector moves the view faster.
    SetOutDirection(direction);
    SetMovingReason(reason);
    return host::Task<>::Done();
}

host::Task<> SpeedEntityMoveStrategy::Conveyor(IPlayGameView& view, Tile& start, Tile& end) {
    DestroyPortalInView();
    SetMovingReason(MovingReason::CONVEYOR);
    SetSpeed(0);  // a belt ride starts from standstill
    const IConveyor* from = start.Conveyor();
    const IConveyor* to = end.Conveyor();
    SetOutDirection(EntityMoveUtility::GetOutDirection(from ? from->Output() : Direction::NONE));
    inDirection = EntityMoveUtility::GetInDirection(to ? to->Input() : Direction::NONE);
    // The test reads OutDirection(), so the belt's output must be set before it. From (2,3) with
    // output RIGHT, an end at (3,3) is linked, while (0,3) wraps around.
    if (IsLinkedTile(start, end)) {
        SetMovingState(MovingState::MOVING);
        return host::Task<>::Done();
    }

    // The belt goes on at a tile that is not the next one: a ghost leaves the start tile while
    // the view comes in from the end tile's input side.
    SetMovingState(MovingState::CONVEYOR_PORTAL);
    EntityView* parent = Parent();
    if (!parent || !parent->GetEntity()) return host::Task<>::Done();
    host::Node& transform = parent->Transform();
    if (EntityView* ghost = ViewFactory::CreateEntityView(view.Controller(), nullptr, *parent->GetEntity(),
                                                          DrawMode::GAME, Layer::END)) {
        portalInView = host::Lease<EntityView>(ghost);
        ghost->Transform().SetParent(transform.Parent(), false);
        // The ghost copies the view's place before the view itself jumps to the entry side below;
        // the other way round it would start on the wrong side.
        ghost->Transform().SetLocalPosition(transform.LocalPosition());
    }
    const TileSize tile = SizeOf(view.Controller());
    // One full tile before the centre on the input side: with the input on the LEFT the view
    // starts at x = -width and moves right. Its z is kept, so its depth does not change.
    transform.SetLocalPosition(
        {-inDirection.x * tile.width, -inDirection.y * tile.height, transform.LocalPosition().z});
    return host::Task<>::Done();
}

void SpeedEntityMoveStrategy::DropMove(Vector2 direction, host::Node& transform) {
    // The step grows with frame time and can carry the node past its goal, which is why arrival is
    // tested by sign and not by equality.
    const float step = Speed() * FrameTime();
    transform.SetLocalPosition(transform.LocalPosition() +
                               glm::vec3(direction.x * step, direction.y * step, 0));
}

void SpeedEntityMoveStrategy::PortalScaleAnimation(IGameController& controller, glm::vec3 remainMove,
                                                   bool portalIn) {
    host::Node* transform = ParentNode();
    if (!transform) return;
    const TileSize tile = SizeOf(&controller);
    const float tx = tile.width != 0 ? remainMove.x / tile.width : 0;
    const float ty = tile.height != 0 ? remainMove.y / tile.height : 0;
    const float distance = std::sqrt(tx * tx + ty * ty);  // tiles still to go
    // With a quarter of a tile left, a piece going in is drawn at 0.25 and one coming out at 0.75.
    // The cap at 1 keeps a piece more than a tile away from growing beyond its size.
    const float scale = portalIn ? distance : 1 - distance;
    transform->SetLocalScale(glm::vec3(std::min(scale, 1.0f)));
}

glm::vec3 SpeedEntityMoveStrategy::CalculatePortalInEndPosition(IPlayGameView& view, Vector2 direction) {
    const host::Node* transform = ParentNode();
    const glm::vec3 position = transform ? transform->LocalPosition() : glm::vec3(0);
    const TileSize tile = SizeOf(view.Controller());
    // The z of 0 does no harm to the callers' distance, which is taken from x and y alone.
    return {position.x + direction.x * tile.width, position.y + direction.y * tile.height, 0};
}

bool SpeedEntityMoveStrategy::IsClimb(IPlayGameView& view, const Tile& tile) {
    // Climbers rise after the turn and pass portals in their rise direction.
    const IPlayGameController* controller = view.Controller();
    // Looks at the end tile, so the climber must already stand there in the model when its view is
    // told to move.
    return controller && controller->GetCurrentStateIndex() == GameStateIndex::AFTER_PLAY &&
           tile.HasEntity(EntityIndex::CLIMBER_PIECE);
}

bool SpeedEntityMoveStrategy::IsLinkedTile(const Tile& start, const Tile& end) {
    const float dx = static_cast<float>(end.X() - start.X()) - OutDirection().x;
    const float dy = static_cast<float>(end.Y() - start.Y()) - OutDirection().y;
    // Compares squared distance with a tiny limit, which absorbs rounding: the end is linked when
    // it lies exactly one output step from the start.
    return dx * dx + dy * dy < 1e-10f;
}

// ---- InstantEntityMoveStrategy

host::Task<> InstantEntityMoveStrategy::Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                                             DrawMode drawMode) {
    // Read before the node is moved, since the view's own offset is one of the values compared.
    const float magnitude = GetMaxMagnitude(view, end);
    if (host::Node* transform = ParentNode()) transform->SetLocalPosition({0, magnitude, 0});
    SetEntityMoving(true);
    return SpeedEntityMoveStrategy::Move(view, start, end, reason, drawMode);
}

float InstantEntityMoveStrategy::GetMaxMagnitude(IPlayGameView& view, Tile& end) const {
    const auto length = [](float x, float y) { return std::sqrt(x * x + y * y); };
    float magnitude = 0;
    if (const host::Node* transform = ParentNode()) {
        const glm::vec3 position = transform->LocalPosition();
        magnitude = length(position.x, position.y);
    }
    // Starts from the view's own offset and takes the largest among the views on the tiles below.
    // With 1 for itself and 1.5 below, the view starts 1.5 above its centre and so does not start
    // lower than the piece it follows.
    for (Tile* below : end.DropDirectionTiles()) {
        ITileView* tileView = below ? view.GetITileView(*below) : nullptr;
        if (!tileView) continue;
        for (IEntityView* other : tileView->EntityViews()) {
            const Vector2 position = other->LocalPosition();
            magnitude = std::max(magnitude, length(position.x, position.y));
        }
    }
    return magnitude;
}

void InstantEntityMoveStrategy::BeforeGameUpdate(IGameController& controller, IPlayGameView& view,
                                                 ITileView& tileView) {
    SpeedEntityMoveStrategy::BeforeGameUpdate(controller, view, tileView);
    // Marks the tile in each frame the view is still on its way. In the frame of arrival the state
    // is FINISHED and the mark is left out.
    if (IsMoving()) {
        if (Tile* tile = tileView.GetTile()) tile->SetChecked(true);
    }
}

void InstantEntityMoveStrategy::AfterGameUpdate(IGameController& controller, IPlayGameView& view,
                                                ITileView& tileView) {
    // Tested before the base step, which turns FINISHED into READY. If a new move has already
    // begun, the entity stays flagged as moving.
    if (GetMovingState() == MovingState::FINISHED) SetEntityMoving(false);
    SpeedEntityMoveStrategy::AfterGameUpdate(controller, view, tileView);
}

void InstantEntityMoveStrategy::OnDestroy() {
    // A view stopped in mid-fall no longer shows its entity moving; left set, the entity would
    // never match again.
    if (flaggedMoving_) SetEntityMoving(false);
    SpeedEntityMoveStrategy::OnDestroy();
}

void InstantEntityMoveStrategy::SetEntityMoving(bool moving) {
    // The flag is kept here as well, so OnDestroy knows whether this strategy has a moving mark to
    // take back from the entity.
    flaggedMoving_ = moving;
    if (EntityView* parent = Parent(); parent && parent->GetEntity()) parent->GetEntity()->SetMoving(moving);
}

// ---- WaitEntityMoveStrategy

void WaitEntityMoveStrategy::OnDestroy() {
    SpeedEntityMoveStrategy::OnDestroy();
    // Releases a caller still awaiting a move that will not arrive any more.
    CompleteMyTask();
}

void WaitEntityMoveStrategy::BeforeGameUpdate(IGameController& controller, IPlayGameView& view,
                                              ITileView& tileView) {
    SpeedEntityMoveStrategy::BeforeGameUpdate(controller, view, tileView);
    // The awaiting caller is released in the frame of arrival, before the after-step has snapped
    // the view to the centre.
    if (GetMovingState() == MovingState::FINISHED) CompleteMyTask();
}

host::Task<> WaitEntityMoveStrategy::Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                                          DrawMode drawMode) {
    // An earlier move that is replaced counts as done for its caller; otherwise that caller's task
    // would be lost when CreateMyTask makes a new source.
    CompleteMyTask();
    if (!EntityMoveUtility::IsMovingVisible(view, &start, &end, drawMode)) {
        // Nobody sees it: it is there at once, and the after-step resets the state.
        DestroyPortalInView();
        SetMovingState(MovingState::FINISHED);
        if (host::Node* transform = ParentNode()) {
            transform->SetLocalPosition(glm::vec3(0));
            transform->SetLocalScale(glm::vec3(1));
        }
        return host::Task<>::Done();
    }
    // The base task is already complete when it returns, so it is dropped and the caller gets one
    // that ends on arrival.
    static_cast<void>(SpeedEntityMoveStrategy::Move(view, start, end, reason, drawMode));
    return CreateMyTask();
}

host::Task<> WaitEntityMoveStrategy::MoveWithDirection(Vector2 direction, MovingReason reason) {
    CompleteMyTask();
    static_cast<void>(SpeedEntityMoveStrategy::MoveWithDirection(direction, reason));
    return CreateMyTask();
}

host::Task<> WaitEntityMoveStrategy::Conveyor(IPlayGameView& view, Tile& start, Tile& end) {
    CompleteMyTask();
    static_cast<void>(SpeedEntityMoveStrategy::Conveyor(view, start, end));
    return CreateMyTask();
}

host::Task<> WaitEntityMoveStrategy::CreateMyTask() {
    waitMoveTask.emplace();
    return waitMoveTask->GetTask();
}

void WaitEntityMoveStrategy::CompleteMyTask() {
    if (!waitMoveTask) return;
    host::CompletionSource<> source = std::move(*waitMoveTask);
    // The member is emptied before the result is set. A resumed caller may start the next move at
    // once, and its new source must not be cleared by this call.
    waitMoveTask.reset();
    source.TrySetResult();
}

// ---- TeleportEntityMoveStrategy

void TeleportEntityMoveStrategy::OnDestroy() {
    BaseEntityMoveStrategy::OnDestroy();
    teleportedTile.Reset();
}

void TeleportEntityMoveStrategy::Place() {
    // Undoes any offset, scale and direction at once. No moving state is set, so a teleport is not
    // reported as motion.
    SetOutDirection({0, 0});
    if (host::Node* transform = ParentNode()) {
        transform->SetLocalPosition(glm::vec3(0));
        transform->SetLocalScale(glm::vec3(1));
    }
    SetMovingReason(MovingReason::NONE);
}

host::Task<> TeleportEntityMoveStrategy::Move(IPlayGameView&, Tile&, Tile& end, MovingReason, DrawMode) {
    Place();
    // Kept until the next before-step, which marks the tile as checked and lets it go. A second
    // teleport before then replaces the first tile.
    teleportedTile = host::Lease<Tile>(&end);
    return host::Task<>::Done();
}

host::Task<> TeleportEntityMoveStrategy::MoveWithDirection(Vector2, MovingReason) {
    // No target tile is known here, so the view is centred and no tile is noted for checking.
    Place();
    return host::Task<>::Done();
}

host::Task<> TeleportEntityMoveStrategy::Conveyor(IPlayGameView&, Tile&, Tile& end) {
    Place();
    teleportedTile = host::Lease<Tile>(&end);
    return host::Task<>::Done();
}

void TeleportEntityMoveStrategy::BeforeGameUpdate(IGameController&, IPlayGameView&, ITileView&) {
    // One frame's notice to the play loop.
    if (Tile* tile = teleportedTile.Get()) tile->SetChecked(true);
    teleportedTile.Reset();
}

}  // namespace kestrova::view

/*
 * Lets collectors of one colour work as a queue: a destroyed entity of that colour lowers the
 * durability of the collector at the head, and at 0 that collector is destroyed. OnDestroyEntity
 * decides whether the entity counts and starts DecreaseDurability, which lowers the count, waits
 * for the view to show the collect and then removes a finished collector. The queue is not stored
 * but worked out from the board each time, so a changed order, durability or colour takes effect
 * at the next check. Much of the rest serves the editor: scroll keys, drag placement and rotation.
 */
#include "kestrova/entities/rect/colour_collectors.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "host/core/scheduler.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"

namespace kestrova {

template <class T>
const ColourCollector<T>* ColourCollector<T>::SameKindOn(const Tile* tile) const {
    // Only an entity of this index can be of this kind: the cast is asked of those alone.
    const Entity* entity = tile ? tile->GetEntity(this->GetLayer()) : nullptr;
    if (!entity || entity->Index() != this->Index()) return nullptr;
    return dynamic_cast<const ColourCollector*>(entity);
}

// With orders 2, 1 and 1 in board order, the second collector is the head. Once its durability is
// 0 it is skipped and the third takes over.
template <class T>
bool ColourCollector<T>::IsNextPiece(IGameController& controller) const {
    if (Durability() <= 0) return false;
    const ColorIndex color = GetColor();
    const ColourCollector* head = nullptr;
    for (const auto& tile : controller.Tiles()) {
        const auto* other = SameKindOn(tile.Get());
        // A collector over several tiles is considered at its root alone, which fixes its place in
        // board order.
        if (!other || !other->IsRootTile(*tile)) continue;
        if (other->Durability() <= 0 || other->GetColor() != color) continue;
        // Lowest order first; equal orders in board order.
        if (!head || other->Order() < head->Order()) head = other;
    }
    return head == this;
}

// Keeps one destroyed entity from being counted twice: when the head takes it and drops to 0, the
// next collector becomes head and may be told of the same entity. Collectors at 0 are included in
// the search, since such a one can be holding the record.
template <class T>
bool ColourCollector<T>::CountedByQueue(IGameController& controller, const Entity& destroyedEntity) const {
    for (const auto& tile : controller.Tiles()) {
        const auto* other = SameKindOn(tile.Get());
        if (other && other->GetColor() == GetColor() && other->lastCounted == &destroyedEntity) return true;
    }
    return false;
}

// Answers false on every path, also when the entity was counted, so the result does not tell
// whether it was.
template <class T>
bool ColourCollector<T>::OnDestroyEntity(IPlayGameController& controller, Tile& parentTile,
                                         Tile& destroyedEntityTile, Entity& destroyedEntity) {
    const ColorIndex color = GetColor();
    if (color == ColorIndex::NONE || destroyedEntity.GetColor() != color) return false;
    if (!this->IsRootTile(parentTile)) return false;
    const auto& playing = controller.PlayingTiles();
    const bool isPlaying = std::any_of(playing.begin(), playing.end(), [&](const host::Ref<Tile>& tile) {
        return tile.Get() == &parentTile;
    });
    if (!isPlaying || !IsNextPiece(controller) || CountedByQueue(controller, destroyedEntity)) return false;
    // Recorded before the decrease starts, so the queue already knows the entity when this
    // collector gives up the head.
    lastCounted = host::RefOf(&destroyedEntity);
    // The references are passed as parameters of the task and so live in the coroutine, which can
    // outlast this call.
    StartOnBoard(controller, DecreaseDurability(controller, host::RefOf(&destroyedEntityTile),
                                                host::RefOf(&destroyedEntity)));
    return false;
}

template <class T>
host::Task<> ColourCollector<T>::DecreaseDurability(IPlayGameController& controller,
                                                    host::Ref<Tile> destroyedEntityTile,
                                                    host::Ref<Entity> destroyedEntity) {
    // Lowered before the first wait, so later destroyed entities meet the new count even while the
    // view is still showing this one.
    SetDurability(Durability() - 1);
    // At 0 the collector has left its queue: the next one counts from the next destroyed entity.
    const bool finished = Durability() == 0;
    const host::Ref<Tile> root = host::RefOf(controller.GetTile(this->X(), this->Y()));
    if (auto* view = controller.View(); view && root) {
        // Numbers the collects of one frame from 0: three in the same frame get 0, 1 and 2, and
        // the first of a later frame starts at 0 again.
        if (lastCollectFrame < controller.FrameCount()) {
            lastCollectFrame = controller.FrameCount();
            collectOrder = 0;
        }
        ++collectingOperationCount;
        const bool holdRoot = finished && LocksRootWhileCollecting();
        if (holdRoot) root->Lock();
        // The destructor gives back the lock and the count however this block is left, also
        // through an exception from the view. A count left over would keep the wait for 0 further
        // down from ending.
        struct Release {
            ColourCollector* self;
            Tile* root;
            ~Release() {
                if (root) root->Unlock();
                --self->collectingOperationCount;
            }
        } release{this, holdRoot ? root.Get() : nullptr};
        const int order = collectOrder++;
        co_await view->OnCollectEntity(*destroyedEntityTile, *destroyedEntity, *root, *this, Durability(),
                                       order);
    }
    if (RedrawsAfterCollecting() && root) controller.OnChangeEntity(*root, *this);
    // A collect that did not bring the durability to 0 ends here; the run that did goes on to
    // remove the collector.
    if (!finished || !root) co_return;
    try {
        // This run's own count has been given back by now. If the first of two collects is still
        // showing when the second reaches 0, the second waits here until the first is done.
        co_await host::WaitUntil([this] { return collectingOperationCount == 0; },
                                 controller.CancellationToken());
    } catch (const host::Cancelled&) {
        // A torn-down level still removes the finished collector.
    }
    play_tile::DestroyEntityWithAbility(*root, controller, *this, HitType::ABILITY);
}

template <class T>
void ColourCollector<T>::ScrollClamped(IEditGameController& controller, Tile& tile, int scrollAmount,
                                       bool order) {
    // The 64-bit sum keeps a large scroll from overflowing before the clamp. Order may go down to
    // 0 but durability stops at 1, so durability 2 scrolled by -5 becomes 1.
    const std::int64_t now = order ? Order() : Durability();
    const std::int64_t low = order ? 0 : 1;
    const std::int64_t next =
        std::clamp<std::int64_t>(now + scrollAmount, low, std::numeric_limits<std::int32_t>::max());
    if (order)
        SetOrder(static_cast<std::int32_t>(next));
    else
        SetDurability(static_cast<std::int32_t>(next));
    controller.OnChangeEntity(tile, *this);
}

// The member templates are defined in this source file, so each parameter type used elsewhere
// needs its instantiation here or the link fails.
template class ColourCollector<CollectColorLockParameter>;
template class ColourCollector<DirectionClearParameter>;

CollectColorLock::CollectColorLock(std::int32_t durability, ColorIndex color)
    : ColourCollector(EntityIndex::COLLECT_COLOR_LOCK) {
    rules_.preventMove = true;
    rules_.preventSingleTouch = true;
    rules_.preventShuffle = true;
    rules_.preventPropagate = true;
    rules_.preventClimberChange = true;
    layer_ = Layer::LOCK;
    // One tile at first; in the editor DragFinished replaces this with the dragged rectangle.
    MakeRect(1, 1);
    Required().durability = durability;
    Required().color = color;
}

bool CollectColorLock::OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                                char keyCode) {
    if (keyCode != 'W' && keyCode != 'X') return false;
    // W changes the place in the queue, X the number of entities still to collect.
    ScrollClamped(controller, tile, scrollAmount, keyCode == 'W');
    return true;
}

// Covers the bounding box of the dragged tiles: (2,3) and (4,5) give root (2,3), width 3 and
// height 3, including tiles in between that were not dragged over. An empty drag changes nothing.
void CollectColorLock::DragFinished(IEditGameController& controller, const TileList& tiles) {
    if (tiles.empty()) return;
    int minX = tiles.front()->X(), maxX = minX, minY = tiles.front()->Y(), maxY = minY;
    for (const auto& tile : tiles) {
        minX = std::min(minX, tile->X());
        maxX = std::max(maxX, tile->X());
        minY = std::min(minY, tile->Y());
        maxY = std::max(maxY, tile->Y());
    }
    SetX(minX);
    SetY(minY);
    SetWidth(maxX - minX + 1);
    SetHeight(maxY - minY + 1);
    PlaceInEditor(controller, controller.GetTile(minX, minY));
}

DirectionClearBlockerPiece::DirectionClearBlockerPiece(std::int32_t durability, ColorIndex color,
                                                       Direction direction, std::int32_t width,
                                                       std::int32_t height)
    : ColourCollector(EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE) {
    layer_ = Layer::PIECE;
    MakeRect(width, height);
    auto& record = Required();
    record.durability = durability;
    record.color = color;
    record.direction = direction;
}

void DirectionClearBlockerPiece::InitializeAfterCreateEntityInGame(IPlayGameController&, Tile& tile) {
    // Taken at the root alone, from the durability the piece enters play with, so later hits do
    // not lower it.
    if (IsRootTile(tile)) maxDurability = Durability();
}

void DirectionClearBlockerPiece::OnBeforeDestroy(IPlayGameController&) {
    // Built just before destruction, so it follows the direction the piece has then.
    ability = released::DirectionClear(GetDirection());
}

bool DirectionClearBlockerPiece::OnWheelScrollCombination(IEditGameController& controller, Tile& tile,
                                                          int scrollAmount, char keyCode) {
    if (keyCode == 'O' || keyCode == 'D') {
        ScrollClamped(controller, tile, scrollAmount, keyCode == 'O');
        return true;
    }
    if (keyCode == 'R') {
        // The key counts as handled even if no turn fits, but the change is announced just for a
        // real rotation. A scroll of 0 or less turns counterclockwise.
        if (TryRotate(controller, scrollAmount > 0)) controller.OnChangeEntity(tile, *this);
        return true;
    }
    return false;
}

// Turns the piece about one of its corner cells and takes the first of one, two or three quarter
// turns whose target cells are all free. The cells are tested before anything is changed, so a
// false result leaves piece and board as they were.
bool DirectionClearBlockerPiece::TryRotate(IEditGameController& controller, bool isClockwise) {
    const Direction direction = GetDirection();
    const int x0 = X(), y0 = Y(), width = Width(), height = Height();
    int px = 0, py = 0;
    // The pivot corner depends on the direction, so that it remains the same cell after a turn.
    // Facing UP at (2,3), 2 wide and 1 high, the pivot is (2,3); a clockwise turn gives root
    // (2,2), 1 wide and 2 high, whose pivot for RIGHT is again (2,3).
    switch (direction) {
        case Direction::DOWN:
            px = x0 + width - 1, py = y0 + height - 1;
            break;
        case Direction::LEFT:
            px = x0 + width - 1, py = y0;
            break;
        case Direction::UP:
            px = x0, py = y0;
            break;
        case Direction::RIGHT:
            px = x0, py = y0 + height - 1;
            break;
        default:
            throw std::out_of_range(fmt::format("Direction: Direction={}", ToInt(direction)));
    }
    struct Cell {
        int x, y;
    };
    Direction candidate = direction;
    for (int turns = 1; turns <= 3; ++turns) {
        candidate = isClockwise ? NextClockwise(candidate) : NextCounterclockwise(candidate);
        std::vector<Cell> mapped;
        bool fits = true;
        for (int x = x0; x < x0 + width && fits; ++x) {
            for (int y = y0; y < y0 + height && fits; ++y) {
                const int dx = x - px, dy = y - py;
                const int quarter = isClockwise ? turns : 4 - turns;  // counterclockwise k is clockwise 4 - k
                Cell cell{};
                // With the pivot at (2,3), the cell (3,3) has dx 1 and dy 0, so one quarter turn
                // puts it at (2,2).
                if (quarter == 1) cell = {px + dy, py - dx};
                if (quarter == 2) cell = {px - dx, py - dy};
                if (quarter == 3) cell = {px - dy, py + dx};
                Tile* target = controller.GetTile(cell.x, cell.y);
                const Entity* there = target ? target->GetEntity(GetLayer()) : nullptr;
                // Cells the piece itself holds do not block it, because it leaves them before it
                // is placed again.
                if (!target || !target->IsVisible() || target->HasCreator() || (there && there != this))
                    fits = false;
                mapped.push_back(cell);
            }
        }
        // An early stop leaves the mapped cells incomplete, so they are dropped and the next turn
        // starts with a new list.
        if (!fits) continue;
        // The root is the smallest x and y of the turned cells, since a turn can carry cells to
        // the left of the pivot or below it in y.
        int rootX = mapped.front().x, rootY = mapped.front().y;
        for (const Cell& cell : mapped)
            rootX = std::min(rootX, cell.x), rootY = std::min(rootY, cell.y);
        int newWidth = 1, newHeight = 1;
        for (const Cell& cell : mapped) {
            newWidth = std::max(newWidth, 1 + std::abs(cell.x - rootX));
            newHeight = std::max(newHeight, 1 + std::abs(cell.y - rootY));
        }
        // Holds the piece while its old tiles let go of it, and is then handed to the new root.
        const host::Ref<Entity> keep = host::RefOf(static_cast<Entity*>(this));
        for (const auto& old : controller.GetRectAreaTiles(x0, y0, width, height)) {
            if (!old) continue;
            old->DestroyEntityForce(GetLayer(), false, false);
            if (auto* view = controller.View()) (void)view->OnDestroyEntity(*old, *this, true);
        }
        // Written after the old tiles are cleared, so the view hears of the removal while the
        // piece still has its old rectangle.
        SetX(rootX);
        SetY(rootY);
        SetWidth(newWidth);
        SetHeight(newHeight);
        Required().direction = candidate;
        if (Tile* root = controller.GetTile(rootX, rootY)) root->SetEntity(keep);
        return true;
    }
    return false;
}

}  // namespace kestrova

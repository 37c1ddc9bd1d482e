/*
 * Implements editing for portals, roads and belts, the laying and removal of four-tile belt rings,
 * and the hit on the reverse-gravity fill piece. For drawn paths, Apply first puts an entity on a
 * tile, and DragFinished later passes the ordered tile list to a static method that works out
 * types and directions from neighbours in that list. Tiles without a matching entity are skipped
 * there, so Apply has to come first. Wheel edits write to the entity's parameter record and then
 * report it through OnChangeEntity.
 */
#include "kestrova/entities/floor/paths.h"

#include <fmt/format.h>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// Directions wrap modulo 8; a quarter turn is 2.
Direction TurnedBy(Direction direction, int steps) {
    // The second modulo is needed because % keeps the sign in C++: direction 1 turned by -2 gives
    // -1, then 7 after adding 8, while direction 6 turned by 4 gives 10 and ends at 2.
    const int value = ((ToInt(direction) + steps) % 8 + 8) % 8;
    return static_cast<Direction>(value);
}
Direction Reversed(Direction direction) {
    return TurnedBy(direction, 4);
}
Direction Towards(const Tile& from, const Tile& to) {
    return from.GetDirection(to);
}

}  // namespace

Portal::Portal(EntityIndex index, Direction direction, std::int32_t targetIndex) : PathFloor(index) {
    layer_ = Layer::PORTAL;
    auto& record = MakeParameter();
    record.direction = direction;
    record.targetIndex = targetIndex;
}

void Portal::SetTargetIndex(IGameController& controller, Tile& tile, int scrollAmount) {
    // The scroll amount is added to the index and the sum stops at 0: index 1 scrolled by -3 gives
    // -2, which is stored as 0.
    const std::int32_t next = TargetIndex() + scrollAmount;
    SetTargetIndexValue(next < 0 ? 0 : next);
    controller.OnChangeEntity(tile, *this);
}

bool Portal::OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                      char keyCode) {
    if (keyCode == 'Q') {
        // One wheel step is two eighths: direction 6 with scroll 1 becomes 8, which wraps to 0. A
        // negative scroll turns the other way.
        Required().direction = TurnedBy(GetDirection(), 2 * scrollAmount);
        controller.OnChangeEntity(tile, *this);
        return true;
    }
    if (keyCode == 'P') {
        SetTargetIndex(controller, tile, scrollAmount);
        return true;
    }
    // False tells the caller that the key was not used here, and nothing was changed or reported.
    return false;
}

bool ReverseGravityPortal::OnWheelScrollCombination(IEditGameController& controller, Tile& tile,
                                                    int scrollAmount, char keyCode) {
    // Portal's own handler is not called, so Q and P have no effect on this pair and the direction
    // stays as constructed.
    if (keyCode != 'V') return false;
    SetTargetIndex(controller, tile, scrollAmount);
    return true;
}

Road::Road(EntityIndex index, Direction input, Direction output) : PathFloor(index) {
    layer_ = Layer::ROAD;
    auto& record = MakeParameter();
    // NONE marks a road that is not linked yet. MakeRoad relies on it to tell a freshly painted
    // road from one that already belongs to a path.
    record.type = PathType::NONE;
    record.input = input;
    record.output = output;
}

std::string Road::ToString() const {
    return fmt::format("[Road({}, {}, {})]", ToInt(Type()), ToInt(Input()), ToInt(Output()));
}

void Road::Apply(IEditGameController&, Tile* tile) {
    if (!tile) return;
    // A road already on the tile is kept with its type and links, so a new drag can cross or
    // extend it. Replacing it with a clone would lose the links MakeRoad wants to preserve.
    if (!tile->HasLayer(Layer::ROAD)) tile->SetEntity(Clone());
    tile->ValidatePiece(Layer::NONE);
}

void Road::DragFinished(IEditGameController& controller, const TileList& tiles) {
    if (tiles.size() > 1) MakeRoad(controller, tiles);
}

// Links the roads along the dragged tiles in list order. At least two tiles are required, because
// an unlinked first road reads tiles[1]; DragFinished checks this. On a fresh three-tile drag to
// the right, the first becomes BEGIN with output RIGHT, the second MIDDLE with input LEFT and
// output RIGHT, and the third END with input LEFT.
void Road::MakeRoad(IGameController& controller, const TileList& tiles) {
    const std::size_t n = tiles.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tile& tile = *tiles[i];
        auto* road = dynamic_cast<Road*>(tile.GetEntity(Layer::ROAD));
        if (!road) continue;
        const bool last = i + 1 == n;
        if (road->Type() != PathType::NONE) {
            // Already part of a road: only its links to the dragged neighbours change.
            if (i == 0) {
                if (n > 1) road->SetOutput(Towards(tile, *tiles[1]));
            } else {
                road->SetInput(Towards(tile, *tiles[i - 1]));
                // When the drag stops on an existing road, that road keeps its old output, so the
                // new stretch leads into the path that was already there. Its type is left alone
                // too.
                if (!last) road->SetOutput(Towards(tile, *tiles[i + 1]));
            }
        } else if (i == 0) {
            road->SetType(PathType::BEGIN);
            road->SetOutput(Towards(tile, *tiles[1]));
            // The open side has no neighbour in the drag, so it is set opposite the linked side
            // and the road runs straight through.
            road->SetInput(Reversed(road->Output()));
        } else if (last) {
            road->SetType(PathType::END);
            road->SetInput(Towards(tile, *tiles[i - 1]));
            road->SetOutput(Reversed(road->Input()));
        } else {
            road->SetType(PathType::MIDDLE);
            road->SetInput(Towards(tile, *tiles[i - 1]));
            road->SetOutput(Towards(tile, *tiles[i + 1]));
        }
        controller.OnChangeEntity(tile, *road);
    }
}

NormalConveyor::NormalConveyor(PathType type, Direction input, Direction output, std::int32_t targetIndex)
    : Conveyor(EntityIndex::NORMAL_CONVEYOR) {
    auto& record = MakeParameter();
    record.type = type;
    record.input = input;
    record.output = output;
    record.targetIndex = targetIndex;
}

// Builds the copy from the four stored values, so it gets a parameter record of its own and later
// edits to one belt do not reach the other.
host::Ref<Entity> NormalConveyor::Clone() const {
    return host::MakeRef<NormalConveyor>(Type(), Input(), Output(), TargetIndex());
}

std::string NormalConveyor::ToString() const {
    return fmt::format("(Conveyor: {}, in:{}, out:{})", ToInt(Type()), ToInt(Input()), ToInt(Output()));
}

void NormalConveyor::SetTargetIndex(IGameController& controller, Tile& tile, std::int32_t scrollAmount) {
    // Clamped at 0 as for portals, so scrolling down cannot produce a negative index.
    const std::int32_t next = TargetIndex() + scrollAmount;
    Required().targetIndex = next < 0 ? 0 : next;
    controller.OnChangeEntity(tile, *this);
}

// Joins the end of one belt to the start of another into one continuous belt.
class ConveyorJoin {
  public:
    static bool Join(IGameController& controller, Tile* headTile, NormalConveyor* head, Tile* tailTile,
                     NormalConveyor* tail) {
        if (!headTile || !head || !tailTile || !tail) return false;
        if (tailTile == controller.GetConveyorTile(*headTile, true)) return false;
        // The two belts must face each other across the shared edge: a head with input 6 accepts
        // only a tail with output 2. On success both meeting ends turn into MIDDLE, and reporting
        // the changes is left to the caller.
        if (Reversed(head->Input()) != tail->Output()) return false;
        head->SetType(PathType::MIDDLE);
        tail->SetType(PathType::MIDDLE);
        return true;
    }
};

// Turns the open end of a belt: the input of a BEGIN or the output of an END. If the end now faces
// a fitting belt on the next tile, the two are joined. Other types keep their directions but are
// still reported as changed.
void NormalConveyor::RotateConveyorDirection(IGameController& controller, Tile& tile,
                                             std::int32_t scrollAmount) {
    auto* conveyor = dynamic_cast<NormalConveyor*>(tile.GetEntity(Layer::CONVEYOR));
    if (!conveyor) return;
    // Scroll 1 gives 10, which TurnedBy reduces to a turn of 2; scroll -1 gives 6, a quarter turn
    // the other way.
    const int steps = 2 * scrollAmount + 8;
    if (conveyor->Type() == PathType::BEGIN) {
        Direction input = conveyor->Input();
        // Input and output must not share a side, so a turn that lands on the output is repeated:
        // input 0 with output 2 and scroll 1 goes to 2, then on to 4. The steps % 8 test ends the
        // loop for full turns, where the direction would never change.
        do
            input = TurnedBy(input, steps);
        while (input == conveyor->Output() && steps % 8 != 0);
        conveyor->SetInput(input);
        // Looked up with the new input, which must already be stored, since Join compares the
        // stored directions.
        Tile* neighbour = controller.GetTile(&tile, input);
        auto* other =
            neighbour ? dynamic_cast<NormalConveyor*>(neighbour->GetEntity(Layer::CONVEYOR)) : nullptr;
        if (ConveyorJoin::Join(controller, &tile, conveyor, neighbour, other))
            controller.OnChangeEntity(*neighbour, *other);
    } else if (conveyor->Type() == PathType::END) {
        Direction output = conveyor->Output();
        do
            output = TurnedBy(output, steps);
        while (output == conveyor->Input() && steps % 8 != 0);
        conveyor->SetOutput(output);
        Tile* neighbour = controller.GetTile(&tile, output);
        auto* other =
            neighbour ? dynamic_cast<NormalConveyor*>(neighbour->GetEntity(Layer::CONVEYOR)) : nullptr;
        // The roles are swapped here: the neighbour is the head and the turned belt is the tail.
        if (ConveyorJoin::Join(controller, neighbour, other, &tile, conveyor))
            controller.OnChangeEntity(*neighbour, *other);
    }
    controller.OnChangeEntity(tile, *conveyor);
}

void NormalConveyor::Apply(IEditGameController&, Tile* tile) {
    // Unlike a road, a belt is laid afresh on each pass, and the clone's directions stand until
    // the drag is finished.
    if (tile) tile->SetEntity(Clone());
}

void NormalConveyor::UndoApply(IEditGameController&, Tile* tile) {
    if (!tile || !tile->HasLayer(Layer::CONVEYOR)) return;
    tile->DestroyEntityForce(Layer::CONVEYOR, false, false);
    tile->ValidatePiece(Layer::CONVEYOR);
}

void NormalConveyor::DragFinished(IEditGameController& controller, const TileList& tiles) {
    if (tiles.size() > 1) SetConveyorDirection(controller, tiles);
}

// Derives every belt piece from its place in the list and, unlike MakeRoad, overwrites the type
// and links of belts that were already there.
void NormalConveyor::SetConveyorDirection(IGameController& controller, const TileList& tiles) {
    const std::size_t n = tiles.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tile& tile = *tiles[i];
        auto* conveyor = dynamic_cast<NormalConveyor*>(tile.GetEntity(Layer::CONVEYOR));
        if (!conveyor) continue;
        if (i == 0) {
            conveyor->SetType(PathType::BEGIN);
            // With a single tile there is no neighbour to face, so the current output is kept and
            // only the input is set opposite to it.
            conveyor->SetOutput(n > 1 ? Towards(tile, *tiles[1]) : conveyor->Output());
            conveyor->SetInput(Reversed(conveyor->Output()));
        } else if (i + 1 == n) {
            conveyor->SetType(PathType::END);
            conveyor->SetInput(Towards(tile, *tiles[i - 1]));
            conveyor->SetOutput(Reversed(conveyor->Input()));
        } else {
            conveyor->SetType(PathType::MIDDLE);
            conveyor->SetInput(Towards(tile, *tiles[i - 1]));
            conveyor->SetOutput(Towards(tile, *tiles[i + 1]));
        }
        controller.OnChangeEntity(tile, *conveyor);
    }
}

// Coordinates without a tile are skipped silently.
void SetRingTile(IGameController& controller, int x, int y, const host::Ref<Entity>& entity) {
    if (Tile* tile = controller.GetTile(x, y)) tile->SetEntity(entity);
}

void RemoveConveyorRing(IEditGameController& controller, Tile* tile, Layer layer) {
    // A ring has four tiles; the bound keeps a malformed belt from walking for ever.
    for (int step = 0; tile && step < 4 && tile->HasLayer(layer); ++step) {
        // The output has to be read before the belt is destroyed, because it is the only link to
        // the next tile of the ring.
        const Direction output = tile->Conveyor() ? tile->Conveyor()->Output() : Direction::NONE;
        tile->DestroyEntityForce(layer, false, false);
        tile->ValidatePiece(layer);
        tile = IsBoardDirection(output) ? controller.GetTile(tile, output) : nullptr;
    }
}

template <bool kClockwise>
void RingConveyor<kClockwise>::SetSpinnerConveyor(IGameController& controller, Tile& tile) {
    const int x = tile.X(), y = tile.Y();
    // The given tile is the corner with the lowest x and y, so the ring needs one more column and
    // row. On a board 9 wide, x = 7 fits and x = 8 is refused before anything is laid.
    if (x + 1 >= controller.Width() || y + 1 >= controller.Height()) return;
    auto lay = [&](int tx, int ty, PathType type, Direction input, Direction output) {
        SetRingTile(controller, tx, ty, host::MakeRef<RingConveyor>(type, input, output));
    };
    using D = Direction;
    // Each piece's output leads to the next tile, and the END leads back to the BEGIN; UP means a
    // larger y. For x = 2, y = 3 the clockwise belt runs (3,4), (3,3), (2,3), (2,4) and the other
    // one (3,4), (2,4), (2,3), (3,3).
    if constexpr (kClockwise) {
        lay(x + 1, y + 1, PathType::BEGIN, D::LEFT, D::DOWN);
        lay(x + 1, y, PathType::MIDDLE, D::UP, D::LEFT);
        lay(x, y, PathType::MIDDLE, D::RIGHT, D::UP);
        lay(x, y + 1, PathType::END, D::DOWN, D::RIGHT);
    } else {
        lay(x + 1, y + 1, PathType::BEGIN, D::DOWN, D::LEFT);
        lay(x, y + 1, PathType::MIDDLE, D::RIGHT, D::DOWN);
        lay(x, y, PathType::MIDDLE, D::UP, D::RIGHT);
        lay(x + 1, y, PathType::END, D::LEFT, D::UP);
    }
}
// The member template is defined in this source file, so both variants must be instantiated here
// for other sources to link against them.
template class RingConveyor<true>;
template class RingConveyor<false>;

HitResult ReverseGravityFillPiece::Hit(IPlayGameController&, Tile&, HitType, Ability*) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    // Stored in the piece's own ability member; the ability parameter is unnamed and plays no
    // part. A busy piece has already returned, so it is not given a second one.
    ability = released::FillReverseGravity();
    return {true, true, false};
}

}  // namespace kestrova

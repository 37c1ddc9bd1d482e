// The tile's place on the board: neighbours, drop and rise directions, feeding tiles, readiness.

#include <algorithm>
#include <cassert>

#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

bool TileLinksHold(const TileLinks& tiles, const Tile* tile) {
    return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

// Tests and records in one call, so a walk cannot ask about a tile without also marking it as
// seen.
bool SeenOnWalk(std::vector<const Tile*>& visited, const Tile* tile) {
    if (std::find(visited.begin(), visited.end(), tile) != visited.end()) return true;
    visited.push_back(tile);
    return false;
}

}  // namespace

// Without a controller every neighbour becomes null and no tile is adjacent. The adjacent tiles
// are packed in the order up, down, left, right, with no gaps for missing ones.
void Tile::CalculateAroundTiles() {
    NoteLayoutChange();
    auto at = [&](Direction direction) {
        return controller_ ? controller_->GetTile(x_, y_, direction) : nullptr;
    };
    for (std::size_t i = 0; i < neighbours_.size(); ++i)
        neighbours_[i] = at(static_cast<Direction>(i));
    adjacentCount_ = 0;
    for (Direction direction : {Direction::UP, Direction::DOWN, Direction::LEFT, Direction::RIGHT})
        if (Tile* tile = Neighbour(direction)) adjacent_[adjacentCount_++] = tile;
}

TileLinks Tile::DiagonalAdjacentTiles() const {
    TileLinks tiles;
    for (Direction direction :
         {Direction::DOWN_LEFT, Direction::DOWN_RIGHT, Direction::UP_LEFT, Direction::UP_RIGHT})
        if (Tile* tile = Neighbour(direction)) tiles.push_back(tile);
    return tiles;
}

std::vector<std::pair<Tile*, Tile*>> Tile::AdjacentTilesWithThis() {
    std::vector<std::pair<Tile*, Tile*>> pairs;
    for (Tile* tile : AdjacentTiles())
        pairs.emplace_back(this, tile);
    return pairs;
}

// Works at any distance along a row or column, and a smaller y is down: from (2, 3) to (2, 0) is
// DOWN. A tile off both lines, or at the same place, gives NONE.
Direction Tile::GetDirection(const Tile& adjacentTile) const {
    if (adjacentTile.y_ == y_) {
        if (adjacentTile.x_ > x_) return Direction::RIGHT;
        if (adjacentTile.x_ < x_) return Direction::LEFT;
    } else if (adjacentTile.x_ == x_) {
        return adjacentTile.y_ < y_ ? Direction::DOWN : Direction::UP;
    }
    return Direction::NONE;
}

bool Tile::IsAdjacent(const Tile& tile1, const Tile& tile2) {
    return (tile1.x_ == tile2.x_ && std::abs(tile1.y_ - tile2.y_) == 1) ||
           (tile1.y_ == tile2.y_ && std::abs(tile1.x_ - tile2.x_) == 1);
}

// A creator takes precedence: a tile that has one keeps normal gravity even with the panel on it.
bool Tile::IsReverseGravity() const {
    return !HasCreator() && HasEntity(EntityIndex::REVERSE_GRAVITY_PANEL);
}

bool Tile::IsRightBeforeReverseGravity() const {
    if (IsReverseGravity()) return false;
    return std::ranges::any_of(AdjacentTiles(), [](Tile* t) { return t->IsReverseGravity(); });
}

const std::vector<Direction>& Tile::GravityDirections() const {
    if (HasCreator()) return dropDirections_;
    return IsReverseGravity() ? riseDirections_ : dropDirections_;
}

// The mirror of `GravityDirections`: under reverse gravity the two lists trade roles, so both
// methods must choose by the same conditions.
const std::vector<Direction>& Tile::GravityRiseDirections() const {
    if (HasCreator()) return riseDirections_;
    return IsReverseGravity() ? dropDirections_ : riseDirections_;
}

void Tile::AddDropDirection(Direction direction) {
    NoteLayoutChange();
    if (std::find(dropDirections_.begin(), dropDirections_.end(), direction) == dropDirections_.end())
        dropDirections_.push_back(direction);
}

void Tile::RemoveDropDirection(Direction direction) {
    NoteLayoutChange();
    std::erase(dropDirections_, direction);
}

void Tile::CalculateDropDirectionTiles() {
    NoteLayoutChange();
    dropDirectionTiles_.clear();
    if (!controller_) return;
    for (Tile* tile : controller_->GetDropDirectionTiles(*this))
        if (tile->CanDropped()) dropDirectionTiles_.push_back(tile);
}

// Rise directions are derived from the neighbours' drop directions, so those and the neighbour
// links must be set first. A neighbour above that drops DOWN into this tile gives UP here.
// Neighbours that this tile itself drops into are left out, so two tiles that drop into each other
// do not count as each other's source.
void Tile::CalculateRiseDirections() {
    NoteLayoutChange();
    TileLinks excluded;
    for (Direction direction : dropDirections_)
        if (Tile* tile = Neighbour(direction)) excluded.push_back(tile);
    riseDirections_.clear();
    for (Tile* neighbour : AdjacentTiles()) {
        if (TileLinksHold(excluded, neighbour)) continue;
        for (Direction direction : neighbour->dropDirections_)
            if (neighbour->Neighbour(direction) == this) riseDirections_.push_back(Opposite(direction));
    }
}

void Tile::CalculateRiseDirectionTiles() {
    NoteLayoutChange();
    riseDirectionTiles_.clear();
    if (!controller_) return;
    for (Tile* tile : controller_->GetRiseDirectionTiles(*this))
        if (tile->CanDrop()) riseDirectionTiles_.push_back(tile);
}

bool Tile::CanDroppedFromOther(const Tile& fromTile) const {
    if (!fromTile.CanDrop()) return false;
    if (!visible_ && !canPassThroughPiece_) return false;
    if (HasCreator()) return false;
    return !TileLinksHold(OutgoingTiles(), &fromTile);
}

// The same test as `toTile.CanDroppedFromOther(*this)`, asked from the source's side. The two have
// to change together, since one filters the cached gravity links and the other the cached rise
// links.
bool Tile::CanRiseToOther(const Tile& toTile) const {
    if (!CanDrop()) return false;
    if (!toTile.visible_ && !toTile.canPassThroughPiece_) return false;
    if (toTile.HasCreator()) return false;
    return !TileLinksHold(toTile.OutgoingTiles(), this);
}

// Leaves out whether this tile can drop and whether the target is visible or has a creator; only
// the check against a link back remains.
bool Tile::CanRiseToOtherWithoutCheckCanDrop(const Tile& toTile) const {
    return !TileLinksHold(toTile.OutgoingTiles(), this);
}

// A result of `kInlineLinks + 1` says that the list did not fit. The array is then left as it was,
// so its contents mean nothing until the count has been checked.
std::uint8_t Tile::KeepInline(const TileLinks& tiles, std::array<Tile*, kInlineLinks>& inlineTiles) {
    if (tiles.size() > kInlineLinks) return kInlineLinks + 1;
    std::copy(tiles.begin(), tiles.end(), inlineTiles.begin());
    return static_cast<std::uint8_t>(tiles.size());
}

// A portal tile takes its links from `dropDirectionTiles_`, so `CalculateDropDirectionTiles` has
// to run before this does. Other tiles follow their gravity directions in order and keep the
// neighbours that accept a piece from here.
const TileLinks& Tile::CacheGravityDirectionTiles() {
    TileLinks tiles;
    if (HasLayer(Layer::PORTAL)) {
        tiles = dropDirectionTiles_;
    } else {
        for (Direction direction : GravityDirections())
            if (Tile* tile = Neighbour(direction); tile && tile->CanDroppedFromOther(*this))
                tiles.push_back(tile);
    }
    gravityDirectionTilesCache_ = std::move(tiles);
    gravityInlineCount_ = KeepInline(gravityDirectionTilesCache_, gravityInline_);
    return gravityDirectionTilesCache_;
}

const TileLinks& Tile::CacheGravityRiseDirectionTiles() {
    TileLinks tiles;
    if (HasLayer(Layer::PORTAL)) {
        tiles = riseDirectionTiles_;
    } else {
        for (Direction direction : GravityRiseDirections())
            if (Tile* tile = Neighbour(direction); tile && tile->CanRiseToOther(*this)) tiles.push_back(tile);
    }
    gravityRiseDirectionTilesCache_ = std::move(tiles);
    gravityRiseInlineCount_ = KeepInline(gravityRiseDirectionTilesCache_, gravityRiseInline_);
    return gravityRiseDirectionTilesCache_;
}

void Tile::ClearGravityCaches() {
    NoteLayoutChange();
    gravityDirectionTilesCache_ = {};
    gravityRiseDirectionTilesCache_ = {};
    // The counts mark the caches as unknown, because an empty list is also a valid answer: a tile
    // with no links caches one with a count of 0.
    gravityInlineCount_ = gravityRiseInlineCount_ = kUncached;
}

// Candidates are not asked whether they can drop now, so the result can hold tiles that
// `GravityRiseDirectionTiles` would leave out.
TileLinks Tile::GravityRiseDirectionTilesExceptPortal() const {
    TileLinks tiles;
    if (!controller_) return tiles;
    TileLinks candidates = IsReverseGravity() ? controller_->GetDropDirectionTilesExceptPortal(*this)
                                              : controller_->GetRiseDirectionTilesExceptPortal(*this);
    for (Tile* tile : candidates)
        if (tile->CanRiseToOtherWithoutCheckCanDrop(*this)) tiles.push_back(tile);
    return tiles;
}

TileLinks Tile::DropDirectionTilesInARow() const {
    return controller_ ? controller_->GetDropDirectionTilesInARow(*this) : TileLinks{};
}

// Adds two entries for each gravity direction, clockwise then counterclockwise. Missing neighbours
// are not filtered out, so callers must expect null entries.
TileLinks Tile::DropFromSideDirectionTiles() const {
    TileLinks tiles;
    for (Direction direction : GravityDirections()) {
        tiles.push_back(Neighbour(NextClockwise(direction)));
        tiles.push_back(Neighbour(NextCounterclockwise(direction)));
    }
    return tiles;
}

// A single source is returned even if it was used last. With more, the first one other than
// `lastDropFromTile_` is chosen: for sources A and B with A last, B is next. No sources gives
// null.
Tile* Tile::SelectDropFromTile() const {
    const std::span<Tile* const> sources =
        dropFromCount_ <= kInlineSources ? std::span<Tile* const>(dropFromInline_.data(), dropFromCount_)
                                         : std::span<Tile* const>(dropFromSpilled_);
    if (sources.size() == 1) return sources.front();
    for (Tile* tile : sources)
        if (tile != lastDropFromTile_) return tile;
    return nullptr;
}

// Expects `dropFromCount_` as it stood before this tile was added. The first spill copies the
// inline sources over, so that the spilled list holds all of them in order. The count is not
// raised here, and until it passes `kInlineSources` the selection still reads the inline array.
void Tile::SpillDropFromTile(Tile* tile) {
    if (dropFromCount_ == kInlineSources)
        dropFromSpilled_.assign(dropFromInline_.begin(), dropFromInline_.end());
    dropFromSpilled_.push_back(tile);
}

bool Tile::CanDropFromGravityRiseDirection(IGameController& owner) {
    std::vector<const Tile*> visited;
    return CanDropFromGravityRiseDirection(owner, visited);
}

bool Tile::CanDropFromGravityRiseDirection(IGameController& owner, std::vector<const Tile*>& visited) {
    // A tile seen before on this walk brings no piece that was not already counted.
    if (SeenOnWalk(visited, this)) return false;
    // A lock answers yes before the entities are looked at, so a locked tile counts as a source
    // whatever it holds.
    if (locked_ > 0) return true;
    // A filled tile that neither takes a piece nor lets one through ends the search upward and
    // answers for itself. For two empty tiles under an immovable piece with no creator, the lowest
    // asks the middle one, which asks the top one, and no comes back down through both.
    if (!entities_.Empty() && !CanPlacePiece() && !CanPassThrough()) return HasCreator() || CanMove();
    for (Tile* tile : GravityRiseDirectionTiles()) {
        if (HasWall(*tile, *this) || !HasSpace(owner, *tile, *this)) continue;
        if (tile->CanDropFromGravityRiseDirection(owner, visited)) return true;
    }
    return false;
}

// Asked at every step of every walk of a search: in line with the walk.
inline StableTiles::Known StableTiles::Visit(const Tile& tile) {
    // Places run row by row: with a width of 9, the tile at (2, 3) is place 29. `NoteUnstable`
    // must use the same formula.
    const auto place = static_cast<std::uint32_t>(tile.X() + width_ * tile.Y());
    assert(place < seen_.size());
    if (const auto known = static_cast<Known>(seen_[place]); known != kUnknown) return known;
    // Noted before the walk goes on to the tiles below, so that a loop of links ends when it comes
    // back here. `walked_` lists first visits, which lets `Forget` undo one walk alone.
    seen_[place] = kSeen;
    walked_.push_back(place);
    return kUnknown;
}

namespace {

// A walk of its own: it knows only the tiles it has seen.
class FreshStableWalk {
  public:
    FreshStableWalk() { visited_.reserve(16); }  // a walk seldom passes more than a column
    StableTiles::Known Visit(const Tile& tile) {
        return SeenOnWalk(visited_, &tile) ? StableTiles::kSeen : StableTiles::kUnknown;
    }
    // Nothing needs noting: the first unstable tile ends the whole walk, so no tile is asked about
    // again after it.
    void NoteUnstable(const Tile&) {}

  private:
    std::vector<const Tile*> visited_;
};

}  // namespace

bool Tile::IsStable(IGameController& owner) {
    FreshStableWalk walk;
    return StableWalk(owner, walk);
}

// The record carries over between calls, so the tiles' locks, pieces and links must not change
// while it is in use. After a stable walk its tiles stay seen and answer as stable at once.
bool Tile::IsStable(IGameController& owner, StableTiles& known) {
    const std::size_t walked = known.walked_.size();
    // The search's record is the walk's: it knows what the search's walks found before.
    const bool stable = StableWalk(owner, known);
    // In a walk that failed, a tile may have passed only because it met a tile still being walked,
    // which later proved unstable. Such answers are taken back, while the tiles noted unstable
    // keep theirs.
    if (!stable) known.Forget(walked);
    // This walks again without the record, so builds with asserts enabled pay for two walks.
    assert(stable == Tile::IsStable(owner) && "what the search's walks found answers as a walk of its own");
    return stable;
}

template <class Walk>
bool Tile::StableWalk(IGameController& owner, Walk& walk) {
    // Back on a tile of this walk: every tile of the loop is full, so nothing in it can fall.
    if (const StableTiles::Known known = walk.Visit(*this); known != StableTiles::kUnknown)
        return known != StableTiles::kUnstable;
    // Comes before the `CanMove` test, so a locked tile is unstable even when its piece cannot
    // move.
    if (locked_ > 0 || CanPlacePiece()) {
        walk.NoteUnstable(*this);
        return false;
    }
    // A piece that cannot move rests whatever lies below it, so the walk need not go further.
    if (!CanMove()) return true;
    for (Tile* tile : GravityDirectionTiles()) {
        // A wall stands between two tiles either way round; asked from above, a step straight down
        // reads the lower tile's top wall in line.
        if (HasWall(*this, *tile) || !HasSpace(owner, *tile, *this)) continue;
        if (!tile->StableWalk(owner, walk)) {
            // Whatever this walk assumed of the tiles it met again, the one below reaches a tile
            // that lets a piece fall, and so does this one.
            walk.NoteUnstable(*this);
            return false;
        }
    }
    return true;
}

// Takes the width once, so the record fits only tiles whose x and y lie on this board. A size
// below zero is raised to an empty record.
StableTiles::StableTiles(const IGameController& board)
    : width_(board.Width()), seen_(static_cast<std::size_t>(std::max(0, board.Width() * board.Height()))) {
    walked_.reserve(seen_.size());  // a walk sees each place once at most
}

// Replaces the seen state, which is what makes the answer outlast `Forget`.
void StableTiles::NoteUnstable(const Tile& tile) {
    seen_[static_cast<std::size_t>(tile.X() + width_ * tile.Y())] = kUnstable;
}

// If a walk from place 12 passes 21 as stable and then finds 20 unstable, 21 becomes unknown again
// while 12 and 20 stay unstable. Cutting `walked_` back lets 21 be listed anew on a later visit
// without appearing twice.
void StableTiles::Forget(std::size_t walked) {
    for (std::size_t at = walked; at < walked_.size(); ++at)
        if (seen_[walked_[at]] == kSeen) seen_[walked_[at]] = kUnknown;
    walked_.resize(walked);
}

}  // namespace kestrova

#pragma once
// Tile: one cell of the board. It holds at most one entity per layer, counters that keep the cell
// busy while animations and chained effects run, the abilities that already hit it this turn, and
// its place in the gravity graph of the board. Everything the rules ask of a cell is answered by
// folding one predicate over its entities.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/core/handle.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/color_group.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/entity_list.h"
#include "kestrova/model/tile_changes.h"

namespace kestrova {

// What walks for stability (Tile::IsStable) found, for a search that asks many tiles of a board
// that stands still meanwhile (a spreader's look for places): a walk that ends stable notes every
// tile it passed, as none of them can reach a tile that would let a piece fall, and later walks
// stop at a noted tile as at one seen before. A walk that ends unstable notes only the tiles it
// returned unstable from, each of which reaches such a tile; later walks stop there unstable.
// Sized to the board it is made for.
class StableTiles {
  public:
    // What a walk knows of a tile: nothing, that it was noted or seen on this walk, or that an
    // earlier walk found it unstable.
    enum Known : std::uint8_t { kUnknown, kSeen, kUnstable };

    explicit StableTiles(const IGameController& board);

  private:
    friend class Tile;
    // What the walk under way knows of the tile; from now on it has seen it.
    Known Visit(const Tile& tile);
    void NoteUnstable(const Tile& tile);
    // Takes back what the walk under way saw since `walked` tiles were noted.
    void Forget(std::size_t walked);

    int width_;
    std::vector<std::uint8_t> seen_;     // by place
    std::vector<std::uint32_t> walked_;  // the places seen, in order
};

// The abilities a tile resists, each held while it is listed. A tile seldom resists more than two
// at once, so those stay inside the tile and a hit makes no block for them; they are in no order.
class ResistedAbilities {
  public:
    bool Empty() const { return !inline_[0] && !inline_[1] && more_.empty(); }
    // Of an ability that is not null.
    bool Contains(const Ability* ability) const {
        if (inline_[0].Get() == ability || inline_[1].Get() == ability) return true;
        for (const auto& held : more_)
            if (held.Get() == ability) return true;
        return false;
    }
    // Adds an ability that is not null to a set that holds none.
    void InsertIntoEmpty(Ability* ability) { inline_[0] = host::Ref<Ability>(ability); }
    // Adds an ability that is not null, unless it is listed already.
    void Insert(Ability* ability) {
        if (Contains(ability)) return;
        for (auto& slot : inline_)
            if (!slot) {
                slot = host::Ref<Ability>(ability);
                return;
            }
        more_.emplace_back(ability);
    }
    void Remove(const Ability* ability) {
        for (auto& slot : inline_)
            if (slot.Get() == ability) slot.Reset();
        if (!more_.empty())
            std::erase_if(more_, [&](const host::Ref<Ability>& held) { return held.Get() == ability; });
    }
    void Clear() {
        for (auto& slot : inline_)
            slot.Reset();
        more_.clear();
    }

  private:
    std::array<host::Ref<Ability>, 2> inline_;
    std::vector<host::Ref<Ability>> more_;
};

// A tile starts on a cache line, so that the fields its sweeps read together (see the members)
// share lines the same way in every tile.
class alignas(64) Tile : public host::Leasable, public IPoolable {
  public:
    enum class SwapState : std::int32_t { Possible = 0, Empty = 1, Impossible = 2 };

    Tile() = default;  // for the tile pool; Initialize before use
    Tile(IGameController* controller, int x, int y);
    Tile(IGameController* controller, const Tile& tile);
    ~Tile() override;
    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;

    // Construction and copies.
    void Initialize(IGameController* controller, int x, int y);
    void Initialize(IGameController* controller, const Tile& tile);
    // Copies the flags, the drop directions and a clone of every entity; counters stay.
    void Initialize(const Tile& tile);
    // A tile from the pool of the owner's board, initialised like a new one (one reset serves both).
    static host::Ref<Tile> Get(IGameController* controller, int x, int y);
    static host::Ref<Tile> Get(IGameController* controller, const Tile& tile);
    // Copies the flags and drop directions of a tile of the same position, for another controller.
    void CopyDropDirectionsFrom(const Tile& tile) {
        dropDirections_ = tile.dropDirections_;
        NoteLayoutChange();
    }
    // For the editor's resize: the flags, the drop directions and the same entity objects.
    void CopyFrom(const Tile& previousTile);

    int Index() const;
    virtual std::string ToString() const;
    void OnPrepared() override {}
    void OnAbandoned() override {}

    // Entity access, without events.
    Entity* Piece() const { return entities_.Piece(); }
    Entity* GetEntity(Layer layer) const { return entities_.Find(layer); }
    Entity* GetEntity(EntityIndex index) const;
    Entity* GetEntity(EntityIndex index, std::int32_t displayType) const;
    bool HasLayer(Layer layer) const { return entities_.ContainsKey(layer); }
    bool ContainEntity(Layer layer) const { return entities_.ContainsKey(layer); }
    // Read from the layer order, which holds the same entities as the list.
    bool HasEntity(EntityIndex index) const {
        return std::ranges::any_of(entities_.Sorted(),
                                   [&](const Entity* entity) { return entity->Index() == index; });
    }
    bool HasEntity(const Entity* entity) const;
    bool HasEntityByCompareTo(const Entity& entity) const;
    bool HasEntityByMission(const Tile* tile, const Entity& missionEntity) const;
    std::vector<Layer> GetLayers() const;
    template <class T>
    T* GetEntity() const;
    template <class T>
    T* GetEntityIncludeHide() const;
    template <class T>
    bool IsSameGroup(const Entity& caller, bool includeHide = false) const;
    int GetLockCount() const { return locked_; }

    // Placement, removal and destruction.
    void SetEntity(host::Ref<Entity> entity, bool ignoreDestroyMission = false, bool ignoreEffect = false);
    void SetEntitySilently(host::Ref<Entity> entity, bool ignoreDestroyMission = false,
                           bool ignoreEffect = false);
    // Places the entity without events; a taken layer is a ConstraintError.
    void AddEntity(host::Ref<Entity> entity);
    void AddOrUpdateEntity(host::Ref<Entity> entity);
    // The tile's entities become these, without events (a level as it is read); two on one layer
    // are a ConstraintError and leave the tile as it was.
    void ReplaceEntities(const EntityList& list);
    void AddOrUpdateEntities(const EntityList& list);
    bool RemoveEntity(const Entity* entity);
    void RemoveEntity(Layer layer);
    // A fall's step: RemoveEntity here (where the entity stands here) and then `to`'s
    // AddOrUpdateEntity, in one call that keeps each tile's books once and holds the entity
    // throughout.
    void MoveEntityTo(host::Ref<Entity> entity, Tile& to);
    // The same for the tile's piece, which a landing moves: a piece alone here going to an empty
    // tile takes no count of its own on the way.
    void MovePieceTo(Tile& to);
    void RemoveEntities(const EntityList& list);
    bool DestroyEntity(Entity* entity, HitType hitType = HitType::NONE, bool ignoreDestroyMission = false,
                       bool ignoreEffect = false);
    bool DestroyEntity(Layer layer, bool ignoreDestroyMission = false, bool ignoreEffect = false);
    bool DestroyEntityForce(Layer layer, bool ignoreDestroyMission = false, bool ignoreEffect = false);
    void DestroyAllEntitiesForce();
    void ValidatePiece(Layer removedLayer);
    // The editor's destroy path.
    void OnDestroyEntities(Entity& destroyedEntity);
    // The play destroy path: removes destroyedEntity here and lets the others react.
    void OnDestroyEntities(IPlayGameController& controller, Tile& tile, Entity& destroyedEntity);
    // Whether that path would do anything here: the tile still holds the entity, or one of its
    // entities is told of its destroy (read from the entities' traits, on the list's first line,
    // rather than from the listeners' list apart).
    bool ReactsToDestroyOf(const Entity& destroyedEntity) const {
        return entities_.Find(destroyedEntity.GetLayer()) == &destroyedEntity ||
               HearsDestroyOf(destroyedEntity);
    }
    bool HearsDestroyOf(const Entity& destroyedEntity) const {
        assert((entities_.AnyHas(EntityTrait::HearsDestruction) ||
                entities_.AnyHas(EntityTrait::HearsKindredDestruction)) ==
               !entities_.DestroyListeners().empty());
        return entities_.AnyHearsDestroyOf(destroyedEntity);
    }

    // Detaching movable entities; each answers a new list.
    EntityList DetachCanMoveEntities();
    EntityList DetachCanSwapEntities();
    EntityList DetachCanMoveOnConveyorEntities();
    // Cached until the entity list changes: a second call detaches nothing and answers the same list.
    const EntityList& DetachShuffleEntities();

    // Busy counters. A count let go leaves the tile checked, and so busy still. The general and
    // drop locks are taken and let go around every hit and fall, so they stand in line.
    void Lock() {
        ++locked_;
        NoteLockAndBusy();
    }
    void Unlock() {
        if (locked_ <= 0) [[unlikely]]
            ThrowUnbalanced("Locked");
        --locked_;
        checked_ = true;
        NoteLockAndBusy();
    }
    void LockDrop() {
        ++lockedDrop_;
        NoteLockAndBusy();
    }
    void UnlockDrop() {
        if (lockedDrop_ <= 0) [[unlikely]]
            ThrowUnbalanced("LockedDrop");
        --lockedDrop_;
        checked_ = true;
        NoteLockAndBusy();
    }
    // A hit of a tile that its caller holds locked (a match's tile): the caller's lock is lifted
    // for the hit and taken back after it. The lift leaves the tile checked, so busy throughout, and
    // the board's record is marked once as the lock is taken back: it reads as after Unlock and Lock.
    void LiftLockForHit() {
        if (locked_ <= 0) [[unlikely]]
            ThrowUnbalanced("Locked");
        --locked_;
        checked_ = true;
    }
    void RetakeLockAfterHit() {
        ++locked_;
        NoteLockAndBusy();
    }
    void LockFlyAway();
    void UnlockFlyAway();
    void LockRainbow();
    void UnlockRainbow();
    bool IsLocked() const { return locked_ > 0; }
    bool IsLockedDrop() const { return lockedDrop_ > 0; }
    bool IsLockedFlyAway() const { return lockedFlyAway_ > 0; }
    bool IsLockedRainbow() const { return lockRainbow_ > 0; }
    // None of the three locks, read at once: no count goes below zero.
    bool IsUnlocked() const { return (locked_ | lockedDrop_ | lockedFlyAway_) == 0; }
    // The general locks a splash's one-frame hold takes (the hit pipeline's): each is let go at the
    // next tick by a routine that does nothing else, so a fall may take the tile for what it is
    // once let go.
    void CountSplashHold(int change) { splashHolds_ = static_cast<std::uint8_t>(splashHolds_ + change); }
    bool LockedOnlyBySplashHolds() const {
        return locked_ > 0 && locked_ == splashHolds_ && lockedDrop_ == 0 && lockedFlyAway_ == 0;
    }

    // Ability resistance: held by the ability itself, so a reused address never inherits it. The
    // board's record lists the tiles that resist any (TileChanges::Resisting).
    // Asked at every hit that changes a tile: one that resists nothing yet (its record does not
    // list it) takes the ability at one look.
    void AddResistanceFromAbility(Ability* ability) {
        if (!ability) return;
        if (resistingNoted_) {
            resistanceFromAbility_.Insert(ability);
            return;
        }
        assert(!HasResistance());
        resistanceFromAbility_.InsertIntoEmpty(ability);
        NoteResistingChange();
    }
    void RemoveResistanceFromAbility(Ability* ability);
    void ClearAbilityResistance() {
        resistanceFromAbility_.Clear();
        if (resistingNoted_) NoteResistingChange();
    }
    // The same for a tile that the record lists as resisting, walked by a caller that empties the
    // list itself once it has walked it (`TileChanges::ClearResisting`).
    void LetGoOfListedResistance() {
        resistanceFromAbility_.Clear();
        resistingNoted_ = false;
    }
    // The set holds its abilities, so an address found here is still the ability that hit. A tile
    // the record does not list resists nothing, which a hit learns from the tile's flags.
    bool HasResistanceFromAbility(const Ability* ability) const {
        assert(resistingNoted_ == HasResistance());
        return resistingNoted_ && ability && resistanceFromAbility_.Contains(ability);
    }
    bool HasResistance() const { return !resistanceFromAbility_.Empty(); }
    // Asked of every tile a hit or splash reaches, so in line.
    bool CanHit(const Ability* hitAbility, HitType hitType) const {
        if (hitType != HitType::INFINITE && locked_ > 0) return false;
        if (HasCreator()) return false;
        return !HasResistanceFromAbility(hitAbility);
    }

    // Hiding and restoring.
    void HideEntities(IPlayGameController& controller);
    void RestoreEntities(IPlayGameController& controller);

    // Every entity ready again, as the board settles. Setting a ready entity ready changes nothing
    // unless its kind hears the write; the play state resets the board each time it starts, visiting
    // the tiles that the board's record lists as unready and those of the kinds that hear it.
    void ResetMatchStates() {
        for (Entity* entity : entities_.Sorted())
            if (entity->GetMatchState() != MatchState::READY || entity->Has(EntityTrait::HearsMatchState))
                entity->SetMatchState(MatchState::READY);
    }
    // An entity of the tile left the ready state or came to it while not ready: the board's record
    // lists the tile for the next reset (TileChanges::Unready). The hits and the tile's own calls
    // that place entities tell it here.
    void NoteMatchState(const Entity& entity) {
        if (entity.GetMatchState() != MatchState::READY) NoteUnready();
    }

    // Entity queries.
    virtual SwapState GetSwapState() const;
    virtual bool CanMakeEntity() const;
    // The drop search asks these of every tile on every pass: they read the answers the tile's
    // entities keep (debug builds check them against the entities' own).
    bool PreventMove() const {
        assert(KeptAnswerHolds(KeptAnswer::PreventsMove) && KeptAnswerHolds(KeptAnswer::Moves));
        return entities_.Empty() || entities_.AnyPreventsMove();
    }
    bool CanMove() const {
        if (PreventMove()) return false;
        return entities_.AnyMovesAlways() || (entities_.AnyMobilityChanges() && AnyChangingEntityMoves());
    }
    bool CanPlacePiece() const {
        assert(KeptAnswerHolds(KeptAnswer::BlocksPlacing));
        return visible_ && !entities_.AnyBlocksPlacing() && (!HidesEntities() || HiddenAllowPlacing());
    }
    bool HasCreator() const {
        assert(KeptAnswerHolds(KeptAnswer::Creator));
        return entities_.AnyCreator();
    }
    bool CanPassThrough() const {
        assert(KeptAnswerHolds(KeptAnswer::PassesThrough));
        return entities_.AnyPassesThrough() || (!visible_ && canPassThroughPiece_);
    }
    virtual bool CanMoveOnConveyor() const;
    virtual bool CanSendSplashHit() const;
    virtual bool CanSingleTouchActivation() const;
    virtual bool CanMatch() const;
    // Whether an entity prevents matching: a kept answer, like those above.
    bool AnyPreventsMatch() const {
        assert(KeptAnswerHolds(KeptAnswer::PreventsMatch));
        return entities_.AnyPreventsMatch();
    }
    bool PreventMatch() const;
    virtual bool HasPreventMatchOrMoveEntity() const;
    virtual bool CanShow(DrawMode mode) const;
    virtual bool IsExcludePiece() const;
    virtual int GetTotalScore() const;
    virtual bool CanShuffle() const;
    virtual bool CanGrow() const;
    virtual bool CanPropagate() const;
    // Asked of every tile of a match: in line.
    bool CanInfectSpread() const { return HasSpread(); }
    bool HasSpread() const { return HasEntity(EntityIndex::SPREAD); }
    bool PreventSpread() const;
    bool CanCreateSpread(bool hasSpread, bool traverseAllEntities, bool preventSpread) const;
    bool PreventMerge() const;
    virtual bool CanMerge() const { return !PreventMerge(); }
    bool PreventBossMove() const;
    bool PreventClimberChange() const;
    bool HasLock() const;
    bool HasObstacle() const { return HasLock() || !CanMatch(); }
    bool HasRect() const;
    bool IsRootInRect(const IRect& rect) const { return x_ == rect.X() && y_ == rect.Y(); }
    IRect* GetMovableRect() const;
    int FlyAwayCount() const;

    // The tile's state, read by the rules and the views; it changes only through the tile's calls.
    const EntityListWithCache& Entities() const { return entities_; }
    // The entities put aside while the tile is hidden (HideEntities), in the order they left.
    const EntityList& HiddenEntities() const { return hiddenEntities_; }
    // Whether it hides any, from a flag beside the drop fields rather than from the list.
    bool HidesEntities() const {
        assert(hidesEntities_ == !hiddenEntities_.empty());
        return hidesEntities_;
    }
    int X() const { return x_; }
    int Y() const { return y_; }
    IGameController* Controller() const { return controller_; }  // the level model that owns the tile
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) {
        if (visible_ == visible) return;
        visible_ = visible;
        NoteChange();
    }
    // Whether pieces fall through the tile while it is not visible.
    bool CanPassThroughPiece() const { return canPassThroughPiece_; }
    void SetCanPassThroughPiece(bool canPass) {
        if (canPassThroughPiece_ == canPass) return;
        canPassThroughPiece_ = canPass;
        NoteChange();
    }
    // The board's record of changed tiles (tile_changes.h), which the tile marks from its own
    // calls; the board links each tile it wires, at its place in the board's list. A pooled tile's
    // Initialize lets go of the link.
    void LinkChanges(TileChanges& changes, std::uint32_t index);
    // Set by whatever changes the tile during a move, so the next drop pass and the end of the turn
    // look at it; the drop step clears it as it starts a pass.
    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked) {
        checked_ = checked;
        if (checked)
            NoteBusied();
        else
            NoteBusy();
    }
    // Locked, drop- or fly-away-locked, or checked: the board is not still while a tile is busy.
    // The board's record lists the busy tiles (TileChanges::Busy). No count goes below zero, so the
    // counts are read at once rather than each behind a branch of its own.
    bool IsBusy() const { return (locked_ | lockedDrop_ | lockedFlyAway_) != 0 || checked_; }
    // For a walk of the board's busy list that clears every listed tile's checked mark in place
    // (TileChanges::KeepBusyWhere): clears the mark and answers whether the tile is still busy. The
    // walk takes a tile that is not off the list itself.
    bool UncheckListed() {
        checked_ = false;
        busyNoted_ = IsBusy();
        return busyNoted_;
    }
    // The same-colour group the tile belongs to, shared by its members; none for a tile that joins
    // none or has not been grouped since it changed.
    const ColorGroupLink& CachedColorConnectedTiles() const { return colorGroup_; }
    // For a copy of the tile's group, which lists the same tiles.
    void SetCachedColorConnectedTiles(ColorGroupLink group) { colorGroup_ = std::move(group); }
    // Its piece's colour or motion changed (Entity::GroupingVersion), which its entity list does not
    // show: the tile marks itself changed while the entity is still its piece.
    void NotePieceChange(const Entity& piece) {
        if (entities_.Piece() == &piece) NoteChange();
    }

    // Neighbourhood (computed by the level model after loading).
    void CalculateAroundTiles();
    // Up, down, left and right, the present ones, read from the tile's own line.
    std::span<Tile* const> AdjacentTiles() const { return {adjacent_.data(), adjacentCount_}; }
    TileLinks DiagonalAdjacentTiles() const;
    // (this tile, neighbour) for each of AdjacentTiles, in order.
    std::vector<std::pair<Tile*, Tile*>> AdjacentTilesWithThis();
    Direction GetDirection(const Tile& adjacentTile) const;
    static bool IsAdjacent(const Tile& tile1, const Tile& tile2);
    bool IsReverseGravity() const;
    bool IsRightBeforeReverseGravity() const;
    Tile* Neighbour(Direction direction) const {
        const auto at = static_cast<std::size_t>(direction);
        return at < neighbours_.size() ? neighbours_[at] : nullptr;
    }

    // Gravity directions: the level's drop directions and the rise directions worked out from its
    // neighbours' (CalculateRiseDirections).
    const std::vector<Direction>& DropDirections() const { return dropDirections_; }
    const std::vector<Direction>& RiseDirections() const { return riseDirections_; }
    void SetDropDirections(std::vector<Direction> directions) {
        dropDirections_ = std::move(directions);
        NoteLayoutChange();
    }
    const std::vector<Direction>& GravityDirections() const;
    const std::vector<Direction>& GravityRiseDirections() const;
    void AddDropDirection(Direction direction);
    void RemoveDropDirection(Direction direction);

    // Precomputed drop and rise tiles.
    const TileLinks& DropDirectionTiles() const { return dropDirectionTiles_; }
    const TileLinks& RiseDirectionTiles() const { return riseDirectionTiles_; }
    void CalculateDropDirectionTiles();
    void CalculateRiseDirections();
    void CalculateRiseDirectionTiles();
    bool CanDrop() const { return visible_ || canPassThroughPiece_ || HasCreator(); }
    bool CanDropped() const { return (visible_ || canPassThroughPiece_) && !HasCreator(); }
    bool CanDroppedFromOther(const Tile& fromTile) const;
    bool CanRiseToOther(const Tile& toTile) const;
    bool CanRiseToOtherWithoutCheckCanDrop(const Tile& toTile) const;
    // The tile's outgoing list under its own gravity.
    const TileLinks& OutgoingTiles() const {
        return IsReverseGravity() ? riseDirectionTiles_ : dropDirectionTiles_;
    }

    // Cached gravity neighbours: the tiles this tile drops into, and those that feed it.
    // Cached until the tile's gravity changes; the drop search asks on every pass.
    const TileLinks& GravityDirectionTiles() {
        return gravityInlineCount_ != kUncached ? gravityDirectionTilesCache_ : CacheGravityDirectionTiles();
    }
    const TileLinks& GravityRiseDirectionTiles() {
        return gravityRiseInlineCount_ != kUncached ? gravityRiseDirectionTilesCache_
                                                    : CacheGravityRiseDirectionTiles();
    }
    // The same lists as spans, read from the tile's own lines while they hold no more than two
    // tiles (most do), so that the drop step does not follow them to a block apart.
    std::span<Tile* const> GravityDirectionSpan() {
        if (gravityInlineCount_ <= kInlineLinks) {
            const std::span<Tile* const> tiles{gravityInline_.data(), gravityInlineCount_};
            assert(std::equal(tiles.begin(), tiles.end(), gravityDirectionTilesCache_.begin(),
                              gravityDirectionTilesCache_.end()));
            return tiles;
        }
        return GravityDirectionTiles();
    }
    std::span<Tile* const> GravityRiseDirectionSpan() {
        if (gravityRiseInlineCount_ <= kInlineLinks) {
            const std::span<Tile* const> tiles{gravityRiseInline_.data(), gravityRiseInlineCount_};
            assert(std::equal(tiles.begin(), tiles.end(), gravityRiseDirectionTilesCache_.begin(),
                              gravityRiseDirectionTilesCache_.end()));
            return tiles;
        }
        return GravityRiseDirectionTiles();
    }
    void ClearGravityCaches();
    // Counts the changes of what the drop search reads of the tile beyond its flags and counters:
    // its entities and its place in the gravity graph. It never goes back.
    std::uint64_t DropSearchVersion() const {
        return (static_cast<std::uint64_t>(layoutVersion_) << 32) | entities_.Version();
    }
    TileLinks GravityRiseDirectionTilesExceptPortal() const;
    TileLinks DropDirectionTilesInARow() const;
    TileLinks DropFromSideDirectionTiles() const;

    // Drop sources, filled by the drop step: the first three stand in the tile's own lines, so
    // that listing one (most steps that list any list one) writes no block apart.
    void ClearDropFromTiles() {
        if (dropFromCount_ == 0) return;
        if (dropFromCount_ > kInlineSources) dropFromSpilled_.clear();
        dropFromCount_ = 0;
    }
    void AddDropFromTile(Tile* tile) {
        if (dropFromCount_ < kInlineSources)
            dropFromInline_[dropFromCount_] = tile;
        else
            SpillDropFromTile(tile);
        ++dropFromCount_;
    }
    bool HasDropFromTiles() const { return dropFromCount_ != 0; }
    Tile* SelectDropFromTile() const;
    // The tile the last piece to land here came from; of two sources the other is chosen next.
    Tile* LastDropFromTile() const { return lastDropFromTile_; }
    void SetLastDropFromTile(Tile* tile) { lastDropFromTile_ = tile; }
    // The drop search's count of the pieces this tile still waits for in the current pass.
    int DropCount() const { return dropCount_; }
    void SetDropCount(int count) { dropCount_ = count; }
    // The drop pass in which a piece last came here from the side.
    int SideDropFrame() const { return sideDropFrame_; }
    void SetSideDropFrame(int frame) { sideDropFrame_ = frame; }

    // Readiness. Both walks remember the tiles they have seen, so a cycle of gravity or portals
    // ends instead of recursing for ever.
    bool CanDropFromGravityRiseDirection(IGameController& controller);
    virtual bool IsStable(IGameController& controller);
    // The same, for one of many asks of a board that does not change between them.
    bool IsStable(IGameController& controller, StableTiles& known);

    // Conveyors and portals.
    IConveyor* Conveyor() const;
    Tile* PrevConveyorTile() const;
    Tile* NextConveyorTile() const;
    IEntrancePortal* EntrancePortal() const;
    IExitPortal* ExitPortal() const;
    Entity* ReverseGravityEntrancePortal() const {
        return GetEntity(EntityIndex::REVERSE_GRAVITY_ENTRANCE_PORTAL);
    }
    Entity* ReverseGravityExitPortal() const { return GetEntity(EntityIndex::REVERSE_GRAVITY_EXIT_PORTAL); }

    // Same-colour group: a new one, walked from this tile; none for a tile that joins none.
    void FindColorConnectedTiles(bool isForceToUpdate = false);
    void ClearCachedColorConnectedTiles() { ReplaceColorGroup({}, nullptr); }
    // The same for a regroup, which gives `pool` the group once nothing holds it.
    void LeaveColorGroup(ColorGroupPool& pool) { ReplaceColorGroup({}, &pool); }
    // For a regroup of the board: empties `group` and walks it from this tile, which joins a group.
    void StartColorGroup(const ColorGroupLink& group, ColorGroupPool& pool);
    // The same for a regroup of the whole board, which has brought every tile's RegroupedColor up
    // to date: the walk reads that colour and the tile's own neighbour links, not the pieces.
    void StartRegroupedColorGroup(const ColorGroupLink& group, ColorGroupPool& pool);
    // Up, down, left and right, as AdjacentTiles lists them; absent ones are null.
    std::array<Tile*, 4> AdjacentInOrder() const {
        return {Neighbour(Direction::UP), Neighbour(Direction::DOWN), Neighbour(Direction::LEFT),
                Neighbour(Direction::RIGHT)};
    }
    // The colour the tile groups by, or NONE when it joins no group: its piece's
    // (Entity::PieceGroupingColor, kept with the piece) where the tile is shown and nothing on it
    // prevents matching.
    // A tile wired to a board's record answers from its second line: every change of what the
    // answer reads ends in a note of the change, which keeps it there (the piece tells its tile of
    // a colour or motion change), so a walk over same-colour neighbours reads no other line of a
    // neighbour of another colour.
    ColorIndex GroupingColor() const {
        if (changes_) [[likely]] {
            // A kind that changed its colour or its CanMatch answer without counting it
            // (Entity::GroupingVersion), or a change of the tile that noted nothing, fails here.
            assert(groupingColor_ == ReadGroupingColor());
            return groupingColor_;
        }
        return PieceGroupingColor();
    }
    // Whether the tile reads as the last regroup of the whole board left it: the same grouping
    // colour and neighbours, and that regroup's group (none for a tile that joins none). A tile
    // that does keeps its group at the next regroup unless a neighbour or a member changed.
    bool ReadsAsRegrouped() {
        if (!ColourAndNeighboursAsRegrouped()) return false;
        if (regroupedColor_ == ColorIndex::NONE) return !colorGroup_;
        return colorGroup_ && colorGroup_->wholeBoard;
    }
    // The same, leaving its group aside.
    bool ColourAndNeighboursAsRegrouped() {
        return GroupingColor() == regroupedColor_ && NeighboursAsRegrouped();
    }
    bool NeighboursAsRegrouped() const { return layoutVersion_ == regroupedLayout_; }
    // The grouping colour that the last regroup of the whole board read.
    ColorIndex RegroupedColor() const { return regroupedColor_; }
    void RememberRegrouped() {
        regroupedColor_ = GroupingColor();
        regroupedLayout_ = layoutVersion_;
    }
    // Lets go of everything the tile holds: its entities (shown and hidden), the abilities that
    // hit it and its caches. For a board that goes away: what a move was resolving links tiles to
    // each other through these (a tile holds the match that hit it, which holds the tile).
    void ReleaseContents();

  protected:
    // Asked at every change of the tile's entities, so the flag stands with the tile's counters.
    void ClearShuffleCache() {
        if (!shuffleCached_) return;
        shuffleCached_ = false;
        shuffleEntitiesCache_.clear();
    }

  private:
    enum class KeptAnswer { PreventsMove, Moves, BlocksPlacing, Creator, PassesThrough, PreventsMatch };
    bool KeptAnswerHolds(KeptAnswer answer) const;
    bool AnyChangingEntityMoves() const;
    bool HiddenAllowPlacing() const;
    bool HasNeighbourLinks() const { return controller_ != nullptr; }
    // Marks the tile on its board's record of changes: every change of what the passes read of it
    // (its entities, hidden ones, gravity, visibility, passing, locks) ends in one of these.
    void NoteChange();
    // The same for a change of its locks alone, which leaves what it holds as it was, with the busy
    // list where the change moved the tile on or off it; the record is read once for both.
    [[gnu::always_inline]] void NoteLockAndBusy() {
        TileChanges* changes = changes_.Get();
        if (changes) changes->Mark(changesIndex_);
        if (IsBusy() == busyNoted_) return;
        busyNoted_ = !busyNoted_;
        if (changes) changes->SetBusy(changesIndex_, busyNoted_);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void ThrowUnbalanced(const char* counter) const;
    // Lists or unlists the tile as busy on its board's record, where that changed.
    void NoteBusy() {
        if (IsBusy() != busyNoted_) NoteBusyChange();
    }
    // The same for a change that leaves the tile busy. Listing is a bit set on the record, the same
    // for a tile listed already, so the note writes it without asking whether it was: whether a
    // marked tile was busy before follows the board, which a branch would guess wrong.
    void NoteBusied() {
        assert(IsBusy());
        busyNoted_ = true;
        if (TileChanges* changes = changes_.Get()) changes->SetBusy(changesIndex_, true);
    }
    // In line: the play state's reset clears the checked mark of every busy tile as it starts.
    void NoteBusyChange() {
        busyNoted_ = !busyNoted_;
        if (TileChanges* changes = changes_.Get()) changes->SetBusy(changesIndex_, busyNoted_);
    }
    // Lists or unlists the tile as resisting on its board's record, where that changed.
    void NoteResisting() {
        if (HasResistance() != resistingNoted_) NoteResistingChange();
    }
    void NoteResistingChange();
    void NoteUnready();
    void NoteUngrouped();
    void NoteLayoutChange() {
        ++layoutVersion_;
        NoteChange();
    }
    bool CanDropFromGravityRiseDirection(IGameController& controller, std::vector<const Tile*>& visited);
    // Walks down the gravity lists to a tile that would let a piece fall. `walk.Visit(tile)` answers
    // what the walk knows of the tile (and from then on it has seen it), `walk.NoteUnstable(tile)`
    // hears of each tile the walk returns unstable from.
    template <class Walk>
    bool StableWalk(IGameController& controller, Walk& walk);
    EntityList DetachWhere(bool (*test)(const Entity&));
    // Joins the tile, which groups by `color` and is not in `group`, and its neighbours of that
    // colour; a group left behind goes to `pool` (when given) once nothing holds it.
    void JoinColorGroup(const ColorGroupLink& group, ColorIndex color, ColorGroupPool* pool);
    // The same by the colours a regroup of the whole board remembered.
    void JoinRegroupedColorGroup(const ColorGroupLink& group, ColorIndex color, ColorGroupPool& pool);
    // A tile that leaves a group of the last regroup of the whole board is listed on the board's
    // record (TileChanges::Ungrouped), so that the next regroup reads it again; a regroup unmarks
    // the groups it rebuilds first.
    void ReplaceColorGroup(const ColorGroupLink& group, ColorGroupPool* pool) {
        if (colorGroup_) {
            if (colorGroup_->wholeBoard) NoteUngrouped();
            if (pool) pool->Recycle(colorGroup_);
        }
        colorGroup_ = group;
    }
    // The grouping colour asked of the tile and its piece afresh.
    ColorIndex ReadGroupingColor() const;
    // The same from what the piece keeps of its own part (Entity::PieceGroupingColor).
    ColorIndex PieceGroupingColor() const {
        const Entity* piece = entities_.Piece();
        if (!piece || !visible_ || AnyPreventsMatch()) return ColorIndex::NONE;
        const ColorIndex color = piece->PieceGroupingColor();
        assert(color == ReadGroupingColor());
        return color;
    }

    const TileLinks& CacheGravityDirectionTiles();
    const TileLinks& CacheGravityRiseDirectionTiles();
    static constexpr std::uint8_t kInlineLinks = 2, kUncached = 0xff, kInlineSources = 3;
    // Copies a gravity list of no more than kInlineLinks tiles inline; answers its inline count.
    static std::uint8_t KeepInline(const TileLinks& tiles, std::array<Tile*, kInlineLinks>& inlineTiles);
    void SpillDropFromTile(Tile* tile);

    // The members stand by the cache lines that the walks over the whole board read together, a
    // tile starting on a line: the counters, flags and notes that every step of a drop, a hit or a
    // sweep reads; the entity list's layer order, piece and kept answers; the grouping notes with
    // the group; the drop sources and the gravity lists' first tiles; the neighbours. What only a
    // level's load, a hit's resistance or a shuffle reads comes after them. A new field that a walk
    // reads of every tile belongs on one of the first lines, a field read seldom at the end.
    // On the first line, after the count and the pool's notes: what only a side drop and a
    // rainbow's pick read.
    int sideDropFrame_ = 0;
    int lockRainbow_ = 0;
    // The second line. The place is kept in 16 bits a side, so that the line holds the last
    // drop's source beside the checked mark (Initialize checks that a place fits).
    std::int16_t x_ = 0;
    std::int16_t y_ = 0;
    int dropCount_ = 0;
    int locked_ = 0;
    int lockedDrop_ = 0;
    int lockedFlyAway_ = 0;
    bool visible_ = true;
    bool canPassThroughPiece_ = true;
    bool checked_ = false;
    bool hidesEntities_ = false;      // whether hiddenEntities_ holds any
    bool changingNoted_ = false;      // whether the record lists the tile as changing
    bool busyNoted_ = false;          // whether the record lists the tile as busy
    bool resistingNoted_ = false;     // whether the record lists the tile as resisting
    bool shuffleCached_ = false;      // whether shuffleEntitiesCache_ holds the detached entities
    std::uint8_t dropFromCount_ = 0;  // how many drop sources are listed
    // How many of the gravity lists' tiles stand inline below: more than kInlineLinks stand only in
    // the lists, and kUncached says the lists are to be worked out (they are once asked).
    std::uint8_t gravityRiseInlineCount_ = kUncached;
    std::uint8_t gravityInlineCount_ = kUncached;
    std::uint8_t splashHolds_ = 0;  // of locked_
    std::uint32_t layoutVersion_ = 0;
    std::uint32_t changesIndex_ = 0;  // the tile's place on the board's record
    // The layout that the last regroup of the whole board read, beside the layout's count: a reset
    // tile's never matches it.
    std::uint32_t regroupedLayout_ = 0;
    // The grouping colour as the last note of a change left it, while the tile is wired to a record.
    ColorIndex groupingColor_ = ColorIndex::NONE;
    // The record of the board that last wired the tile, held so that every note reads it at one
    // look: a tile that outlives its board keeps it, and its marks reach no reader.
    host::Ref<TileChanges> changes_;
    // Written by every fall to the tile it reaches, as its checked mark is, so a landing's marks
    // write this line alone; read only where two sources compete.
    Tile* lastDropFromTile_ = nullptr;
    // The third line holds the list's piece, kept answers, layer order and insertion order; its
    // hearers' lists follow.
    alignas(64) EntityListWithCache entities_;
    // The entities put aside while the tile is hidden, which the missions' sweeps read.
    EntityList hiddenEntities_;
    // A line of its own: the drop sources and the gravity lists' tiles that a drop step reads inline.
    alignas(64) std::array<Tile*, kInlineSources> dropFromInline_{};  // the first drop sources
    std::array<Tile*, kInlineLinks> gravityRiseInline_{};
    std::array<Tile*, kInlineLinks> gravityInline_{};
    // By direction, on a line of their own: a walk over same-colour neighbours reads up, down, left
    // and right of each tile it reaches, which would otherwise straddle two lines.
    alignas(64) std::array<Tile*, static_cast<std::size_t>(Direction::LENGTH)> neighbours_{};
    // A line of its own: what a walk over same-colour neighbours reads of each tile it reaches
    // beside the piece and visibility. The present ones of up, down, left and right (which a
    // hit's splash reads too), the colour the last regroup of the whole board read, and the group.
    alignas(64) std::array<Tile*, 4> adjacent_{};
    std::uint8_t adjacentCount_ = 0;
    ColorIndex regroupedColor_ = ColorIndex::NONE;
    ColorGroupLink colorGroup_;
    ResistedAbilities resistanceFromAbility_;  // in the order they hit
    TileLinks gravityRiseDirectionTilesCache_;
    TileLinks gravityDirectionTilesCache_;
    TileLinks dropDirectionTiles_;
    TileLinks riseDirectionTiles_;
    std::vector<Direction> dropDirections_{Direction::DOWN};
    std::vector<Direction> riseDirections_;
    IGameController* controller_ = nullptr;
    EntityList shuffleEntitiesCache_;
    // Every drop source, once there are more than stand inline (a side drop from several).
    TileLinks dropFromSpilled_;
};

// Holds one count of a tile's general or drop lock for as long as it lives, so that every exit
// of a wait (return, failure, cancellation) releases it.
class ScopedTileLock {
  public:
    enum class Kind { General, Drop };
    ScopedTileLock(Tile& tile, Kind kind);
    ScopedTileLock(const ScopedTileLock&) = delete;
    ScopedTileLock& operator=(const ScopedTileLock&) = delete;
    ~ScopedTileLock();

  private:
    host::Ref<Tile> tile_;
    Kind kind_;
};

// Whether the board's record lists exactly the busy ones of its tiles (a check for debug builds).
bool BusyTilesListed(const TileList& tiles, const TileChanges& changes);
// The same for the tiles that resist an ability.
bool ResistingTilesListed(const TileList& tiles, const TileChanges& changes);

// Whether a wall separates two tiles: in a row the left tile holds a right wall; in a column the
// lower tile holds a top wall; a diagonal pair is separated when both roads round the corner are.
bool HasWallBetween(const Tile& a, const Tile& b);
inline bool HasWall(const Tile& a, const Tile& b) {
    // Most drops are one step down a column: the lower tile's top wall.
    if (a.X() == b.X() && a.Y() == b.Y() + 1) return b.Entities().HasTopWall();
    return HasWallBetween(a, b);
}
bool HasSpaceForRect(IGameController& controller, const Tile& dropFromTile, const Tile& dropToTile);
// Whether a movable multi-tile piece on dropFromTile finds room for its whole rectangle when it
// moves towards dropToTile. Tiles without such a piece always have room.
inline bool HasSpace(IGameController& controller, const Tile& dropFromTile, const Tile& dropToTile) {
    return !dropFromTile.Entities().AnyRect() || HasSpaceForRect(controller, dropFromTile, dropToTile);
}

template <class T>
T* Tile::GetEntity() const {
    for (const auto& entity : entities_)
        if (auto* typed = dynamic_cast<T*>(entity.Get())) return typed;
    return nullptr;
}

template <class T>
T* Tile::GetEntityIncludeHide() const {
    for (const auto& entity : hiddenEntities_)
        if (auto* typed = dynamic_cast<T*>(entity.Get())) return typed;
    return GetEntity<T>();
}

template <class T>
bool Tile::IsSameGroup(const Entity& caller, bool includeHide) const {
    static_assert(std::is_base_of_v<IGroup, T>, "a group is asked of a grouped kind");
    const IGroup* callerGroup = caller.AsGroup();
    if (!callerGroup) return false;
    // A lamp asks this of every tile: only grouped entities are cast, as GetEntity would.
    const auto first = [](const auto& entities) -> T* {
        for (const auto& entity : entities)
            if (entity->AsGroup())
                if (auto* typed = dynamic_cast<T*>(entity.Get())) return typed;
        return nullptr;
    };
    T* entity = includeHide ? first(hiddenEntities_) : nullptr;
    if (!entity) entity = first(entities_);
    if (!entity) return false;
    const IGroup* group = entity;
    return group->Group() == callerGroup->Group() && static_cast<const Entity*>(entity) != &caller;
}

}  // namespace kestrova

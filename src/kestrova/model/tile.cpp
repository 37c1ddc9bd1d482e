/*
 * Keeps what lies on one board place: the layered entities, the busy counters, the gravity and
 * shuffle caches and the link to a same-colour group. A method that changes the entity list
 * follows up with NoteChange, which passes the tile's derived facts to the shared TileChanges
 * record; until LinkChanges has attached that record, such notes go nowhere. Destruction takes the
 * entity off the list first, then marks it DESTROYED, then starts the controller's destroy
 * message, so handlers find the tile already without it. Most queries ask the entities afresh, and
 * one veto outweighs the consent of others. The colour-group walks at the end spread from
 * neighbour to neighbour, using each tile's group pointer as the mark of a visit.
 */
#include "kestrova/model/tile.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cassert>

#include "host/core/log.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/tile_trait_index.h"
#include "kestrova/model/util/pool.h"

namespace kestrova {

namespace {

// The layer-sorted view holds the same entities as the list, without a counted handle to check on
// every step; a query's answer does not depend on the order.
template <class Pred>
bool AnyEntity(const EntityListWithCache& entities, Pred pred) {
    // The first match ends the walk, so a predicate must not count on seeing every entity.
    for (const Entity* entity : entities.Sorted())
        if (pred(*entity)) return true;
    // An empty list answers false. A query of the form "nothing forbids it" is therefore true on
    // an empty tile, and those that must refuse an empty tile test Empty() themselves.
    return false;
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// Null counts as no panel, so the result of a layer lookup can be passed straight in.
bool IsReverseGravityPanel(const Entity* entity) {
    return entity && entity->Index() == EntityIndex::REVERSE_GRAVITY_PANEL;
}

}  // namespace

Tile::Tile(IGameController* owner, int tileX, int tileY) {
    Initialize(owner, tileX, tileY);
}

Tile::Tile(IGameController* owner, const Tile& tile) {
    Initialize(owner, tile);
}

Tile::~Tile() = default;

// Every member of the tile's state, as a new tile has it: the constructor and the pool share this
// one reset, so a reused tile carries nothing of another board.
void Tile::Initialize(IGameController* owner, int tileX, int tileY) {
    // Counted on rather than set back to zero, so a version number remembered from the tile's
    // earlier use does not match after the reset.
    ++layoutVersion_;
    // Lets go of the old board's record before anything else changes, so the reset cannot write
    // into it. LinkChanges attaches the next one.
    changes_.Reset();
    changesIndex_ = 0;
    changingNoted_ = false;
    busyNoted_ = false;
    resistingNoted_ = false;
    controller_ = owner;
    // The round trip through the narrow type shows whether the value fits: 40000 would come back
    // as -25536 and fail the comparison.
    assert(tileX == static_cast<std::int16_t>(tileX) && tileY == static_cast<std::int16_t>(tileY) &&
           "a tile's place beyond 16 bits");
    x_ = static_cast<std::int16_t>(tileX);
    y_ = static_cast<std::int16_t>(tileY);
    visible_ = true;
    canPassThroughPiece_ = true;
    checked_ = false;
    dropDirections_ = {Direction::DOWN};
    riseDirections_.clear();
    entities_.Clear();
    hiddenEntities_.clear();
    hidesEntities_ = false;
    dropFromSpilled_.clear();
    dropFromCount_ = 0;
    lastDropFromTile_ = nullptr;
    neighbours_.fill(nullptr);
    adjacentCount_ = 0;
    dropDirectionTiles_.clear();
    riseDirectionTiles_.clear();
    dropCount_ = 0;
    sideDropFrame_ = 0;
    lockedDrop_ = 0;
    lockedFlyAway_ = 0;
    locked_ = 0;
    splashHolds_ = 0;
    lockRainbow_ = 0;
    resistanceFromAbility_.Clear();
    gravityDirectionTilesCache_ = {};
    gravityRiseDirectionTilesCache_ = {};
    // The count is what marks a gravity cache as not worked out, since an empty cache alone could
    // also be a valid result with no tiles.
    gravityInlineCount_ = gravityRiseInlineCount_ = kUncached;
    shuffleCached_ = false;
    shuffleEntitiesCache_.clear();
    colorGroup_.Reset();
}

// The order matters: the first call resets the tile at the source's place, the second only adds to
// what it finds.
void Tile::Initialize(IGameController* owner, const Tile& tile) {
    Initialize(owner, tile.x_, tile.y_);
    Initialize(tile);
}

// Takes over the flags, the gravity and clones of the visible entities. Locks, hidden entities,
// ability resistance and the colour group are not copied. The entity list is not emptied here, so
// the tile must come freshly reset.
void Tile::Initialize(const Tile& tile) {
    visible_ = tile.visible_;
    canPassThroughPiece_ = tile.canPassThroughPiece_;
    // A copy keeps the level's gravity; without it every copied tile would fall DOWN.
    dropDirections_ = tile.dropDirections_;
    // Clones, not shared handles: a later change to an entity of one board must not show on the
    // other. Their match states are noted when LinkChanges runs.
    for (const auto& entity : tile.entities_)
        entities_.Add(entity->Clone());
    ClearShuffleCache();
    NoteLayoutChange();
}

namespace {

// From the pool of the board the tile is for (a board and its clones share one); the caller
// initialises it like a new one.
host::Ref<Tile> PooledTile(IGameController* owner) {
    // Without an owner there is no board and so no pool; such a tile is allocated on its own.
    if (!owner) return host::MakeRef<Tile>();
    return owner->Services().pool->Get<Tile>();
}

}  // namespace

// A pooled tile may still carry the state of its last use until Initialize has run, so nothing may
// read it between the two steps.
host::Ref<Tile> Tile::Get(IGameController* owner, int tileX, int tileY) {
    host::Ref<Tile> tile = PooledTile(owner);
    tile->Initialize(owner, tileX, tileY);
    return tile;
}

host::Ref<Tile> Tile::Get(IGameController* owner, const Tile& source) {
    host::Ref<Tile> tile = PooledTile(owner);
    tile->Initialize(owner, source);
    return tile;
}

// Unlike the copying Initialize, this puts the same entity objects on both tiles and skips those
// that decline through CanSerialize. The tile keeps its own place, owner, locks and record. The
// source must be another tile, because the list is emptied before it is read.
void Tile::CopyFrom(const Tile& previousTile) {
    visible_ = previousTile.visible_;
    canPassThroughPiece_ = previousTile.canPassThroughPiece_;
    dropDirections_ = previousTile.dropDirections_;
    entities_.Clear();
    for (const auto& entity : previousTile.entities_)
        if (entity->CanSerialize(previousTile)) {
            entities_.Add(entity);
            NoteMatchState(*entity);
        }
    ClearShuffleCache();
    NoteLayoutChange();
}

void Tile::LinkChanges(TileChanges& changes, std::uint32_t index) {
    changes_ = host::RefOf(changes);
    changesIndex_ = index;
    // The three noted flags remember what the record was last told. They go back to false for the
    // new record, because only differences are reported: a flag left at true would make NoteChange
    // stay silent, and the new record would never list the tile.
    changingNoted_ = false;
    busyNoted_ = false;
    resistingNoted_ = false;
    NoteChange();
    NoteBusy();
    NoteResisting();
    // The new record has heard nothing of entities that were placed before the link, so each one's
    // match state is noted now.
    for (const Entity* entity : entities_.Sorted())
        NoteMatchState(*entity);
}

// Flips the flag without asking for the actual state, so the caller must already know that it
// differs from what was noted. Two calls in a row cancel each other.
void Tile::NoteResistingChange() {
    resistingNoted_ = !resistingNoted_;
    if (TileChanges* changes = changes_.Get()) changes->SetResisting(changesIndex_, resistingNoted_);
}

void Tile::NoteUnready() {
    if (TileChanges* changes = changes_.Get()) changes->SetUnready(changesIndex_);
}

void Tile::NoteUngrouped() {
    if (TileChanges* changes = changes_.Get()) changes->SetUngrouped(changesIndex_);
}

namespace {

// Whether the record's list (`listed` by place) holds exactly the tiles that answer `holds`.
template <class Holds, class Listed>
bool ListsExactly(const TileList& tiles, const TileChanges& changes, Holds holds, Listed listed) {
    // Compared first, so that no place is asked of a record made for a board of another size.
    if (changes.TileCount() != tiles.size()) return false;
    for (std::size_t place = 0; place < tiles.size(); ++place) {
        // A place without a tile counts as not held, so a record that lists it makes the answer
        // false.
        const bool held = tiles[place] && holds(*tiles[place]);
        if (held != listed(static_cast<std::uint32_t>(place))) return false;
    }
    return true;
}

}  // namespace

// Compares the list that is kept up step by step with an answer read afresh from each tile. It
// walks the board until the first difference, so it costs far more than asking the record.
bool BusyTilesListed(const TileList& tiles, const TileChanges& changes) {
    return ListsExactly(
        tiles, changes, [](const Tile& tile) { return tile.IsBusy(); },
        [&](std::uint32_t place) { return changes.IsBusy(place); });
}

bool ResistingTilesListed(const TileList& tiles, const TileChanges& changes) {
    return ListsExactly(
        tiles, changes, [](const Tile& tile) { return tile.HasResistance(); },
        [&](std::uint32_t place) { return changes.IsResisting(place); });
}

// Must run after the entity list or the hidden list has changed, since it works out from their
// present state what the record keeps. With no record linked it returns before groupingColor_ is
// renewed; LinkChanges calls it to catch up.
void Tile::NoteChange() {
    TileChanges* changes = changes_.Get();
    if (!changes) return;
    changes->Mark(changesIndex_);
    if (Entity* piece = entities_.Piece()) piece->HeldAsPieceBy(*this, entities_);
    groupingColor_ = PieceGroupingColor();
    changes->SetKeys(changesIndex_, TileTraitIndex::KeysOf(*this));
    const bool changing = entities_.AnyMobilityChanges() || HidesEntities();
    // The record hears of flips only. A tile with two changing entities that loses one still
    // answers true and sends nothing; losing the second one as well sends false, provided nothing
    // is hidden.
    if (changing != changingNoted_) {
        changingNoted_ = changing;
        changes->SetChanging(changesIndex_, changing);
    }
}

// Called before the counter is lowered, so a release without a matching lock leaves the count at
// zero instead of taking it below.
void Tile::ThrowUnbalanced(const char* counter) const {
    throw ConstraintError(fmt::format("{} must bigger than zero. {}", counter, ToString()));
}

// Row by row: on a board 9 wide, the tile at (3, 2) has index 3 + 9 * 2 = 21. Without a controller
// the width counts as 0 and the index is x alone.
int Tile::Index() const {
    return x_ + (controller_ ? controller_->Width() : 0) * y_;
}

std::string Tile::ToString() const {
    return fmt::format(
        "[TILE({0},{1}), {2}, V:{3}, CanPassPiece:{4}, Locked: {5}, Locked Drop: {6}, Entities: {7}, "
        "Checked: {8}]",
        x_, y_, Index(), BoolText(visible_), BoolText(canPassThroughPiece_), locked_, lockedDrop_,
        entities_.Count(), BoolText(checked_));
}

// ---- entity access

Entity* Tile::GetEntity(EntityIndex index) const {
    // A tile of one entity or none answers from the layer order, on the list's first line.
    if (const auto sorted = entities_.Sorted(); sorted.size() <= 1)
        return !sorted.empty() && sorted[0]->Index() == index ? sorted[0] : nullptr;
    // Two entities of one index may lie on different layers, and the layer order could name the
    // other one first, so a fuller tile is searched in this order.
    for (const auto& entity : entities_.List())  // the first in insertion order
        if (entity.Get()->Index() == index) return entity.Get();
    return nullptr;
}

Entity* Tile::GetEntity(EntityIndex index, std::int32_t displayType) const {
    for (const auto& entity : entities_)
        if (entity->Index() == index && entity->displayType == displayType) return entity.Get();
    return nullptr;
}

// Goes by identity: a clone of an entity on the tile is not found here, while HasEntityByCompareTo
// accepts one that compares as equal.
bool Tile::HasEntity(const Entity* entity) const {
    return entity && AnyEntity(entities_, [&](const Entity& e) { return &e == entity; });
}

bool Tile::HasEntityByCompareTo(const Entity& entity) const {
    return AnyEntity(entities_, [&](const Entity& e) { return e.CompareTo(&entity) == 0; });
}

bool Tile::HasEntityByMission(const Tile* tile, const Entity& missionEntity) const {
    return AnyEntity(entities_, [&](const Entity& e) { return e.IsValidMission(tile, missionEntity); });
}

std::vector<Layer> Tile::GetLayers() const {
    std::vector<Layer> layers;
    for (const auto& entity : entities_)
        layers.push_back(entity->GetLayer());
    return layers;
}

// ---- placement, removal and destruction

void Tile::SetEntity(host::Ref<Entity> entity, bool ignoreDestroyMission, bool ignoreEffect) {
    if (!entity) return;
    // The layer's present entity is destroyed, with its message, and not merely dropped as in
    // AddOrUpdateEntity.
    if (HasLayer(entity->GetLayer()))
        DestroyEntityForce(entity->GetLayer(), ignoreDestroyMission, ignoreEffect);
    // On the list and noted before the controller hears of it, so whoever handles the creation
    // message finds the entity on its tile.
    entities_.Add(entity);
    NoteChange();
    NoteMatchState(*entity);
    if (controller_) {
        controller_->SendCreateEntity(*this, *entity, false, false);
        entity->InitializeAfterCreateEntity(*controller_, *this);
    }
    SetChecked(true);
    // Only the new entity needs the test: a reverse-gravity panel that it replaced has already
    // cleared the caches on its way through RemoveEntity.
    if (entity->Index() == EntityIndex::REVERSE_GRAVITY_PANEL) ClearGravityCaches();
    ClearShuffleCache();
}

void Tile::SetEntitySilently(host::Ref<Entity> entity, bool ignoreDestroyMission, bool ignoreEffect) {
    if (!entity) return;
    // Silence covers the arrival only: there is no creation message and no
    // InitializeAfterCreateEntity, but an entity that is replaced is still destroyed with its own
    // message.
    if (HasLayer(entity->GetLayer()))
        DestroyEntityForce(entity->GetLayer(), ignoreDestroyMission, ignoreEffect);
    entities_.Add(entity);
    NoteChange();
    NoteMatchState(*entity);
    SetChecked(true);
    ClearShuffleCache();
}

void Tile::AddEntity(host::Ref<Entity> entity) {
    // Taken before the handle is moved away, because the handle can no longer be used for the
    // notes below. Nothing here looks whether the layer is taken; AddOrUpdateEntity is the call
    // that makes room.
    Entity* const adding = entity.Get();
    if (!adding) return;
    entities_.Add(std::move(entity));  // the list holds it from here
    NoteChange();
    NoteMatchState(*adding);
    ClearShuffleCache();
}

// A reverse-gravity panel that comes (as a belt brings one) or goes turns the tile's gravity. Each
// new piece lands through here, and each destroyed entity leaves through RemoveEntity: both take the
// list's calls and the note in line.
[[gnu::flatten]] void Tile::AddOrUpdateEntity(host::Ref<Entity> entity) {
    Entity* const adding = entity.Get();
    if (!adding) return;
    const Layer layer = adding->GetLayer();
    // Worked out while the old panel is still on the tile. A plain panel or none giving way to a
    // reversing one differs (false, true) and clears the caches; one reversing panel replacing
    // another (true, true) leaves the gravity as it was.
    const bool gravityTurns = layer == Layer::PANEL && IsReverseGravityPanel(entities_.Find(Layer::PANEL)) !=
                                                           IsReverseGravityPanel(adding);
    // The old entity just leaves: it is not marked DESTROYED and no message goes out.
    if (!entities_.Empty()) entities_.Remove(layer);
    entities_.Add(std::move(entity));  // the list holds it from here
    NoteChange();
    NoteMatchState(*adding);
    if (gravityTurns) ClearGravityCaches();
    ClearShuffleCache();
}

void Tile::ReplaceEntities(const EntityList& list) {
    const EntityListWithCache checked(list);  // throws before the tile changes
    const bool reversed = IsReverseGravity();
    // The checked copy holds its own handles, so the new entities outlive this step even where the
    // tile was their last holder.
    entities_.Clear();
    for (const auto& entity : checked) {
        entities_.Add(entity);
        NoteMatchState(*entity);
    }
    NoteChange();
    if (reversed && !IsReverseGravity()) ClearGravityCaches();
    ClearShuffleCache();
}

void Tile::AddOrUpdateEntities(const EntityList& list) {
    for (const auto& entity : list)
        AddOrUpdateEntity(entity);
}

// A reverse-gravity panel that leaves the tile clears its gravity caches, as one that SetEntity
// places does: else the tile would go on falling the way the panel turned it.
[[gnu::flatten]] bool Tile::RemoveEntity(const Entity* entity) {
    // The layer must hold this very entity. Another entity on the same layer stays where it is,
    // and the call answers false.
    if (!entity || entities_.Find(entity->GetLayer()) != entity) return false;
    const bool panelLeaves = IsReverseGravityPanel(entity);  // the list may hold its last count
    entities_.Remove(entity->GetLayer());
    NoteChange();
    if (panelLeaves) ClearGravityCaches();
    ClearShuffleCache();
    return true;
}

void Tile::RemoveEntity(Layer layer) {
    const bool panelLeaves = layer == Layer::PANEL && IsReverseGravityPanel(entities_.Find(layer));
    if (!entities_.Empty() && entities_.Remove(layer)) {
        NoteChange();
        if (panelLeaves) ClearGravityCaches();
        ClearShuffleCache();
    }
}

// The quiet move below, written out: the notes are taken in line only where they are written in
// the flattened call itself.
[[gnu::flatten]] void Tile::MovePieceTo(Tile& to) {
    Entity* const piece = entities_.Piece();
    // The short way needs a piece that is the tile's only entity and an empty target. Everything
    // else goes to MoveEntityTo, even a tile without a piece, where the null handle ends the call.
    if (!piece || !to.entities_.Empty() || !entities_.HoldsOnlyQuiet(*piece)) [[unlikely]] {
        MoveEntityTo(host::RefOf(piece), to);
        return;
    }
    // From here the target's list holds the piece, so the plain pointer stays good for the note
    // further down.
    entities_.MoveOnlyInto(to.entities_);
    NoteChange();
    ClearShuffleCache();
    to.NoteChange();
    to.NoteMatchState(*piece);
    to.ClearShuffleCache();
}

// Every fall's step comes here, so the list's calls and both tiles' notes are taken in line.
[[gnu::flatten]] void Tile::MoveEntityTo(host::Ref<Entity> entity, Tile& to) {
    if (!entity) return;
    Entity& moving = *entity.Get();
    const Layer layer = moving.GetLayer();
    // A panel may turn either tile's gravity, and a taken layer is replaced: those take the two
    // calls.
    if (layer == Layer::PANEL || to.entities_.Find(layer)) [[unlikely]] {
        // The handle passed in keeps the entity alive between leaving this tile and landing on the
        // other.
        RemoveEntity(&moving);
        to.AddOrUpdateEntity(std::move(entity));
        return;
    }
    if (to.entities_.Empty() && entities_.HoldsOnlyQuiet(moving)) {
        // Most steps take a tile's only entity to an empty tile: the list goes over whole.
        entities_.MoveOnlyInto(to.entities_);
        NoteChange();
        ClearShuffleCache();
        to.NoteChange();
        to.NoteMatchState(moving);
        to.ClearShuffleCache();
        return;
    }
    // An entity that this tile does not hold leaves it untouched, yet still lands on the target.
    if (entities_.Find(layer) == &moving) {
        // Taking the handle out of the list and passing it on spares a second search and leaves no
        // moment without a holder.
        entity = entities_.Take(layer);
        NoteChange();
        ClearShuffleCache();
    }
    to.entities_.Add(std::move(entity));
    to.NoteChange();
    to.NoteMatchState(moving);
    to.ClearShuffleCache();
}

void Tile::RemoveEntities(const EntityList& list) {
    for (const auto& entity : list)
        RemoveEntity(entity.Get());
}

bool Tile::DestroyEntity(Entity* entity, HitType hitType, bool ignoreDestroyMission, bool ignoreEffect) {
    if (!entity || !entity->CanDestroy()) return false;
    host::Ref<Entity> keep(entity);  // the tile may hold the last count
    if (!RemoveEntity(entity)) return false;
    // An entity that was already destroyed, such as one that covers several tiles, still leaves
    // this tile but is not announced again. False therefore does not mean that the tile is
    // unchanged.
    if (entity->GetMatchState() == MatchState::DESTROYED) return false;
    // Marked before the message starts, so a handler that comes back to the same entity through
    // another tile stops at the test above.
    entity->SetMatchState(MatchState::DESTROYED);
    if (controller_)
        controller_->Tasks().Start(
            controller_->SendDestroyEntity(*this, *entity, ignoreDestroyMission, ignoreEffect, hitType));
    SetChecked(true);
    return true;
}

bool Tile::DestroyEntity(Layer layer, bool ignoreDestroyMission, bool ignoreEffect) {
    Entity* entity = entities_.Find(layer);
    if (!entity) return false;
    return DestroyEntity(entity, HitType::NONE, ignoreDestroyMission, ignoreEffect);
}

// Destroys even what answers no to CanDestroy, and leaves the checked flag alone, unlike
// DestroyEntity.
bool Tile::DestroyEntityForce(Layer layer, bool ignoreDestroyMission, bool ignoreEffect) {
    host::Ref<Entity> entity(entities_.Find(layer));
    if (!entity) return false;
    if (!RemoveEntity(entity.Get())) return false;
    if (entity->GetMatchState() == MatchState::DESTROYED) return false;
    entity->SetMatchState(MatchState::DESTROYED);
    if (controller_)
        controller_->Tasks().Start(controller_->SendDestroyEntity(*this, *entity, ignoreDestroyMission,
                                                                  ignoreEffect, HitType::NONE));
    return true;
}

void Tile::DestroyAllEntitiesForce() {
    std::size_t i = 0;
    // The list shrinks under the loop, so the count is read anew each time. With three plain
    // entities i stays at 0 while the count goes 3, 2, 1, 0.
    while (i < entities_.Count()) {
        const std::size_t before = entities_.Count();
        DestroyEntityForce(entities_.List()[i]->GetLayer());
        // An entity that was already destroyed still leaves the list: stay wherever it shrank.
        if (entities_.Count() == before) ++i;
    }
}

void Tile::ValidatePiece(Layer removedLayer) {
    // Something on the tile rules pieces out, so a piece still there is destroyed, unless it
    // refuses through CanDestroy.
    if (IsExcludePiece() && HasLayer(Layer::PIECE)) DestroyEntity(Layer::PIECE);
    // A removed piece is made good with a normal piece of random colour. A movable capture lock on
    // the tile holds this back, and without a controller there is nobody to create the piece.
    if (removedLayer == Layer::PIECE && !HasEntity(EntityIndex::MOVABLE_CAPTURE_LOCK) && controller_) {
        host::Ref<Entity> piece = controller_->CreateEntity(EntityIndex::NORMAL_PIECE);
        if (!piece) return;
        if (auto* colored = piece->AsColor()) colored->SetColor(ColorIndex::RANDOM);
        SetEntity(piece);
    }
}

void Tile::OnDestroyEntities(Entity& destroyedEntity) {
    DestroyEntity(&destroyedEntity, HitType::NONE, false, false);
}

// Tells this tile's listeners that an entity was destroyed on the given tile, which may be this
// one or another. A listener that answers true is destroyed in turn.
void Tile::OnDestroyEntities(IPlayGameController& play, Tile& tile, Entity& destroyedEntity) {
    // A tile that holds the entity too (a multi-tile entity) loses it here.
    if (entities_.Find(destroyedEntity.GetLayer()) == &destroyedEntity)
        DestroyEntity(&destroyedEntity, HitType::NONE);
    // A reference to the live list, not a copy: a handler may add or remove listeners, which is
    // why the size and the entry at i are read again at each step.
    const auto& listeners = entities_.DestroyListeners();
    // A listener of its kindred's destroys is told only of theirs.
    const std::uint16_t heard = EntityListWithCache::HeardBy(destroyedEntity);
    std::size_t i = 0;
    while (i < listeners.size()) {
        if ((listeners[i].entity->Traits() & heard) == 0) {
            ++i;
            continue;
        }
        // A counted handle, because the listener may take its own entity off the tile during the
        // call, and both the comparison and the destruction below still need it.
        const host::Ref<Entity> entity(listeners[i].entity);
        if (listeners[i].listener->OnDestroyEntity(play, *this, tile, destroyedEntity))
            DestroyEntity(entity.Get());
        // Each is told once: one that left the list (itself or an earlier one) leaves the next in
        // its place.
        if (i < listeners.size() && listeners[i].entity == entity.Get()) ++i;
    }
}

// ---- detaching

EntityList Tile::DetachWhere(bool (*test)(const Entity&)) {
    // Collected first and removed afterwards, since removing during the walk would change the list
    // being walked. The entities are not destroyed: the returned list holds them, and the caller
    // has to put them somewhere.
    EntityList taken;
    for (const auto& entity : entities_)
        if (test(*entity)) taken.push_back(entity);
    bool panelLeaves = false;  // a reverse-gravity panel rides a belt as a piece does
    for (const auto& entity : taken) {
        panelLeaves = panelLeaves || IsReverseGravityPanel(entity.Get());
        entities_.Remove(entity->GetLayer());
    }
    if (!taken.empty()) {
        NoteChange();
        if (panelLeaves) ClearGravityCaches();
        ClearShuffleCache();
    }
    return taken;
}

EntityList Tile::DetachCanMoveEntities() {
    return DetachWhere([](const Entity& e) { return e.CanMove() && e.GetMatchState() == MatchState::READY; });
}

EntityList Tile::DetachCanSwapEntities() {
    return DetachWhere([](const Entity& e) {
        return e.CanMove() && !e.PreventSwap() && e.GetMatchState() == MatchState::READY;
    });
}

EntityList Tile::DetachCanMoveOnConveyorEntities() {
    return DetachWhere(
        [](const Entity& e) { return e.CanMoveOnConveyor() && e.GetMatchState() == MatchState::READY; });
}

// The first call takes the shuffling entities off the tile; further calls return the same list and
// touch nothing until the cache is cleared. The reference is good only until then.
const EntityList& Tile::DetachShuffleEntities() {
    if (!shuffleCached_) {
        EntityList taken;
        for (const auto& entity : entities_)
            if (entity->CanShuffle()) taken.push_back(entity);
        for (const auto& entity : taken)
            entities_.Remove(entity->GetLayer());
        // ClearShuffleCache is left out on purpose of order: the list just taken becomes the
        // cache. An empty result is kept too, as the flag and not the list's size says whether it
        // was worked out.
        if (!taken.empty()) NoteChange();
        shuffleEntitiesCache_ = std::move(taken);
        shuffleCached_ = true;
    }
    return shuffleEntitiesCache_;
}

// ---- busy counters

void Tile::LockFlyAway() {
    ++lockedFlyAway_;
    NoteBusy();
}

void Tile::UnlockFlyAway() {
    if (lockedFlyAway_ <= 0) [[unlikely]]
        ThrowUnbalanced("lockedFlyAway");
    --lockedFlyAway_;
    NoteBusy();
}

// A rainbow lock is a general lock as well, so the tile is busy for those who ask only about
// locks. It must be released through UnlockRainbow, which gives both counts back.
void Tile::LockRainbow() {
    Lock();
    ++lockRainbow_;
}

void Tile::UnlockRainbow() {
    // Tested before either count changes, so a call too many does not release a general lock that
    // belongs to someone else.
    if (lockRainbow_ <= 0) [[unlikely]]
        ThrowUnbalanced("lockedRainbow");
    --lockRainbow_;
    Unlock();
}

ScopedTileLock::ScopedTileLock(Tile& tile, Kind kind) : tile_(&tile), kind_(kind) {
    if (kind_ == Kind::General)
        tile_->Lock();
    else
        tile_->LockDrop();
}

ScopedTileLock::~ScopedTileLock() {
    // Someone else may have released the count meanwhile: report it rather than fail here.
    const bool held = kind_ == Kind::General ? tile_->IsLocked() : tile_->IsLockedDrop();
    // UnlockFlyAway and UnlockRainbow throw on a zero count, and an exception that leaves a
    // destructor ends the program, so here the count is asked before it is released.
    if (!held) {
        host::LogError("Kestrova", "a tile lock was released by someone else: {}", tile_->ToString());
        return;
    }
    if (kind_ == Kind::General)
        tile_->Unlock();
    else
        tile_->UnlockDrop();
}

// Drops the contents without destroying them: no entity is marked and no message goes out. The
// lists are emptied before NoteChange, so the record learns of an empty tile. The lock counters
// stay as they are.
void Tile::ReleaseContents() {
    entities_.Clear();
    hiddenEntities_.clear();
    hidesEntities_ = false;
    NoteChange();
    ClearAbilityResistance();
    colorGroup_.Reset();
    shuffleCached_ = false;
    shuffleEntitiesCache_.clear();
}

// ---- ability resistance

void Tile::RemoveResistanceFromAbility(Ability* ability) {
    if (!ability) return;
    resistanceFromAbility_.Remove(ability);
    NoteResisting();
}

// ---- hiding

void Tile::HideEntities(IPlayGameController&) {
    EntityList hidden;
    for (const auto& entity : entities_)
        if (entity->CanBeHidden()) hidden.push_back(entity);
    const bool reversed = IsReverseGravity();
    for (const auto& entity : hidden) {
        entities_.Remove(entity->GetLayer());
        // Appended, so a second call while something is hidden adds to it, and RestoreEntities
        // brings back both lots in the order they went.
        hiddenEntities_.push_back(entity);
    }
    hidesEntities_ = !hiddenEntities_.empty();
    if (!hidden.empty()) NoteChange();
    // A hidden panel turns the tile's gravity back while it is away, and again as it returns.
    if (reversed != IsReverseGravity()) ClearGravityCaches();
    ClearShuffleCache();
}

void Tile::RestoreEntities(IPlayGameController& play) {
    // Declared outside the try block because the handler needs it; it counts the entities whose
    // OnRestore has returned.
    std::size_t restored = 0;
    // Read before the first entity returns, or there would be nothing to compare the gravity with
    // afterwards.
    const bool reversed = IsReverseGravity();
    try {
        for (; restored < hiddenEntities_.size(); ++restored) {
            host::Ref<Entity> entity = hiddenEntities_[restored];
            entities_.Add(entity);
            NoteMatchState(*entity);
            entity->OnRestore(play, *this);
        }
    } catch (...) {
        // Those already back stay on the tile and leave the hidden list.
        hiddenEntities_.erase(hiddenEntities_.begin(),
                              hiddenEntities_.begin() + static_cast<std::ptrdiff_t>(restored));
        hidesEntities_ = !hiddenEntities_.empty();
        NoteChange();
        ClearShuffleCache();
        throw;
    }
    hiddenEntities_.clear();
    hidesEntities_ = false;
    NoteChange();
    if (reversed != IsReverseGravity()) ClearGravityCaches();
    ClearShuffleCache();
}

// ---- queries

Tile::SwapState Tile::GetSwapState() const {
    if (!visible_) return SwapState::Impossible;
    if (AnyEntity(entities_, [](const Entity& e) {
            return e.PreventSwap() || e.PreventMove() || !e.comingFlyAways.empty();
        }))
        return SwapState::Impossible;
    // Empty means that nothing forbids a swap but nothing here can move either; Impossible has
    // already been ruled out above.
    return CanMove() ? SwapState::Possible : SwapState::Empty;
}

bool Tile::CanMakeEntity() const {
    if (entities_.Empty()) return true;
    // A special piece must not be overwritten by a newly made one. A tile without a piece passes
    // this test and is judged by its other entities alone.
    if (Piece() && Piece()->Index() != EntityIndex::NORMAL_PIECE) return false;
    return !AnyEntity(entities_, [](const Entity& e) { return e.PreventSwap(); });
}

// Compares an answer the entity list keeps with the same question put to each entity, for use in
// assertions.
bool Tile::KeptAnswerHolds(KeptAnswer answer) const {
    const auto any = [&](auto pred) { return AnyEntity(entities_, pred); };
    switch (answer) {
        case KeptAnswer::PreventsMove:
            return entities_.AnyPreventsMove() == any([](const Entity& e) { return e.PreventMove(); });
        case KeptAnswer::Moves:
            // Entities whose mobility changes are left out on both sides: their answer can turn
            // without a change to the list, so it cannot be kept. AnyChangingEntityMoves asks them
            // each time.
            return entities_.AnyMovesAlways() ==
                   any([](const Entity& e) { return !e.Has(EntityTrait::MobilityChanges) && e.CanMove(); });
        case KeptAnswer::BlocksPlacing:
            return entities_.AnyBlocksPlacing() == any([](const Entity& e) { return !e.CanPlacePiece(); });
        case KeptAnswer::Creator:
            return entities_.AnyCreator() == any([](const Entity& e) { return e.IsCreator(); });
        case KeptAnswer::PassesThrough:
            return entities_.AnyPassesThrough() == any([](const Entity& e) { return e.CanPassThrough(); });
        case KeptAnswer::PreventsMatch:
            return entities_.AnyPreventsMatch() == any([](const Entity& e) { return e.PreventMatch(); });
    }
    return false;
}

bool Tile::AnyChangingEntityMoves() const {
    return AnyEntity(entities_,
                     [](const Entity& e) { return e.Has(EntityTrait::MobilityChanges) && e.CanMove(); });
}

// Hidden entities are off the list but still have a say in placing. With none hidden the answer is
// true.
bool Tile::HiddenAllowPlacing() const {
    for (const auto& hidden : hiddenEntities_)
        if (!hidden->CanPlacePiece()) return false;
    return true;
}

bool Tile::CanMoveOnConveyor() const {
    if (!visible_ || entities_.Empty()) return false;
    return !AnyEntity(entities_, [](const Entity& e) { return e.PreventMoveOnConveyor(); });
}

bool Tile::CanSendSplashHit() const {
    if (!visible_ || entities_.Empty()) return false;
    return !AnyEntity(entities_, [](const Entity& e) { return e.PreventSendSplashHit(); });
}

bool Tile::CanSingleTouchActivation() const {
    if (!visible_ || entities_.Empty()) return false;
    if (AnyEntity(entities_, [](const Entity& e) { return e.PreventSingleTouch(); })) return false;
    return AnyEntity(entities_, [](const Entity& e) { return e.HasSingleTouchActivation(); });
}

bool Tile::CanMatch() const {
    if (!visible_ || locked_ > 0 || entities_.Empty() || AnyPreventsMatch()) return false;
    return AnyEntity(entities_, [](const Entity& e) { return e.CanMatch(); });
}

// Not the opposite of CanMatch: a visible, unlocked tile holding only a panel that neither matches
// nor prevents matching answers false to both.
bool Tile::PreventMatch() const {
    return locked_ > 0 || !visible_ || entities_.Empty() || AnyPreventsMatch();
}

bool Tile::HasPreventMatchOrMoveEntity() const {
    assert(KeptAnswerHolds(KeptAnswer::PreventsMove));
    return AnyPreventsMatch() || entities_.AnyPreventsMove();
}

bool Tile::CanShow(DrawMode mode) const {
    if (AnyEntity(entities_, [&](const Entity& e) { return !e.CanShowTile(mode); })) return false;
    return visible_;
}

bool Tile::IsExcludePiece() const {
    return AnyEntity(entities_, [](const Entity& e) { return e.IsExcludePiece(); });
}

int Tile::GetTotalScore() const {
    int total = 0;
    for (const auto& entity : entities_)
        total += entity->GetScore();
    return total;
}

bool Tile::CanShuffle() const {
    if (locked_ > 0 || !CanMove()) return false;
    // Vetoes are asked before consent: a piece that can shuffle, together with an entity that
    // prevents it, makes the answer false. The second question then makes sure there is something
    // to shuffle.
    if (AnyEntity(entities_, [](const Entity& e) { return e.PreventShuffle(); })) return false;
    return AnyEntity(entities_, [](const Entity& e) { return e.CanShuffle(); });
}

bool Tile::CanGrow() const {
    if (!visible_ || locked_ > 0 || HasCreator() || entities_.Empty()) return false;
    if (AnyEntity(entities_, [](const Entity& e) { return e.PreventGrow(); })) return false;
    return AnyEntity(entities_, [](const Entity& e) { return e.CanGrow(); });
}

bool Tile::CanPropagate() const {
    if (locked_ > 0 || entities_.Empty()) return false;
    if (AnyEntity(entities_, [](const Entity& e) { return e.PreventPropagate(); })) return false;
    return AnyEntity(entities_, [](const Entity& e) { return e.CanPropagate(); });
}

bool Tile::PreventSpread() const {
    if (!visible_ || HasCreator()) return true;
    return AnyEntity(entities_, [](const Entity& e) { return e.PreventSpread(); });
}

// The caller supplies its own verdict on prevention, so PreventSpread() is not asked here. What
// the tile adds is that it takes no second spread.
bool Tile::CanCreateSpread(bool hasSpread, bool traverseAllEntities, bool preventSpread) const {
    return hasSpread && traverseAllEntities && !preventSpread && !HasSpread();
}

bool Tile::PreventMerge() const {
    return AnyEntity(entities_, [](const Entity& e) { return e.PreventMerge(); });
}

bool Tile::PreventBossMove() const {
    return AnyEntity(entities_, [](const Entity& e) { return e.PreventBossMove(); });
}

bool Tile::PreventClimberChange() const {
    return AnyEntity(entities_, [](const Entity& e) { return e.PreventClimberChange(); });
}

bool Tile::HasLock() const {
    // These five kinds count as a lock; a MOVABLE_CAPTURE_LOCK does not, and ValidatePiece asks
    // for it by its own index.
    return HasEntity(EntityIndex::FIXED_CHANGEABLE_LOCK) || HasEntity(EntityIndex::CAPTURE_LOCK) ||
           HasEntity(EntityIndex::BLOCKER_LOCK) || HasEntity(EntityIndex::FIXED_MATCH_LOCK) ||
           HasEntity(EntityIndex::MOVABLE_MATCH_LOCK);
}

bool Tile::HasRect() const {
    return AnyEntity(entities_, [](const Entity& e) { return dynamic_cast<const IRect*>(&e) != nullptr; });
}

IRect* Tile::GetMovableRect() const {
    for (const auto& entity : entities_)
        if (IRect* rect = entity->AsRect(); rect && entity->CanMove()) return rect;
    return nullptr;
}

// Sums what is on its way to each entity. Any total above zero also makes GetSwapState answer
// Impossible.
int Tile::FlyAwayCount() const {
    int count = 0;
    for (const auto& entity : entities_)
        count += static_cast<int>(entity->comingFlyAways.size());
    return count;
}

// ---- conveyors and portals

IConveyor* Tile::Conveyor() const {
    // Null both for an empty layer and for an entity on it that is no conveyor, as the cast passes
    // null through.
    return dynamic_cast<IConveyor*>(GetEntity(Layer::CONVEYOR));
}

Tile* Tile::PrevConveyorTile() const {
    return controller_ ? controller_->GetConveyorTile(*this, true) : nullptr;
}

Tile* Tile::NextConveyorTile() const {
    return controller_ ? controller_->GetConveyorTile(*this, false) : nullptr;
}

// Entrance and exit share the PORTAL layer; the cast decides which of the two the entity there is,
// so a caller must check for null.
IEntrancePortal* Tile::EntrancePortal() const {
    return dynamic_cast<IEntrancePortal*>(GetEntity(Layer::PORTAL));
}

IExitPortal* Tile::ExitPortal() const {
    return dynamic_cast<IExitPortal*>(GetEntity(Layer::PORTAL));
}

// ---- same-colour group

namespace {

// NONE stands for "joins no group". A moving piece gets it until it has come to rest, and NO_COLOR
// is turned into it, so that colourless pieces do not form a group among themselves. Locks play no
// part.
ColorIndex GroupingColorOf(const Tile& tile) {
    if (!tile.IsVisible() || tile.AnyPreventsMatch()) return ColorIndex::NONE;
    const Entity* piece = tile.Piece();
    if (!piece || piece->IsMoving() || !piece->CanMatch()) return ColorIndex::NONE;
    const ColorIndex color = piece->GetColor();
    return color == ColorIndex::NO_COLOR ? ColorIndex::NONE : color;
}

}  // namespace

ColorIndex Tile::ReadGroupingColor() const {
    return GroupingColorOf(*this);
}

// A member points at its group as soon as it joins, so that membership costs no search of the
// group (groups of one colour on a three-colour board run to dozens of tiles).
void Tile::JoinColorGroup(const ColorGroupLink& group, ColorIndex color, ColorGroupPool* pool) {
    // The recursion goes one call deeper for each tile it joins in a row, so its depth can reach
    // the size of the group.
    group->tiles.push_back(this);
    // Must come before the neighbours are visited: the pointer marks this tile as taken, and
    // without it two neighbours would call each other without end.
    ReplaceColorGroup(group, pool);
    // Which neighbours share the colour, as one answer of plain compares (their colours come in no
    // order a branch could learn, and one of another colour is read on its second line alone); each
    // joins in turn unless a walk from an earlier one took it: up, down, left, right, depth first.
    unsigned same = 0;
    // Bit i stands for neighbour i. If neighbours 0 and 2 share the colour, the mask is binary
    // 101; the loop below takes bit 0, clears it to leave 100, takes bit 2 and ends at 0.
    for (std::uint8_t i = 0; i < adjacentCount_; ++i)
        same |= static_cast<unsigned>(adjacent_[i]->GroupingColor() == color) << i;
    // The group is compared at each turn, not when the mask is built, because a deeper call may
    // have taken the neighbour since. In a block of two by two, the upper left tile goes down,
    // right and up to the upper right one, which is already taken when its own turn comes.
    for (; same != 0; same &= same - 1)
        if (Tile* next = adjacent_[static_cast<std::size_t>(std::countr_zero(same))];
            next->colorGroup_ != group)
            next->JoinColorGroup(group, color, pool);
}

// The same walk, but it goes by the regroupedColor_ stored in each tile, so that value must be up
// to date on all tiles it can reach before the walk starts.
void Tile::JoinRegroupedColorGroup(const ColorGroupLink& group, ColorIndex color, ColorGroupPool& pool) {
    group->tiles.push_back(this);
    ReplaceColorGroup(group, &pool);
    for (Tile* next : AdjacentTiles())
        if (next->regroupedColor_ == color && next->colorGroup_ != group)
            next->JoinRegroupedColorGroup(group, color, pool);
}

void Tile::FindColorConnectedTiles(bool isForceToUpdate) {
    // A group once found is kept until someone forces the update, so most calls cost one test.
    if (colorGroup_ && !isForceToUpdate) return;
    const ColorIndex color = GroupingColor();
    ColorGroupPool* pool = controller_ ? &controller_->GroupPool() : nullptr;
    if (color == ColorIndex::NONE) {
        // A tile that joins no group starts none, and lets go of one it no longer belongs to (its
        // piece left or stopped matching since the group was walked): a tap reads what it holds.
        if (colorGroup_) ReplaceColorGroup({}, pool);
        return;
    }
    // A tile without matching neighbours still gets a group, with itself as the only member.
    // Neighbours that point at an older group move over to the new one.
    JoinColorGroup(pool ? pool->Take() : host::MakeRef<ColorGroup>(), color, pool);
}

// Fills a group that the caller supplies. No tile to be walked may still point at it, since the
// walk would take that tile as visited and leave it out. For a tile of colour NONE the group stays
// empty.
void Tile::StartColorGroup(const ColorGroupLink& group, ColorGroupPool& pool) {
    group->tiles.clear();
    if (const ColorIndex color = GroupingColor(); color != ColorIndex::NONE && colorGroup_ != group)
        JoinColorGroup(group, color, &pool);
}

void Tile::StartRegroupedColorGroup(const ColorGroupLink& group, ColorGroupPool& pool) {
    // The stored colour must equal the present one, otherwise the walk would gather tiles by a
    // colour they no longer have.
    assert(regroupedColor_ == GroupingColor());
    group->tiles.clear();
    if (regroupedColor_ != ColorIndex::NONE && colorGroup_ != group)
        JoinRegroupedColorGroup(group, regroupedColor_, pool);
}

}  // namespace kestrova

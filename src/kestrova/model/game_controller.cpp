/*
 * Holds a level's board, wires it after a read, and answers questions about its tiles, their
 * gravity links and its entities. InitializeBeforeLoad empties the model, a reader fills it, and
 * InitializeAfterLoad then links tiles, entities, missions and settings in that order. The lookups
 * go through tiles_, whose row-major position doubles as the place used by the record of changes,
 * so list order and width must agree. Two answers are cached against that shared state: the normal
 * piece setting and a few mission counts. The editor's controller passes the board's events on to
 * an optional view.
 */
#include "kestrova/model/game_controller.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <span>

#include "kestrova/model/board_services.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/util/pool.h"

namespace kestrova {

namespace {

bool HoldsExitPortal(const Tile& tile) {
    return tile.ExitPortal() != nullptr;
}

// A hidden tile still qualifies when pieces can pass through it, while a tile with a creator is
// refused even when visible.
bool TakesPieces(const Tile& tile) {
    return (tile.IsVisible() || tile.CanPassThroughPiece()) && !tile.HasCreator();
}

const Entity* SpawnCreatorEntity(const GlobalSetting& setting) {
    return setting.CreatorEntity();
}

}  // namespace

namespace {

std::shared_ptr<const BoardServices> ServicesOf(IGameInitializer& initializer) {
    BoardServices services = initializer.MakeBoardServices();
    // Filled in before the struct becomes const and shared, so a board and its clones draw on the
    // same pool.
    if (!services.pool) services.pool = std::make_shared<PoolHelper>();
    return std::make_shared<const BoardServices>(std::move(services));
}

}  // namespace

GameController::GameController(IGameInitializer& initializer)
    : initializer_(&initializer), services_(ServicesOf(initializer)) {}

// A copy for a clone: plain values and the shared links; tiles, missions and settings are
// replaced by the clone's own.
GameController::GameController(const GameController& other)
    : host::Counted(other),
      IGameController(other),
      width_(other.width_),
      height_(other.height_),
      author_(other.author_),
      initialAllowedMove_(other.initialAllowedMove_),
      allowedMove_(other.allowedMove_),
      initializer_(other.initializer_),
      services_(other.services_) {}

GameController::~GameController() = default;

// ---- load pipeline

void GameController::InitializeBeforeLoad() {
    // The size, author and moves are not reset here; they keep their values until set again.
    tiles_.clear();
    missions_.clear();
    // missions_ was cleared directly, not through Missions(), so the flag has to be raised by
    // hand.
    missionsLent_ = true;
    globalSettings_.clear();
    // Each board gets its own copies, so a level that edits a setting leaves the initializer's
    // list as it was. Null entries are dropped.
    for (const auto& setting : initializer_->GlobalSettings())
        if (setting) globalSettings_.push_back(setting->Clone());
}

void GameController::InitializeAfterLoad() {
    // The start and completed hooks bracket the whole wiring. Missions are handed tiles_, so they
    // come after the tiles and their entities are wired.
    OnLoadStarted();
    InitializeAfterLoadTiles();
    InitializeAfterCreateEntity();
    InitializeAfterLoadMissions();
    InitializeAfterLoadGlobalSettings();
    OnLoadCompleted();
}

void GameController::InitializeAfterLoadTiles() {
    // The record is sized to the list, and each tile is linked under its index in it.
    // GetEntityCountOfMission reads the marks back as indexes into tiles_, so adding, removing or
    // reordering tiles calls for wiring them again.
    changes_ = host::MakeRef<TileChanges>(tiles_.size());
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i]) tiles_[i]->LinkChanges(*changes_, static_cast<std::uint32_t>(i));
    // Every step is a pass of its own over the whole board, so that a later one can rely on what
    // the earlier ones left on any tile, not just on those already visited. Merging the loops
    // would lose that.
    for (auto& tile : tiles_)
        tile->CalculateAroundTiles();
    for (auto& tile : tiles_)
        tile->CalculateDropDirectionTiles();
    for (auto& tile : tiles_)
        tile->CalculateRiseDirections();
    for (auto& tile : tiles_)
        tile->CalculateRiseDirectionTiles();
    // Every tile is announced before any entity is, so a listener knows the whole board when
    // SendCreateEntity begins.
    for (auto& tile : tiles_)
        OnCreateTile(*tile);
    for (auto& tile : tiles_) {
        // The loop runs over its own list, so a hook that adds or removes entities does not
        // disturb it.
        const EntityList entities = tile->Entities().List();
        for (const auto& entity : entities)
            entity->OnCreateAfterLoad(*this, *tile);
    }
    for (auto& tile : tiles_) {
        // Taken afresh, so entities that OnCreateAfterLoad added to or removed from a tile are
        // accounted for.
        const EntityList entities = tile->Entities().List();
        for (const auto& entity : entities)
            SendCreateEntity(*tile, *entity, true, true);
    }
}

void GameController::InitializeAfterCreateEntity() {
    for (auto& tile : tiles_) {
        const EntityList entities = tile->Entities().List();
        for (const auto& entity : entities)
            entity->InitializeAfterCreateEntity(*this, *tile);
    }
}

void GameController::InitializeAfterLoadMissions() {
    for (auto& mission : missions_) {
        if (!mission) continue;
        // Initialized first, so OnCreateMission receives a mission that already knows its board.
        mission->AfterInitialize(*this, tiles_);
        OnCreateMission(*mission);
    }
}

// Answers from the last lookup while the list still starts with the same links. With settings A,
// N, B, where N is the normal piece one, A and N are kept: appending C still hits, while inserting
// C in front changes the first link and forces a new walk.
NormalPieceGlobalSetting* GameController::NormalPieceSetting() {
    NormalPieceLookup& kept = normalPieceLookup_;
    // A link is its pointer alone, so equal bytes are the same settings: one compare of a few lines.
    static_assert(sizeof(host::Ref<GlobalSetting>) == sizeof(GlobalSetting*));
    // Without one, the whole list was walked: only the same list answers none again.
    const std::size_t count =
        kept.setting ? std::min(kept.upTo.size(), globalSettings_.size()) : globalSettings_.size();
    if (kept.known && kept.upTo.size() == count &&
        (count == 0 || std::memcmp(kept.upTo.data(), globalSettings_.data(),
                                   count * sizeof(host::Ref<GlobalSetting>)) == 0))
        return kept.setting;
    // Cleared before the rebuild, so that an exception halfway leaves no half-filled record to be
    // believed by the next call.
    kept.known = false;
    kept.upTo.clear();
    NormalPieceGlobalSetting* setting =
        GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    for (const auto& each : globalSettings_) {
        // Null links are kept too, as the compare needs both lists to match position by position.
        kept.upTo.push_back(each);
        if (each && each->Index() == GlobalSettingIndex::NORMAL_PIECE) break;
    }
    kept.setting = setting;
    kept.known = true;
    return setting;
}

void GameController::InitializeAfterLoadGlobalSettings() {
    for (auto& setting : globalSettings_)
        if (setting) setting->AfterInitialize(*this);
}

// ---- moves

void GameController::SetAllowedMove(int value) {
    // Any value is stored as given, and the change is announced even when the number stays the
    // same.
    allowedMove_ = value;
    OnChangeAllowedMove(value);
}

void GameController::AddAllowedMove(int addValue) {
    // Zero and negative amounts are dropped without a notice; lowering the moves goes through
    // SetAllowedMove.
    if (addValue <= 0) return;
    allowedMove_ += addValue;
    OnChangeAllowedMove(allowedMove_);
}

// ---- lookups

Tile* GameController::GetTile(int index) const {
    if (index < 0 || index >= static_cast<int>(tiles_.size())) return nullptr;
    return tiles_[static_cast<std::size_t>(index)].Get();
}

Tile* GameController::GetTile(int x, int y) const {
    // Both axes are checked before the index is formed, as a bad x would otherwise wrap into
    // another row: with width 9, (9, 0) gives index 9, which is tile (0, 1).
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return GetTile(GetIndex(x, y));
}

Tile* GameController::GetTile(int x, int y, Direction direction) const {
    const Offset offset = OffsetOf(direction);
    return GetTile(x + offset.dx, y + offset.dy);
}

Tile* GameController::GetTile(const Tile* tile, Direction direction) const {
    // Follows the tile's own neighbour link instead of computing coordinates as the other
    // overloads do.
    return tile ? tile->Neighbour(direction) : nullptr;
}

Tile* GameController::GetTile(const Tile* tile, Direction direction, int distance) const {
    if (!tile || !IsBoardDirection(direction)) return nullptr;
    const Offset offset = OffsetOf(direction);
    // With an offset of (0, -1), distance 3 from (2, 3) lands on (2, 0), and distance 4 leaves the
    // board and gives null.
    return GetTile(tile->X() + offset.dx * distance, tile->Y() + offset.dy * distance);
}

Tile* GameController::GetConveyorTile(const Tile& tile, bool isPrev) const {
    IConveyor* conveyor = tile.Conveyor();
    if (!conveyor) return nullptr;
    // The previous tile lies on the conveyor's input side, the next one on its output side.
    const Direction direction = isPrev ? conveyor->Input() : conveyor->Output();
    if (!IsBoardDirection(direction)) return nullptr;
    return GetTile(tile.X(), tile.Y(), direction);
}

TileLinks GameController::GetRectAreaTiles(int x, int y, int width, int height) {
    TileLinks tiles;
    tiles.reserve(static_cast<std::size_t>(std::max(0, width * height)));
    // Goes column by column and keeps a null for each place off the board, so entry i * height + j
    // is always (x + i, y + j): in an area 2 wide and 3 high, entry 4 is (x + 1, y + 1). Callers
    // must check for null.
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            tiles.push_back(GetTile(x + i, y + j));
    return tiles;
}

TileLinks GameController::GetRectAreaTiles(const IRect& rect) {
    return GetRectAreaTiles(rect.X(), rect.Y(), rect.Width(), rect.Height());
}

// ---- gravity graph

TileLinks GameController::GetDropDirectionTilesExceptPortal(const Tile& tile) {
    TileLinks tiles;
    if (!tile.CanDrop()) return tiles;
    for (Direction direction : tile.DropDirections()) {
        if (!IsBoardDirection(direction)) continue;
        Tile* next = GetTile(tile.X(), tile.Y(), direction);
        // A tile with an exit portal is left out because it is fed by its entrances, which
        // GetDropDirectionTiles resolves.
        if (next && !HoldsExitPortal(*next) && TakesPieces(*next)) tiles.push_back(next);
    }
    return tiles;
}

// An entrance portal replaces the ordinary directions altogether: the result is every tile whose
// exit it accepts, wherever it lies, and it may be empty. CanDrop and TakesPieces are not asked on
// this path.
TileLinks GameController::GetDropDirectionTiles(const Tile& tile) {
    IEntrancePortal* entrance = tile.EntrancePortal();
    if (!entrance) return GetDropDirectionTilesExceptPortal(tile);
    TileLinks tiles;
    for (const auto& other : tiles_) {
        if (!other->ExitPortal()) continue;
        if (entrance->CheckTarget(*other->GetEntity(Layer::PORTAL))) tiles.push_back(other.Get());
    }
    return tiles;
}

TileLinks GameController::GetRiseDirectionTilesExceptPortal(const Tile& tile) {
    TileLinks tiles;
    if (!tile.CanDropped()) return tiles;
    for (Direction direction : tile.RiseDirections()) {
        if (!IsBoardDirection(direction)) continue;
        Tile* next = GetTile(tile.X(), tile.Y(), direction);
        // A neighbour with an entrance portal sends its pieces to its exits, not to the tile
        // beside it, so it is no source here.
        if (next && !next->EntrancePortal()) tiles.push_back(next);
    }
    return tiles;
}

// The reverse of the portal search in GetDropDirectionTiles: it asks every entrance whether it
// accepts this tile's exit. The two must use the same test, or the drop and rise links would
// disagree.
TileLinks GameController::GetRiseDirectionTiles(const Tile& tile) {
    if (!tile.ExitPortal()) return GetRiseDirectionTilesExceptPortal(tile);
    TileLinks tiles;
    Entity* exit = tile.GetEntity(Layer::PORTAL);
    for (const auto& other : tiles_) {
        IEntrancePortal* entrance = other->EntrancePortal();
        if (entrance && entrance->CheckTarget(*exit)) tiles.push_back(other.Get());
    }
    return tiles;
}

// Follows the first drop link from tile to tile, so it needs the links made during loading. The
// start is not put in up front, but a loop can bring it in: A to B to C to A gives B, C, A.
TileLinks GameController::GetDropDirectionTilesInARow(const Tile& tile) {
    TileLinks row;
    const Tile* current = &tile;
    while (!current->DropDirectionTiles().empty()) {
        Tile* next = current->DropDirectionTiles().front();
        // Portals can close a path into a loop; stopping at the first repeat is what ends the
        // walk.
        if (std::find(row.begin(), row.end(), next) != row.end()) break;
        row.push_back(next);
        current = next;
    }
    return row;
}

// ---- entities and settings

host::Ref<Entity> GameController::CreateEntity(EntityIndex index) {
    const Entity* prototype = initializer_->EntityTemplate(index);
    return prototype ? prototype->Clone() : host::Ref<Entity>();
}

host::Ref<Tile> GameController::CreateTile(int x, int y) {
    return initializer_->CreateTile(*this, x, y);
}

// The first matching setting in list order wins. The entity itself decides how strict the match
// is: a full comparison with the creator's entity, or its index alone.
GlobalSetting* GameController::GetSpawnPieceGlobalSetting(const Entity& entity) {
    for (auto& setting : globalSettings_) {
        if (!setting || setting->Index() != GlobalSettingIndex::SPAWN_PIECE) continue;
        const Entity* creator = SpawnCreatorEntity(*setting);
        if (!creator) continue;
        const bool same = entity.SeparateSpawnSettingByDisplayType() ? creator->CompareTo(&entity) == 0
                                                                     : creator->Index() == entity.Index();
        if (same) return setting.Get();
    }
    return nullptr;
}

// The matches are plain questions, so each tile's entities are asked in layer order, without the
// list's counted links.
template <class Matches>
int GameController::CountEntities(bool multiTile, Matches matches) {
    int count = 0;
    for (const auto& link : tiles_) {
        const Tile& tile = *link;
        // Here tiles are counted, not entities: two matches on one tile add 1.
        if (!multiTile) {
            for (const Entity* entity : tile.Entities().Sorted()) {
                if (matches(tile, *entity)) {
                    ++count;
                    break;
                }
            }
            continue;
        }
        for (const Entity* entity : tile.Entities().Sorted()) {
            if (!matches(tile, *entity)) continue;
            const IRect* rect = entity->AsRect();
            if (!rect)
                throw ConstraintError("a multi-tile count found an entity without a rectangle: " +
                                      entity->ToString());
            // An entity covering 2 by 2 tiles is met on four of them but counted only on the root
            // one, so it adds 1, not 4.
            if (tile.IsRootInRect(*rect)) ++count;
        }
    }
    return count;
}

int GameController::GetEntityCount(EntityIndex entityIndex) {
    const auto& templates = initializer_->EntityTemplates();
    auto it = templates.find(entityIndex);
    // The template decides the way of counting; an index without one is counted per tile.
    const bool multiTile = it != templates.end() && it->second && it->second->AsRect() != nullptr;
    return CountEntities(multiTile, [&](const Tile&, const Entity& e) { return e.Index() == entityIndex; });
}

int GameController::GetEntityCount(const Entity& entity) {
    // Each multi-tile match counts once, at its own anchor, wherever it stands.
    const bool multiTile = entity.AsRect() != nullptr;
    return CountEntities(multiTile, [&](const Tile&, const Entity& e) { return e.CompareTo(&entity) == 0; });
}

// Asked by the spreaders of mission entities after most moves, of a board where few tiles change
// between asks: a single-tile mission entity's count is kept (KeptMissionCount), and a multi-tile
// one is walked.
int GameController::GetEntityCountOfMission(const Entity& missionEntity) {
    const auto matches = [&](const Tile& tile, const Entity& e) {
        return e.IsValidMission(&tile, missionEntity);
    };
    const bool multiTile = missionEntity.AsRect() != nullptr;
    MissionCount* kept = multiTile ? nullptr : KeptMissionCount(missionEntity);
    // Multi-tile entities, and those for which no record can be kept, get a full walk on each ask.
    if (!kept) return CountEntities(multiTile, matches);
    const auto read = [&](std::size_t place) {
        const Tile* tile = tiles_[place].Get();
        const auto sorted = tile ? tile->Entities().Sorted() : std::span<Entity* const>();
        const bool holds =
            std::any_of(sorted.begin(), sorted.end(), [&](const Entity* e) { return matches(*tile, *e); });
        // Only a change of state moves the count, so a tile that is both marked and on the
        // changing list is safely read twice: if it gains a match, a count of 5 becomes 6 on the
        // first read and stays 6 on the second.
        if (holds == kept->holds[place]) return;
        kept->holds[place] = holds;
        kept->count += holds ? 1 : -1;
    };
    const TileChanges::Reader::Marks marks = kept->reader.Take(*changes_);
    if (marks.all || kept->holds.size() != tiles_.size()) {
        // The flags and the count are reset together, since read only adds differences to them.
        kept->holds.assign(tiles_.size(), false);
        kept->count = 0;
        for (std::size_t place = 0; place < tiles_.size(); ++place)
            read(place);
    } else {
        for (const std::uint32_t place : marks.tiles)
            read(place);
        for (const std::uint32_t place : changes_->Changing())
            read(place);
    }
    // Checks the kept count against a full walk, so builds with assertions on do not gain the
    // speed.
    assert(kept->count == CountEntities(false, matches));
    return kept->count;
}

GameController::MissionCount* GameController::KeptMissionCount(const Entity& missionEntity) {
    // Kept only for the tiles the record was made for, which are all on the board.
    if (!changes_ || changes_->TileCount() != tiles_.size()) return nullptr;
    // Matched by address, not by value, so two equal mission entities take up two records.
    for (MissionCount& each : missionCounts_)
        if (each.missionEntity.Get() == &missionEntity) return &each;
    // Records are not evicted: once the slots are full, a further mission entity is walked each
    // time.
    if (missionCounts_.size() == kKeptMissionCounts) return nullptr;
    missionCounts_.reserve(kKeptMissionCounts);  // never moved, as a moved reader starts afresh
    MissionCount& made = missionCounts_.emplace_back();
    made.missionEntity = host::Ref<const Entity>(&missionEntity);
    // The reserved room also keeps this pointer good when later records are added.
    return &made;
}

TileList GameController::GetTilesByEntityIndex(EntityIndex entityIndex) const {
    TileList tiles;
    for (const auto& tile : tiles_)
        if (tile->HasEntity(entityIndex)) tiles.push_back(tile);
    return tiles;
}

// ---- editor

EditGameController::EditGameController(IGameInitializer& initializer, IEditGameView* view)
    : GameController(initializer), view_(view) {}

// The view may be null, so each of these forwards checks it and the editor's model also works
// without one.
void EditGameController::OnLoadStarted() {
    if (view_) view_->OnLoadStarted();
}
void EditGameController::OnLoadCompleted() {
    if (view_) view_->OnLoadCompleted();
}
void EditGameController::OnCreateTile(Tile& tile) {
    if (view_) view_->OnCreateTile(tile);
}
void EditGameController::OnUpdateTile(Tile& tile) {
    if (view_) view_->OnUpdateTile(tile);
}
void EditGameController::OnAddEntity(Tile& tile, Tile& extraTile, Entity& entity) {
    if (view_) view_->OnAddEntity(tile, extraTile, entity);
}
void EditGameController::OnChangeEntity(Tile& tile, Entity& entity) {
    if (view_) view_->OnUpdateEntity(tile, entity);
}
// The loading and mission flags are ignored, so the view hears of loaded and newly placed entities
// alike.
void EditGameController::SendCreateEntity(Tile& tile, Entity& entity, bool, bool) {
    if (view_) view_->OnCreateEntity(tile, entity);
}

host::Task<> EditGameController::SendDestroyEntity(Tile& tile, Entity& entity, bool, bool, HitType) {
    // Clears a multi-tile entity from every tile it covers before the view is told.
    const TileList tiles = tiles_;
    for (const auto& each : tiles) {
        // The other tiles of a multi-tile entity find it already destroyed: what counts is that it
        // was taken off them.
        const bool held = each->HasEntity(&entity);
        each->DestroyEntity(&entity, HitType::NONE, false, false);
        // Only a tile that really lost the entity is validated, and only for that entity's layer;
        // OnDestroyEntities below runs on every tile.
        if (held && !each->HasEntity(&entity)) each->ValidatePiece(entity.GetLayer());
        each->OnDestroyEntities(entity);
    }
    // The only point where this can suspend. The tile and entity are held by reference, so the
    // caller must keep both alive until the task ends, even though the board has let go of the
    // entity.
    if (view_) co_await view_->OnDestroyEntity(tile, entity, false);
}

}  // namespace kestrova

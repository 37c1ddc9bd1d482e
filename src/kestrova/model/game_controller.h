#pragma once
// GameController: the level model that every board controller shares: the board's size, its
// author, the moves, the tiles in a flat row-major list (row 0 at the bottom), the missions, the
// per-level global settings and the initializer. It answers the board's geometric questions and
// runs the load pipeline that wires a freshly read level together.

#include <memory>
#include <string>
#include <vector>

#include "host/core/task.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/global_setting.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"

namespace kestrova {

class GameController : public virtual IGameController {
  public:
    ~GameController() override;

    // Load pipeline: a level reader calls InitializeBeforeLoad, fills the model, then
    // InitializeAfterLoad.
    void InitializeBeforeLoad() override;
    void InitializeAfterLoad() override;

    int GetAllowedMove() const override { return allowedMove_; }
    void SetAllowedMove(int value) override;
    void AddAllowedMove(int addValue) override;
    int Width() const override { return width_; }
    void SetWidth(int value) override { width_ = value; }
    int Height() const override { return height_; }
    void SetHeight(int value) override { height_ = value; }
    const std::string& Author() const override { return author_; }
    void SetAuthor(std::string author) override { author_ = std::move(author); }
    // Lent out, the list may change: a board that files its missions by report files them again,
    // where they differ, before its next report.
    std::vector<host::Ref<Mission>>& Missions() override {
        missionsLent_ = true;
        return missions_;
    }
    const std::vector<host::Ref<Mission>>& ReadMissions() const override { return missions_; }
    TileList& Tiles() override { return tiles_; }
    TileChanges* Changes() override { return changes_.Get(); }
    ColorGroupPool& GroupPool() override { return groupPool_; }
    std::vector<host::Ref<GlobalSetting>>& GlobalSettings() override { return globalSettings_; }
    NormalPieceGlobalSetting* NormalPieceSetting() override;
    IGameInitializer& Initializer() const override { return *initializer_; }
    const BoardServices& Services() const override { return *services_; }
    int InitialAllowedMove() const override { return initialAllowedMove_; }
    void SetInitialAllowedMove(int value) override { initialAllowedMove_ = value; }

    int GetIndex(int x, int y) const { return x + y * width_; }
    Tile* GetTile(int x, int y, Direction direction) const override;
    Tile* GetTile(const Tile* tile, Direction direction) const override;
    Tile* GetTile(int x, int y) const override;
    Tile* GetTile(int index) const override;
    Tile* GetTile(const Tile* tile, Direction direction, int distance) const override;
    Tile* GetConveyorTile(const Tile& tile, bool isPrev) const override;
    TileLinks GetRectAreaTiles(int x, int y, int width, int height) override;
    TileLinks GetRectAreaTiles(const IRect& rect) override;

    TileLinks GetDropDirectionTilesExceptPortal(const Tile& tile) override;
    TileLinks GetDropDirectionTiles(const Tile& tile) override;
    TileLinks GetRiseDirectionTilesExceptPortal(const Tile& tile) override;
    TileLinks GetRiseDirectionTiles(const Tile& tile) override;
    TileLinks GetDropDirectionTilesInARow(const Tile& tile) override;

    host::Ref<Entity> CreateEntity(EntityIndex index) override;
    using IGameController::CreateEntity;
    host::Ref<Tile> CreateTile(int x, int y) override;
    GlobalSetting* GetSpawnPieceGlobalSetting(const Entity& entity) override;
    int GetEntityCount(EntityIndex entityIndex) override;
    int GetEntityCount(const Entity& entity) override;
    int GetEntityCountOfMission(const Entity& missionEntity) override;
    TileList GetTilesByEntityIndex(EntityIndex entityIndex) const;

    void OnChangeAllowedMove(int newAllowedMove) override {}
    host::TaskScope& Tasks() override { return tasks_; }

  protected:
    explicit GameController(IGameInitializer& initializer);
    GameController(const GameController& other);

    virtual void InitializeAfterCreateEntity();
    virtual void OnLoadCompleted() = 0;
    virtual void OnLoadStarted() = 0;
    virtual void InitializeAfterLoadGlobalSettings();
    virtual void InitializeAfterLoadMissions();
    virtual void OnCreateMission(Mission& mission) = 0;
    virtual void InitializeAfterLoadTiles();
    virtual void OnCreateTile(Tile& tile) = 0;

    int width_ = 0;
    int height_ = 0;
    std::string author_;
    int initialAllowedMove_ = 0;
    int allowedMove_ = 0;
    TileList tiles_;
    host::Ref<TileChanges> changes_;  // of tiles_ as they were last wired; a clone has its own
    ColorGroupPool groupPool_;
    std::vector<host::Ref<Mission>> missions_;
    bool missionsLent_ = true;  // the list was lent out or set since its missions were last filed
    std::vector<host::Ref<GlobalSetting>> globalSettings_;
    // The settings up to the first NORMAL_PIECE one (all of them when none is) at the last lookup,
    // and what it found. Held, so that no other setting comes to the address of one while it is
    // kept; while the list starts with these, the lookup answers the same (an index never changes).
    struct NormalPieceLookup {
        bool known = false;
        std::vector<host::Ref<GlobalSetting>> upTo;
        NormalPieceGlobalSetting* setting = nullptr;
    } normalPieceLookup_;
    IGameInitializer* initializer_;                  // the game's single initializer outlives every board
    std::shared_ptr<const BoardServices> services_;  // the board's, shared with its clones
    host::TaskScope tasks_{"Board"};

  private:
    // Counts the entities that `matches` accepts, each once at its own anchor when it covers a
    // rectangle, else once per tile that holds one.
    template <class Matches>
    int CountEntities(bool multiTile, Matches matches);

    // The count of one single-tile mission entity, kept from the board's record of changes: what a
    // tile holds changes only through its calls, which mark it there, and a tile whose entities
    // change by their own state is on the record's changing list. So the tiles that hold a match
    // are kept by their place, and each ask reads again only the tiles marked since the last and
    // the changing ones. A copy starts afresh, as its reader does.
    struct MissionCount {
        MissionCount() = default;
        MissionCount(const MissionCount&) {}
        MissionCount& operator=(const MissionCount&) = delete;

        host::Ref<const Entity> missionEntity;  // held, so that no other entity comes to its address
        TileChanges::Reader reader;
        std::vector<bool> holds;  // by place: whether the tile holds a match
        int count = 0;
    };
    // A board asks of a few mission entities at most; each kept count marks the board's changes.
    static constexpr std::size_t kKeptMissionCounts = 4;
    // The kept count of `missionEntity`, made on its first ask; null where none can be kept.
    MissionCount* KeptMissionCount(const Entity& missionEntity);
    std::vector<MissionCount> missionCounts_;  // a clone keeps its own
};

// The level editor's controller.
class EditGameController : public GameController, public virtual IEditGameController {
  public:
    EditGameController(IGameInitializer& initializer, IEditGameView* view);

    const std::string& Description() const override { return description_; }
    void SetDescription(std::string description) override { description_ = std::move(description); }
    IEditGameView* View() const override { return view_; }
    const EntityList& ForPlacementEntities() const { return initializer_->ForPlacementEntities(); }

    void OnAddEntity(Tile& tile, Tile& extraTile, Entity& entity) override;
    void OnUpdateTile(Tile& tile) override;
    void OnChangeEntity(Tile& tile, Entity& entity) override;
    void SendCreateEntity(Tile& tile, Entity& entity, bool isLoading, bool ignoreMission = false) override;
    host::Task<> SendDestroyEntity(Tile& tile, Entity& entity, bool ignoreMission = false,
                                   bool ignoreEffect = false, HitType hitType = HitType::NONE) override;
    virtual void DestroySelf() {}

  protected:
    void OnLoadStarted() override;
    void OnLoadCompleted() override;
    void OnCreateTile(Tile& tile) override;
    void OnCreateMission(Mission& mission) override {}

  private:
    std::string description_;
    IEditGameView* view_;
};

}  // namespace kestrova

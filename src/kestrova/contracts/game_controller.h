#pragma once
// The level model's contract, as entities, missions, settings, abilities and views see it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

class IRect;

// The error of a typed lookup whose first match is of another type.
class InvalidConversion : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Controllers are counted objects; the contracts share one Counted base, so a task that takes a
// controller by reference keeps it alive.
class IGameController : public virtual host::Counted {
  public:
    virtual void InitializeAfterLoad() = 0;
    virtual int GetAllowedMove() const = 0;
    virtual void SetAllowedMove(int value) = 0;
    virtual int Width() const = 0;
    virtual void SetWidth(int value) = 0;
    virtual int Height() const = 0;
    virtual void SetHeight(int value) = 0;
    virtual const std::string& Author() const = 0;
    virtual void SetAuthor(std::string author) = 0;
    virtual void AddAllowedMove(int move) = 0;
    virtual std::vector<host::Ref<Mission>>& Missions() = 0;
    // The missions for a caller that only asks them what they answer, as the board's own check of
    // the goals does: the list is not lent out, so whatever keeps the missions' last answer keeps it.
    virtual const std::vector<host::Ref<Mission>>& ReadMissions() const = 0;
    virtual TileList& Tiles() = 0;
    // Which of the tiles changed, for each pass that reads it (`TileChanges`); null until the board
    // wires its tiles, and a new record each time it does.
    virtual TileChanges* Changes() = 0;
    // The board's spare same-colour groups, which its tiles' walks take; a clone has its own.
    virtual ColorGroupPool& GroupPool() = 0;
    virtual TileLinks GetDropDirectionTiles(const Tile& tile) = 0;
    virtual TileLinks GetDropDirectionTilesExceptPortal(const Tile& tile) = 0;
    virtual TileLinks GetDropDirectionTilesInARow(const Tile& tile) = 0;
    virtual TileLinks GetRiseDirectionTilesExceptPortal(const Tile& tile) = 0;
    virtual TileLinks GetRiseDirectionTiles(const Tile& tile) = 0;
    // Column by column, bottom to top; positions off the board give empty entries.
    virtual TileLinks GetRectAreaTiles(int x, int y, int width, int height) = 0;
    virtual TileLinks GetRectAreaTiles(const IRect& rect) = 0;
    virtual std::vector<host::Ref<GlobalSetting>>& GlobalSettings() = 0;
    // GetGlobalSetting<NormalPieceGlobalSetting>(NORMAL_PIECE): the colour weights, which every new
    // piece reads, found without walking the settings while the list stands as it did.
    virtual NormalPieceGlobalSetting* NormalPieceSetting() = 0;
    virtual IGameInitializer& Initializer() const = 0;
    // What the board uses beyond its level, taken from the initializer when it was made and
    // shared with its clones.
    virtual const BoardServices& Services() const = 0;
    virtual int InitialAllowedMove() const = 0;
    virtual void SetInitialAllowedMove(int value) = 0;
    // Lookups answer null outside the board. A direction without an offset is a caller error.
    virtual Tile* GetTile(int x, int y, Direction direction) const = 0;
    virtual Tile* GetTile(const Tile* tile, Direction direction) const = 0;
    virtual Tile* GetTile(int x, int y) const = 0;
    virtual Tile* GetTile(int index) const = 0;
    virtual Tile* GetTile(const Tile* tile, Direction direction, int distance) const = 0;
    // A clone of the initializer's template for the index, or empty.
    virtual host::Ref<Entity> CreateEntity(EntityIndex index) = 0;
    virtual void OnChangeEntity(Tile& tile, Entity& entity) = 0;
    virtual Tile* GetConveyorTile(const Tile& tile, bool isPrev) const = 0;
    virtual void SendCreateEntity(Tile& tile, Entity& entity, bool isLoading, bool ignoreMission = false) = 0;
    virtual host::Task<> SendDestroyEntity(Tile& tile, Entity& entity, bool ignoreMission = false,
                                           bool ignoreEffect = false, HitType hitType = HitType::NONE) = 0;
    virtual int GetEntityCount(EntityIndex entityIndex) = 0;
    virtual int GetEntityCount(const Entity& entity) = 0;
    virtual int GetEntityCountOfMission(const Entity& missionEntity) = 0;
    virtual GlobalSetting* GetSpawnPieceGlobalSetting(const Entity& entity) = 0;
    virtual void OnAddEntity(Tile& tile, Tile& extraTile, Entity& entity) = 0;
    virtual void OnUpdateTile(Tile& tile) = 0;
    virtual void InitializeBeforeLoad() = 0;
    virtual host::Ref<Tile> CreateTile(int x, int y) = 0;
    virtual void OnChangeAllowedMove(int newAllowedMove) = 0;
    // The board's own tasks that nobody awaits; closed when the board is destroyed.
    virtual host::TaskScope& Tasks() = 0;

    // The first global setting with the index, as a T; null when there is none, and an
    // InvalidConversion when that first match is of another type.
    template <class T>
    T* GetGlobalSetting(GlobalSettingIndex index);
    // CreateEntity as a T; an empty result stays empty, one of another type is an InvalidConversion.
    template <class T>
    host::Ref<T> CreateEntity(EntityIndex index);
};

class IEditGameController : public virtual IGameController {
  public:
    virtual const std::string& Description() const = 0;
    virtual void SetDescription(std::string description) = 0;
    virtual IEditGameView* View() const = 0;
};

}  // namespace kestrova

// The typed lookups need the complete setting and entity classes.
#include "kestrova/model/entity.h"
#include "kestrova/model/global_setting.h"

namespace kestrova {

template <class T>
T* IGameController::GetGlobalSetting(GlobalSettingIndex index) {
    for (auto& setting : GlobalSettings()) {
        if (!setting || setting->Index() != index) continue;
        if (auto* typed = GlobalSetting::Cast<T>(*setting)) return typed;
        throw InvalidConversion("global setting " + std::to_string(ToInt(index)) + " is of another type");
    }
    return nullptr;
}

template <class T>
host::Ref<T> IGameController::CreateEntity(EntityIndex index) {
    host::Ref<Entity> entity = CreateEntity(index);
    if (!entity) return {};
    auto typed = entity.As<T>();
    if (!typed) throw InvalidConversion("entity " + std::to_string(ToInt(index)) + " is of another type");
    return typed;
}

}  // namespace kestrova

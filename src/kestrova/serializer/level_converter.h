/*
 * Moves a level between records and a live controller, with the level converter handing tiles,
 * missions and settings to converters of their own, and tiles and missions handing on their
 * entities. Loading clones the initializer's template for an index and lays the stored parameter
 * over it, so the template supplies whatever cannot be read. Saving is stricter: an object without
 * its parameter throws and ends the save. The converters hold nothing but a reference to the
 * serializer, which must outlive them. A parameter that itself holds entities leads back into
 * these converters through that serializer.
 */
#pragma once
// Turns a level held as records into a controller's board and back. The converters never know
// which form they work on: they see the records of level_records.h and reach the parameters only
// through the form's parameter serializer S, which offers
//
//   using Carrier = ...;                         // Bytes or std::string
//   IGameInitializer& Initializer();
//   Carrier Serialize(const Parameter&);         // throws when it cannot
//   std::unique_ptr<Parameter> Deserialize(const std::optional<Carrier>&, const std::type_info*);
//                                                // null for "nothing", throws when unreadable
//
// A load logs and goes on where one object fails (an index without a template, an unreadable
// parameter); structural faults of the records are raised to the caller.

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/core/counted.h"
#include "host/core/log.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/entity_list.h"
#include "kestrova/model/global_setting.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/parameter.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova/serializer/level_names.h"
#include "kestrova/serializer/level_records.h"

namespace kestrova {

// The category of the level loader's lines.
inline constexpr const char* kLevelLog = "Kestrova";

// A record that lacks what the level needs (a tile list, a tile's entity list, a mission list).
class LevelFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// One overload for each carrier type, so that ReadParameter can log a failure without knowing the
// form.
std::string ParameterText(const std::optional<Bytes>& carrier);
std::string ParameterText(const std::optional<std::string>& carrier);
std::string ExceptionText(std::exception_ptr error);

// Reads one parameter into an object that holds it; keeps the object's template parameter when
// it cannot. The parameter's OnDeserialize hook runs inside the guard, so that derived members
// (a colour list's indices) are in place before the object takes the parameter.
template <class S, class SetFn>
void ReadParameter(S& serializer, const std::optional<typename S::Carrier>& carrier,
                   const std::type_info* type, const char* converter, SetFn&& set) {
    // The check for a null type sits inside the guard, so an object that takes no parameter is
    // logged like other failures and does not stop the load.
    try {
        if (!type) throw std::invalid_argument("the object takes no parameter");
        auto value = serializer.Deserialize(carrier, type);
        // Null means a text that reads as nothing, which is not an error: the object keeps its
        // parameter, and a line is logged only if editor warnings are on.
        if (!value) {
            if (EditorLogger::EnableLogWarning())
                host::LogWarning(kLevelLog, "<color=yellow>Parameter Deserialize Failed: {}</color>",
                                 converter);
            return;
        }
        value->OnDeserialize();
        set(*value);
    } catch (...) {
        // Failures of the hook and of `set` end here too. Nothing is returned, so the caller
        // cannot tell whether the parameter was taken.
        host::LogError(kLevelLog, "<color=red>Deserialize Failed: {}</color>",
                       ExceptionText(std::current_exception()));
        host::LogError(kLevelLog, "<color=red>data.extraParameter: {}</color>", ParameterText(carrier));
    }
}

}  // namespace detail

template <class S>
class EntityConverter {
  public:
    using Record = EntityRecord<typename S::Carrier>;
    explicit EntityConverter(S& serializer) : serializer_(serializer) {}

    // A clone of the template for the record's index, filled from it; null (with a warning) when
    // the initializer has no such template.
    host::Ref<Entity> CreateEntity(const Record& record) {
        // Looked up by the record's number cast to the enum without a range check; a number
        // outside it simply finds no template.
        const auto& templates = serializer_.Initializer().EntityTemplates();
        const auto found = templates.find(static_cast<EntityIndex>(record.index));
        if (found == templates.end() || !found->second) {
            host::LogWarning(kLevelLog, "Initializer.EntityTemplates Not Contain {}",
                             EnumText(static_cast<EntityIndex>(record.index)));
            return {};
        }
        // The template serves all entities of this index, so only a clone may be changed.
        auto entity = found->second->Clone();
        Deserialize(*entity, record);
        return entity;
    }

    // The display type is set before the parameter is tried, so it is taken over even when the
    // parameter cannot be read. The record's index is not compared with the entity's; the caller
    // has to bring a matching pair.
    void Deserialize(Entity& entity, const Record& record) {
        entity.displayType = record.displayType;
        detail::ReadParameter(serializer_, record.extraParameter, entity.GetParameterType(),
                              "EntityConverter",
                              [&](const Parameter& value) { entity.SetParameter(&value); });
    }

    void Serialize(Record& record, Entity& entity) {
        // The const is cast away for the OnSerialize hook, which works on the entity's own
        // parameter and not on a copy.
        auto* parameter = const_cast<Parameter*>(entity.GetParameter());
        if (!parameter) {
            throw std::invalid_argument(
                fmt::format("entity {} has no parameter to store", EnumText(entity.Index())));
        }
        // Has to come before Serialize, so that what the hook updates is what gets stored.
        // ReadParameter runs the matching OnDeserialize hook on loading.
        parameter->OnSerialize();
        record.index = static_cast<std::int32_t>(entity.Index());
        record.displayType = entity.displayType;
        record.extraParameter = serializer_.Serialize(*parameter);
    }

  private:
    S& serializer_;
};

template <class S>
class MissionConverter {
  public:
    using Record = MissionRecord<typename S::Carrier>;
    explicit MissionConverter(S& serializer) : serializer_(serializer) {}

    // Null, logged as an error, when the index has no template. LoadMissions keeps that null as an
    // empty slot, so the missions after it do not move up.
    host::Ref<Mission> CreateMission(const Record& record) {
        const auto& templates = serializer_.Initializer().MissionTemplates();
        const auto found = templates.find(static_cast<MissionIndex>(record.missionIndex));
        if (found == templates.end() || !found->second) {
            host::LogError(kLevelLog, "<color=red>CreateMission Failed: {}</color>",
                           EnumText(static_cast<MissionIndex>(record.missionIndex)));
            return {};
        }
        auto mission = found->second->Clone();
        Deserialize(record, *mission);
        return mission;
    }

    // The entity comes first, and when its record is missing the parameter is not tried either. An
    // entity index without a template raises nothing: CreateEntity returns null, the mission is
    // left without an entity, and the parameter is still read.
    void Deserialize(const Record& record, Mission& mission) {
        try {
            if (!record.entityData) throw LevelFormatError("the mission record has no entity record");
            mission.missionEntity = EntityConverter<S>(serializer_).CreateEntity(*record.entityData);
        } catch (...) {
            // The template's mission entity and parameter stay.
            host::LogError(kLevelLog, "<color=red>Deserialize Failed: {}</color>",
                           detail::ExceptionText(std::current_exception()));
            host::LogError(kLevelLog, "<color=red>data.extraParameter: {}</color>",
                           detail::ParameterText(record.extraParameter));
            return;
        }
        detail::ReadParameter(serializer_, record.extraParameter, mission.GetParameterType(),
                              "MissionConverter",
                              [&](const Parameter& value) { mission.SetParameter(&value); });
    }

    // A throw leaves the record partly filled, so the caller must drop it; the level save does so
    // by letting the exception pass.
    void Serialize(Record& record, const Mission& mission) {
        record.missionIndex = static_cast<std::int32_t>(mission.Index());
        const auto* parameter = mission.GetParameter();
        if (!parameter) throw std::invalid_argument("JsonSerializer: Value Must Exist!!!");
        record.extraParameter = serializer_.Serialize(*parameter);
        record.entityData.emplace();
        if (!mission.missionEntity)
            throw std::invalid_argument("a mission without its entity cannot be stored");
        EntityConverter<S>(serializer_).Serialize(*record.entityData, *mission.missionEntity);
    }

  private:
    S& serializer_;
};

template <class S>
class GlobalSettingConverter {
  public:
    using Record = GlobalSettingRecord<typename S::Carrier>;
    explicit GlobalSettingConverter(S& serializer) : serializer_(serializer) {}

    // Clones the first of the initializer's settings with the record's index, skipping empty
    // entries. The clone does not join the level: LoadGlobalSettings only takes its parameter.
    host::Ref<GlobalSetting> CreateGlobalSetting(const Record& record) {
        for (const auto& prototype : serializer_.Initializer().GlobalSettings()) {
            if (!prototype || static_cast<std::int32_t>(prototype->Index()) != record.index) continue;
            auto setting = prototype->Clone();
            Deserialize(record, *setting);
            return setting;
        }
        host::LogWarning(kLevelLog, "<color=red>Initializer.CreateGlobalSetting Not Contain {}</color>",
                         EnumText(static_cast<GlobalSettingIndex>(record.index)));
        return {};
    }

    // GetParameterType gives a reference here, so the type handed on is never null, unlike the
    // pointer an entity or a mission gives.
    void Deserialize(const Record& record, GlobalSetting& setting) {
        detail::ReadParameter(serializer_, record.extraParameter, &setting.GetParameterType(),
                              "GlobalSettingConverter",
                              [&](const Parameter& value) { setting.SetParameter(value); });
    }

    void Serialize(Record& record, const GlobalSetting& setting) {
        record.index = static_cast<std::int32_t>(setting.Index());
        const auto* parameter = setting.GetParameter();
        if (!parameter) throw std::invalid_argument("JsonSerializer: Value Must Exist!!!");
        record.extraParameter = serializer_.Serialize(*parameter);
    }

  private:
    S& serializer_;
};

template <class S>
class TileConverter {
  public:
    using Record = TileRecord<typename S::Carrier>;
    explicit TileConverter(S& serializer) : serializer_(serializer) {}

    void Deserialize(const Record& record, Tile& tile) {
        tile.SetVisible(record.visible);
        tile.SetCanPassThroughPiece(record.canPassThroughPiece);
        std::vector<Direction> directions;
        // The list wins when it has an entry; a missing or empty one falls back to the single
        // direction, so the tile always gets at least one. With dropDirection 1, the list 2, 3
        // gives 2 and 3, and an empty list gives 1.
        if (record.dropDirections && !record.dropDirections->empty()) {
            for (const auto direction : *record.dropDirections)
                directions.push_back(static_cast<Direction>(direction));
        } else {
            directions.push_back(static_cast<Direction>(record.dropDirection));
        }
        tile.SetDropDirections(std::move(directions));
        // An empty list is accepted; only a missing one stops the load. The tile's visibility and
        // directions have been set by then.
        if (!record.entities) throw LevelFormatError("a tile record has no entity list");
        EntityConverter<S> entities(serializer_);
        // The entities are gathered first and handed over in a single ReplaceEntities call, in
        // stored order. An index without a template puts a null among them.
        EntityList created;
        created.reserve(record.entities->size());
        for (const auto& entity : *record.entities)
            created.push_back(entities.CreateEntity(entity));
        try {
            tile.ReplaceEntities(created);
        } catch (const std::exception& error) {
            host::LogError(kLevelLog, "<color=red>Entity Conversion Failed: {} </color>", error.what());
            // Unlike a parameter that cannot be read, a refused entity list ends the load, so the
            // error is passed on after logging.
            throw;
        }
    }

    void Serialize(Record& record, const Tile& tile) {
        record.visible = tile.IsVisible();
        record.canPassThroughPiece = tile.CanPassThroughPiece();
        // Directions are saved as a list even when there is only one. The record's single
        // dropDirection keeps its default, which loading uses when the list is empty.
        auto& directions = record.dropDirections.emplace();
        for (const auto direction : tile.DropDirections())
            directions.push_back(static_cast<std::int32_t>(direction));
        auto& entities = record.entities.emplace();
        EntityConverter<S> converter(serializer_);
        for (const auto& entity : tile.Entities().List()) {
            if (!entity) throw std::invalid_argument("a tile holds an empty entity");
            // An entity may decline to be stored on this tile. Asking before emplace_back keeps a
            // blank record out of the list.
            if (!entity->CanSerialize(tile)) continue;
            converter.Serialize(entities.emplace_back(), *entity);
        }
    }

  private:
    S& serializer_;
};

template <class S>
class LevelConverter {
  public:
    using Record = LevelRecord<typename S::Carrier>;
    explicit LevelConverter(S& serializer) : serializer_(serializer) {}

    // The caller runs InitializeBeforeLoad before and InitializeAfterLoad after.
    void LoadLevel(const Record& level, IGameController& controller) {
        // The size is set before LoadTiles asks the controller for its first tile.
        controller.SetWidth(level.width);
        controller.SetHeight(level.height);
        controller.SetAuthor(level.author.value_or(std::string()));
        LoadTiles(level, controller);
        controller.SetAllowedMove(level.allowedMove);
        // The current and the initial number of moves both start from the stored one. Save writes
        // back what GetAllowedMove answers.
        controller.SetInitialAllowedMove(level.allowedMove);
        LoadMissions(level, controller);
        LoadGlobalSettings(level, controller);
    }

    void Save(Record& level, IGameController& controller) {
        level.width = controller.Width();
        level.height = controller.Height();
        level.allowedMove = controller.GetAllowedMove();
        level.author = controller.Author();
        auto& tiles = level.tiles.emplace();
        TileConverter<S> tileConverter(serializer_);
        // Tiles are stored without coordinates. LoadTiles works out their places from their order,
        // so the controller's list has to run row by row.
        for (const auto& tile : controller.Tiles()) {
            if (!tile) throw std::invalid_argument("the board holds an empty tile");
            tileConverter.Serialize(tiles.emplace_back(), *tile);
        }
        auto& missions = level.missions.emplace();
        MissionConverter<S> missionConverter(serializer_);
        // Empty slots are not stored. Loading pads the list at its end, so missions behind a gap
        // move up.
        for (const auto& mission : controller.Missions())
            if (mission) missionConverter.Serialize(missions.emplace_back(), *mission);
        auto& settings = level.globalSettings.emplace();
        GlobalSettingConverter<S> settingConverter(serializer_);
        for (const auto& setting : controller.GlobalSettings()) {
            // An empty setting fails the save, where an empty mission slot is passed over.
            if (!setting) throw std::invalid_argument("the level holds an empty global setting");
            settingConverter.Serialize(settings.emplace_back(), *setting);
        }
    }

  private:
    void LoadTiles(const Record& level, IGameController& controller) {
        if (!level.tiles) throw LevelFormatError("the level record has no tile list");
        TileConverter<S> converter(serializer_);
        const std::int64_t width = level.width;
        for (std::size_t i = 0; i < level.tiles->size(); ++i) {
            // The place follows from the position in the list: with a width of 9, tile 21 goes to
            // x 3, y 2. The height plays no part in it.
            const auto index = static_cast<std::int64_t>(i);
            // A width of 0 (or a damaged negative one) puts every tile in the first row.
            const auto x = width > 0 ? index % width : index;
            const auto y = width > 0 ? index / width : 0;
            auto tile = controller.CreateTile(static_cast<int>(x), static_cast<int>(y));
            // An absent record leaves the tile as CreateTile made it. The tile still joins the
            // list, so the ones after it keep their positions.
            if (!(*level.tiles)[i].absent) converter.Deserialize((*level.tiles)[i], *tile);
            controller.Tiles().push_back(std::move(tile));
        }
    }

    void LoadMissions(const Record& level, IGameController& controller) {
        if (!level.missions) throw std::invalid_argument("the level record has no mission list");
        MissionConverter<S> converter(serializer_);
        std::vector<host::Ref<Mission>> missions;
        missions.reserve(level.missions->size());
        for (const auto& record : *level.missions)
            missions.push_back(converter.CreateMission(record));
        // A negative count is raised to 0, since the cast would make a huge size of it. With a
        // count of 4, two records give two missions and two empty slots, and six records lose the
        // last two. Those two are created before they are dropped, so their failures are still
        // logged.
        const auto count = static_cast<std::size_t>(std::max(0, controller.Initializer().MissionCount()));
        // The first `count` of them, or all of them padded with empty slots.
        missions.resize(count);
        // Replaced in one go once all missions are made, so a throw on the way leaves the
        // controller's list as it was.
        controller.Missions() = std::move(missions);
    }

    void LoadGlobalSettings(const Record& level, IGameController& controller) {
        // Settings are optional, unlike tiles and missions: without a list the controller's own
        // stay as they are, and their InitializeAfterLoad is not called from here.
        if (!level.globalSettings) return;
        GlobalSettingConverter<S> converter(serializer_);
        for (const auto& record : *level.globalSettings) {
            auto stored = converter.CreateGlobalSetting(record);
            if (!stored) continue;
            for (const auto& target : controller.GlobalSettings()) {
                // The controller keeps its own setting objects and takes over only the stored
                // parameter. The first equal one gets it and ends the search; a stored setting
                // without an equal here has no effect.
                if (!target || !target->IsEqual(stored.Get())) continue;
                if (const auto* parameter = stored->GetParameter()) target->SetParameter(*parameter);
                // Called after SetParameter so that it works with the loaded values. It runs even
                // when the stored setting brought no parameter.
                target->InitializeAfterLoad(controller);
                break;
            }
        }
    }

    S& serializer_;
};

}  // namespace kestrova

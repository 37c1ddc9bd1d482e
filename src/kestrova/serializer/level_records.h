#pragma once
// The records of one level, shared by the binary form (the level files that ship) and the JSON
// form (the level editor's text). Each record lists its members once; the carrier C is what an
// entity, mission or setting stores its parameter in: the bytes of one parameter record in the
// binary form, a JSON text in the JSON form.
//
// The member order is the byte order of a level file and the key order of a level text, so it
// only ever grows at the end. Members that only one form stores are named in their Fields.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrova/serializer/binary_record.h"

namespace kestrova {

template <class C>
struct EntityRecord {
    std::int32_t index = 0;
    std::int32_t displayType = 0;
    std::optional<C> extraParameter;
};
template <class V, class C>
void Fields(V& v, EntityRecord<C>& r) {
    v("index", r.index);
    v("displayType", r.displayType);
    v("extraParameter", r.extraParameter);
}

template <class C>
struct MissionRecord {
    std::int32_t missionIndex = 0;
    std::optional<EntityRecord<C>> entityData;
    std::optional<C> extraParameter;
};
template <class V, class C>
void Fields(V& v, MissionRecord<C>& r) {
    v("missionIndex", r.missionIndex);
    v("entityData", r.entityData);
    v("extraParameter", r.extraParameter);
}

template <class C>
struct GlobalSettingRecord {
    std::int32_t index = 0;
    std::optional<C> extraParameter;
};
template <class V, class C>
void Fields(V& v, GlobalSettingRecord<C>& r) {
    v("index", r.index);
    v("extraParameter", r.extraParameter);
}

template <class C>
struct TileRecord {
    bool visible = false;
    bool canPassThroughPiece = false;
    std::optional<std::vector<std::int32_t>> dropDirections;
    // The older single drop direction: a level text still carries it, the binary form never did
    // (so a binary tile reads 0, DOWN, here).
    std::int32_t dropDirection = 0;
    std::optional<std::vector<EntityRecord<C>>> entities;
    // Read from a JSON null in the tile list: the tile stays as the board made it. Not stored.
    bool absent = false;
};
template <class V, class C>
void Fields(V& v, TileRecord<C>& r) {
    v("visible", r.visible);
    v("canPassThroughPiece", r.canPassThroughPiece);
    v("dropDirections", r.dropDirections);
    if constexpr (V::kForm == RecordForm::Json) v("dropDirection", r.dropDirection);
    v("entities", r.entities);
}

template <class C>
struct LevelRecord {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<std::vector<TileRecord<C>>> tiles;
    std::int32_t allowedMove = 0;
    std::optional<std::vector<MissionRecord<C>>> missions;
    std::optional<std::vector<GlobalSettingRecord<C>>> globalSettings;
    std::optional<std::string> author;
    // The level editor's free text; only the JSON form keeps it.
    std::optional<std::string> description;
};
template <class V, class C>
void Fields(V& v, LevelRecord<C>& r) {
    v("width", r.width);
    v("height", r.height);
    v("tiles", r.tiles);
    v("allowedMove", r.allowedMove);
    v("missions", r.missions);
    v("globalSettings", r.globalSettings);
    v("author", r.author);
    if constexpr (V::kForm == RecordForm::Json) v("description", r.description);
}

using BinaryLevel = LevelRecord<Bytes>;
using BinaryTile = TileRecord<Bytes>;
using BinaryEntity = EntityRecord<Bytes>;
using BinaryMission = MissionRecord<Bytes>;
using BinaryGlobalSetting = GlobalSettingRecord<Bytes>;

using JsonLevel = LevelRecord<std::string>;
using JsonTile = TileRecord<std::string>;
using JsonEntity = EntityRecord<std::string>;
using JsonMission = MissionRecord<std::string>;
using JsonGlobalSetting = GlobalSettingRecord<std::string>;

// "(LevelData: {width}, {height}, moves: {allowedMove})", for logs.
template <class C>
std::string Describe(const LevelRecord<C>& level) {
    return "(LevelData: " + std::to_string(level.width) + ", " + std::to_string(level.height) +
           ", moves: " + std::to_string(level.allowedMove) + ")";
}

}  // namespace kestrova

#pragma once
// The names that the level loader's lines give indexes: the enumerator's name, or its number when
// it names none.

#include <string>
#include <utility>

#include "kestrova/contracts/enums.h"

namespace kestrova {

namespace detail {

template <class E, std::size_t N>
std::string NameIn(const std::pair<E, const char*> (&names)[N], E value) {
    for (const auto& [key, name] : names)
        if (key == value) return name;
    return std::to_string(static_cast<std::int32_t>(value));
}

}  // namespace detail

inline std::string EnumText(EntityIndex index) {
    static constexpr std::pair<EntityIndex, const char*> kNames[] = {
        {EntityIndex::NONE, "NONE"},
        {EntityIndex::NORMAL_PIECE, "NORMAL_PIECE"},
        {EntityIndex::MULTI_ENTITY, "MULTI_ENTITY"},
    };
    return detail::NameIn(kNames, index);
}

inline std::string EnumText(MissionIndex index) {
    static constexpr std::pair<MissionIndex, const char*> kNames[] = {
        {MissionIndex::NONE, "NONE"},
        {MissionIndex::DESTROY_ENTITY, "DESTROY_ENTITY"},
        {MissionIndex::ELIMINATE_ENTITY, "ELIMINATE_ENTITY"},
        {MissionIndex::HIT_ENTITY, "HIT_ENTITY"},
        {MissionIndex::FILL_ENTITY, "FILL_ENTITY"},
        {MissionIndex::ELIMINATE_DURABILITY_ENTITY, "ELIMINATE_DURABILITY_ENTITY"},
        {MissionIndex::MERGE_SPECIAL_PIECE, "MERGE_SPECIAL_PIECE"},
        {MissionIndex::REACH_TO_SCORE, "REACH_TO_SCORE"},
    };
    return detail::NameIn(kNames, index);
}

inline std::string EnumText(GlobalSettingIndex index) {
    static constexpr std::pair<GlobalSettingIndex, const char*> kNames[] = {
        {GlobalSettingIndex::NONE, "NONE"},
        {GlobalSettingIndex::NORMAL_PIECE, "NORMAL_PIECE"},
        {GlobalSettingIndex::SPAWN_PIECE, "SPAWN_PIECE"},
        {GlobalSettingIndex::SCORE, "SCORE"},
        {GlobalSettingIndex::CAMERA, "CAMERA"},
        {GlobalSettingIndex::CASCADING, "CASCADING"},
        {GlobalSettingIndex::MYSTERY, "MYSTERY"},
        {GlobalSettingIndex::TIME_BOMB, "TIME_BOMB"},
        {GlobalSettingIndex::DIFFICULTY, "DIFFICULTY"},
        {GlobalSettingIndex::PIECE_SPREADER, "PIECE_SPREADER"},
        {GlobalSettingIndex::BOSS, "BOSS"},
        {GlobalSettingIndex::REVERSE_GRAVITY, "REVERSE_GRAVITY"},
        {GlobalSettingIndex::BOOSTER, "BOOSTER"},
    };
    return detail::NameIn(kNames, index);
}

}  // namespace kestrova

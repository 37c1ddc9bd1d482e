/*
 * Turns entity, mission and global setting indexes into text. The EnumText overloads, picked by
 * the argument's enum type, each hold a constant table that pairs enumerators with texts and pass
 * it to detail::NameIn, which searches it and falls back to the decimal number. They keep no
 * changeable state, so calls need no order and may run on several threads at once. The level
 * records hold their indexes as plain std::int32_t, and an integer does not turn into an enum by
 * itself, so such a value must first be cast to the matching enum.
 */
#pragma once
// The names that the level loader's lines give indexes: the enumerator's name, or its number when
// it names none.

#include <string>
#include <utility>

#include "kestrova/contracts/enums.h"

namespace kestrova {

namespace detail {

// Taking the table as a reference to an array lets the compiler deduce the row count N, so the
// loop covers exactly the rows written and no length has to be kept in step. A table passed as a
// pointer would not match. E is deduced from both the rows and the value, so searching one enum's
// table with another enum's value does not compile.
template <class E, std::size_t N>
std::string NameIn(const std::pair<E, const char*> (&names)[N], E value) {
    // The first equal key wins. Row order therefore changes only the number of comparisons, unless
    // two enumerators share a value: then the upper row's text is returned for both.
    for (const auto& [key, name] : names)
        if (key == value) return name;
    // Reached when no row holds the value, for example after a cast from a number that the enum
    // does not name. The cast is needed because a scoped enum does not convert to a number by
    // itself. With no matching row, 9999 gives "9999" and -5 gives "-5", so the caller still sees
    // which index it was.
    return std::to_string(static_cast<std::int32_t>(value));
}

}  // namespace detail

// An enumerator added to EntityIndex needs a row here before it shows by name. The compiler does
// not check that the table is complete: without the row the code still builds and the text is the
// number.
inline std::string EnumText(EntityIndex index) {
    // Being static constexpr, the rows are built at compile time, so a call neither fills the
    // table nor checks whether it has been filled. The texts are string literals that live as long
    // as the program. They are not derived from the enumerators, so a renamed enumerator needs its
    // text changed by hand.
    static constexpr std::pair<EntityIndex, const char*> kNames[] = {
        {EntityIndex::NONE, "NONE"},
        {EntityIndex::NORMAL_PIECE, "NORMAL_PIECE"},
        {EntityIndex::LINE_PIECE, "LINE_PIECE"},
        {EntityIndex::BOMB_PIECE, "BOMB_PIECE"},
        {EntityIndex::RAINBOW_PIECE, "RAINBOW_PIECE"},
        {EntityIndex::CROSS_PIECE, "CROSS_PIECE"},
        {EntityIndex::MOVABLE_BLOCKER_PIECE, "MOVABLE_BLOCKER_PIECE"},
        {EntityIndex::FIXED_BLOCKER_PIECE, "FIXED_BLOCKER_PIECE"},
        {EntityIndex::FIXED_COLOR_BLOCKER_PIECE, "FIXED_COLOR_BLOCKER_PIECE"},
        {EntityIndex::TREASURE_PIECE, "TREASURE_PIECE"},
        {EntityIndex::CLIMBER_PIECE, "CLIMBER_PIECE"},
        {EntityIndex::MYSTERY_PIECE, "MYSTERY_PIECE"},
        {EntityIndex::TIME_BOMB_PIECE, "TIME_BOMB_PIECE"},
        {EntityIndex::GROW_PIECE, "GROW_PIECE"},
        {EntityIndex::SHORT_CROSS_PIECE, "SHORT_CROSS_PIECE"},
        {EntityIndex::FIXED_SPECIAL_BLOCKER_PIECE, "FIXED_SPECIAL_BLOCKER_PIECE"},
        {EntityIndex::NORMAL_CONVEYOR, "NORMAL_CONVEYOR"},
        {EntityIndex::TURN_ON_PIECE, "TURN_ON_PIECE"},
        {EntityIndex::MAKE_GROW_PIECE, "MAKE_GROW_PIECE"},
        {EntityIndex::FIXED_DURABLE_COLOR_BLOCKER_PIECE, "FIXED_DURABLE_COLOR_BLOCKER_PIECE"},
        {EntityIndex::DESTROY_WITH_SHADE_BLOCKER_PIECE, "DESTROY_WITH_SHADE_BLOCKER_PIECE"},
        {EntityIndex::FIXED_SPECIAL_RECT_BLOCKER_PIECE, "FIXED_SPECIAL_RECT_BLOCKER_PIECE"},
        {EntityIndex::MOVABLE_SPECIAL_BLOCKER_PIECE, "MOVABLE_SPECIAL_BLOCKER_PIECE"},
        {EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE, "MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE"},
        {EntityIndex::REGENERATE_BLOCKER_PIECE, "REGENERATE_BLOCKER_PIECE"},
        {EntityIndex::MOVABLE_COLOR_BLOCKER_PIECE, "MOVABLE_COLOR_BLOCKER_PIECE"},
        {EntityIndex::HIT_REACTION_MOBILITY_CHANGEABLE_BLOCKER_PIECE,
         "HIT_REACTION_MOBILITY_CHANGEABLE_BLOCKER_PIECE"},
        {EntityIndex::MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE, "MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE"},
        {EntityIndex::DESTROY_WITH_SPREAD_TREASURE_PIECE, "DESTROY_WITH_SPREAD_TREASURE_PIECE"},
        {EntityIndex::TREASURE_GOAL, "TREASURE_GOAL"},
        {EntityIndex::NORMAL_SHADE, "NORMAL_SHADE"},
        {EntityIndex::FIXED_MATCH_LOCK, "FIXED_MATCH_LOCK"},
        {EntityIndex::MOVABLE_MATCH_LOCK, "MOVABLE_MATCH_LOCK"},
        {EntityIndex::CLIMBER_CHANGER, "CLIMBER_CHANGER"},
        {EntityIndex::PUZZLE, "PUZZLE"},
        {EntityIndex::ADD_MOVE_PIECE, "ADD_MOVE_PIECE"},
        {EntityIndex::GENERATE_GROW_PIECE, "GENERATE_GROW_PIECE"},
        {EntityIndex::CAPTURE_PIECE, "CAPTURE_PIECE"},
        {EntityIndex::MIXED_BLOCKER_PIECE, "MIXED_BLOCKER_PIECE"},
        {EntityIndex::EAT_COLOR_PIECE, "EAT_COLOR_PIECE"},
        {EntityIndex::HIT_ALL_PIECE, "HIT_ALL_PIECE"},
        {EntityIndex::FLY_AWAY_BLOCKER_PIECE, "FLY_AWAY_BLOCKER_PIECE"},
        {EntityIndex::LINE_RESISTANCE_PIECE, "LINE_RESISTANCE_PIECE"},
        {EntityIndex::CHAMELEON_PIECE, "CHAMELEON_PIECE"},
        {EntityIndex::PERMANENT_BLOCKER_PIECE, "PERMANENT_BLOCKER_PIECE"},
        {EntityIndex::COLLECT_COLOR_PIECE, "COLLECT_COLOR_PIECE"},
        {EntityIndex::PASS_THROUGH_BLOCKER, "PASS_THROUGH_BLOCKER"},
        {EntityIndex::ABSORB_PIECE, "ABSORB_PIECE"},
        {EntityIndex::ABSORBED_COLOR_PIECE, "ABSORBED_COLOR_PIECE"},
        {EntityIndex::PROPAGATE_PIECE, "PROPAGATE_PIECE"},
        {EntityIndex::GROUP_BLOCKER_PIECE, "GROUP_BLOCKER_PIECE"},
        {EntityIndex::FLY_AWAY_PIECE, "FLY_AWAY_PIECE"},
        {EntityIndex::ROLL_UP, "ROLL_UP"},
        {EntityIndex::CHAIN_OBSTACLE_PIECE, "CHAIN_OBSTACLE_PIECE"},
        {EntityIndex::SQUARE_EXPLOSION_PIECE, "SQUARE_EXPLOSION_PIECE"},
        {EntityIndex::SPIN_HIT_PIECE, "SPIN_HIT_PIECE"},
        {EntityIndex::CROSS_EXPLOSION_PIECE, "CROSS_EXPLOSION_PIECE"},
        {EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE, "DIRECTION_CLEAR_BLOCKER_PIECE"},
        {EntityIndex::COLLECT_MISSION_PIECE, "COLLECT_MISSION_PIECE"},
        {EntityIndex::HIT_MISSION_BLOCKER_PIECE, "HIT_MISSION_BLOCKER_PIECE"},
        {EntityIndex::MULTI_COLOR_BLOCKER_PIECE, "MULTI_COLOR_BLOCKER_PIECE"},
        {EntityIndex::PERMANENT_RECHARGEABLE_BLOCKER_PIECE, "PERMANENT_RECHARGEABLE_BLOCKER_PIECE"},
        {EntityIndex::CHANGE_COLOR_BLOCKER_PIECE, "CHANGE_COLOR_BLOCKER_PIECE"},
        {EntityIndex::DEFAULT_CREATOR, "DEFAULT_CREATOR"},
        {EntityIndex::CREATOR_PIECE, "CREATOR_PIECE"},
        {EntityIndex::CAPTURE_LOCK, "CAPTURE_LOCK"},
        {EntityIndex::BLOCKER_LOCK, "BLOCKER_LOCK"},
        {EntityIndex::MOVABLE_CAPTURE_LOCK, "MOVABLE_CAPTURE_LOCK"},
        {EntityIndex::FIXED_CHANGEABLE_LOCK, "FIXED_CHANGEABLE_LOCK"},
        {EntityIndex::UNMOVABLE_MATCH_LOCK, "UNMOVABLE_MATCH_LOCK"},
        {EntityIndex::PASSABLE_BLOCKER_LOCK, "PASSABLE_BLOCKER_LOCK"},
        {EntityIndex::COLLECT_COLOR_LOCK, "COLLECT_COLOR_LOCK"},
        {EntityIndex::SPREAD, "SPREAD"},
        {EntityIndex::ENTRANCE_PORTAL, "ENTRANCE_PORTAL"},
        {EntityIndex::EXIT_PORTAL, "EXIT_PORTAL"},
        {EntityIndex::SWITCH_PANEL, "SWITCH_PANEL"},
        {EntityIndex::CHANGE_COLOR_PANEL, "CHANGE_COLOR_PANEL"},
        {EntityIndex::PERMANENT_ROAD, "PERMANENT_ROAD"},
        {EntityIndex::FOLLOWER_GOAL, "FOLLOWER_GOAL"},
        {EntityIndex::FOLLOWER_BLOCKER_PIECE, "FOLLOWER_BLOCKER_PIECE"},
        {EntityIndex::FOLLOWER_RECEIVER_PIECE, "FOLLOWER_RECEIVER_PIECE"},
        {EntityIndex::FOLLOWER_SENDER_PIECE, "FOLLOWER_SENDER_PIECE"},
        {EntityIndex::REMOVABLE_ROAD, "REMOVABLE_ROAD"},
        {EntityIndex::TOP_WALL, "TOP_WALL"},
        {EntityIndex::RIGHT_WALL, "RIGHT_WALL"},
        {EntityIndex::CLOCKWISE_CONVEYOR, "CLOCKWISE_CONVEYOR"},
        {EntityIndex::COUNTER_CLOCKWISE_CONVEYOR, "COUNTER_CLOCKWISE_CONVEYOR"},
        {EntityIndex::PERMANENT_PIECE_SPREADER, "PERMANENT_PIECE_SPREADER"},
        {EntityIndex::PASS_THROUGH_MATCH_LOCK, "PASS_THROUGH_MATCH_LOCK"},
        {EntityIndex::CREATE_SPECIAL_PIECE_PANEL, "CREATE_SPECIAL_PIECE_PANEL"},
        {EntityIndex::MAKE_DURABLE_COVER_PANEL, "MAKE_DURABLE_COVER_PANEL"},
        {EntityIndex::FILL_COLOR_PIECE, "FILL_COLOR_PIECE"},
        {EntityIndex::DURABLE_COVER, "DURABLE_COVER"},
        {EntityIndex::BOSS_PIECE, "BOSS_PIECE"},
        {EntityIndex::MOVING_MOLE_PIECE, "MOVING_MOLE_PIECE"},
        {EntityIndex::PERMANENT_NORMAL_PIECE_SPREADER, "PERMANENT_NORMAL_PIECE_SPREADER"},
        {EntityIndex::MISSION_ENTITY_SPREADER, "MISSION_ENTITY_SPREADER"},
        {EntityIndex::MOVABLE_DESTROY_WITH_PIECE_SPREADER, "MOVABLE_DESTROY_WITH_PIECE_SPREADER"},
        {EntityIndex::REVERSE_GRAVITY_PANEL, "REVERSE_GRAVITY_PANEL"},
        {EntityIndex::REVERSE_GRAVITY_FILL_PIECE, "REVERSE_GRAVITY_FILL_PIECE"},
        {EntityIndex::REVERSE_GRAVITY_ENTRANCE_PORTAL, "REVERSE_GRAVITY_ENTRANCE_PORTAL"},
        {EntityIndex::REVERSE_GRAVITY_EXIT_PORTAL, "REVERSE_GRAVITY_EXIT_PORTAL"},
        {EntityIndex::TILE_MODIFIER, "TILE_MODIFIER"},
        {EntityIndex::DROP_DIRECTION_MODIFIER, "DROP_DIRECTION_MODIFIER"},
        {EntityIndex::BLANK_MODIFIER, "BLANK_MODIFIER"},
        {EntityIndex::ERASE_PIECE_MODIFIER, "ERASE_PIECE_MODIFIER"},
        {EntityIndex::DUMMY, "DUMMY"},
        {EntityIndex::MULTI_ENTITY, "MULTI_ENTITY"},
        {EntityIndex::SCORE_DISPLAYER, "SCORE_DISPLAYER"},
    };
    // The search is linear, so an index near the end of this long table, or one without a row, is
    // compared with nearly every row or all of them. That is fine for occasional text, but worth
    // knowing before calling this in a tight loop.
    return detail::NameIn(kNames, index);
}

// Texts are unique only within one enum. "NONE" stands in the mission, entity and global setting
// tables alike, so a caller that mixes kinds in its output has to say which kind the text belongs
// to.
inline std::string EnumText(MissionIndex index) {
    // A row's key must be a MissionIndex, so an enumerator of another enum pasted in here fails to
    // compile, while a wrong text beside a right key does not.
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
    // MissionIndex::HIT_ENTITY differs from the first three keys, matches the fourth and returns
    // "HIT_ENTITY"; the rows below it are not looked at.
    return detail::NameIn(kNames, index);
}

// GlobalSettingIndex shares the text "NORMAL_PIECE" with EntityIndex, though the two are separate
// enums. Casting a setting's number to the wrong enum would still compile and could return a
// believable but wrong name.
inline std::string EnumText(GlobalSettingIndex index) {
    // Rows may be added at any place, since lookup goes by key and not by position; nothing
    // indexes into the array.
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
    // The returned string is the caller's own copy, with no tie to the table.
    return detail::NameIn(kNames, index);
}

}  // namespace kestrova

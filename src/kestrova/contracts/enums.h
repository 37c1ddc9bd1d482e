#pragma once
// Enumerations of the board engine. The numbers are stored in level files and compared by the
// rules, so every value is fixed.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace kestrova {

inline constexpr std::int32_t kIntNone = std::numeric_limits<std::int32_t>::min();

// The tile layer an entity occupies. Hits walk a tile from the highest layer down, so the order of
// the values is the order in which stacked entities shield each other.
enum class Layer : std::int32_t {
    NONE = 0,
    CREATOR = 100,
    PUZZLE = 200,
    SHADE = 300,
    SPREAD = 350,
    CONVEYOR = 400,
    ROAD = 500,
    PANEL = 1000,
    PORTAL = 1001,
    REVERSE_GRAVITY_PORTAL = 1002,
    PIECE = 10000,
    COVER = 15000,
    LOCK = 20000,
    PASS_THROUGH = 20100,
    TOP_WALL = 20500,
    RIGHT_WALL = 20501,
    FOLLOWER = 21000,
    TREASURE_GOAL = 21001,
    CLIMBER_CHANGER = 21002,
    BOSS = 21003,
    END = 21004,
};

// Where an entity is in the hit and destroy sequence of a turn.
enum class MatchState : std::int32_t { READY = 0, HIT = 1, USE_ABILITY = 2, DESTROYED = 3 };

// The purpose of a drawing pass.
enum class DrawMode : std::int32_t {
    GAME = 0,
    EDITOR = 1,
    EDITOR_FOR_PLACEMENT = 2,
    MISSION = 3,
    MISSION_FOR_PLACEMENT = 4,
};

// The place of a cell in a path or conveyor run.
enum class PathType : std::int32_t { NONE = -1, BEGIN = 0, MIDDLE = 1, END = 2, SINGLE = 3 };

// Board directions; y grows upwards, and adding 2 turns a direction by a quarter clockwise.
enum class Direction : std::int32_t {
    NONE = kIntNone,
    DOWN = 0,
    DOWN_LEFT = 1,
    LEFT = 2,
    UP_LEFT = 3,
    UP = 4,
    UP_RIGHT = 5,
    RIGHT = 6,
    DOWN_RIGHT = 7,
    LENGTH = 8,
};

struct Offset {
    int dx;
    int dy;
};

// One offset per direction, in the order of the values.
inline constexpr Offset kDirectionOffsets[8] = {
    {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1},
};

inline constexpr bool IsBoardDirection(Direction direction) {
    const auto value = static_cast<std::int32_t>(direction);
    return value >= 0 && value < 8;
}

// The offset of one of the eight directions; any other value is a caller error.
inline Offset OffsetOf(Direction direction) {
    if (!IsBoardDirection(direction))
        throw std::out_of_range("direction has no offset: " +
                                std::to_string(static_cast<std::int32_t>(direction)));
    return kDirectionOffsets[static_cast<std::int32_t>(direction)];
}

// A broken invariant of the board (unlocking a free counter, a second entity on a taken layer).
class ConstraintError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Thrown by the direction helpers for a value they do not turn.
class NotImplemented : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

std::string ToString(Direction direction);
Direction Opposite(Direction direction);
Direction NextClockwise(Direction direction);         // DOWN, LEFT, UP, RIGHT
Direction NextCounterclockwise(Direction direction);  // DOWN, RIGHT, UP, LEFT

// The cause of a hit, passed to entities, listeners and the score.
enum class HitType : std::int32_t {
    NONE = 0,
    MATCH = 1,
    ABILITY = 2,
    RAINBOW = 3,
    ARRIVED = 4,
    LINE = 5,
    FLY_AWAY = 6,
    INFINITE = 7,
    SINGLE_ACTIVATION = 8,
    RAINBOW_CONVERT = 9,
    CHAIN_MERGE = 10,
    SINGLE_TOUCH_ACTIVATION = 11,
};

enum class GlobalSettingIndex : std::int32_t {
    NONE = kIntNone,
    NORMAL_PIECE = 1,
    SPAWN_PIECE = 2,
    SCORE = 3,
    CAMERA = 4,
    CASCADING = 5,
    MYSTERY = 6,
    TIME_BOMB = 7,
    DIFFICULTY = 8,
    PIECE_SPREADER = 9,
    BOSS = 10,
    REVERSE_GRAVITY = 11,
    BOOSTER = 12,
};

enum class NormalPieceColorPriority : std::int32_t { NONE = 0, LOW = 1, HIGH = 2 };

enum class GameStateIndex : std::int32_t {
    NONE = 0,
    READY = 1,
    PLAY = 2,
    AFTER_PLAY = 3,
    FAIL = 4,
    SUCCESS = 5,
    BONUS = 6,
    SHOW_COMBO = 7,
    DROP = 8,
};
std::string ToString(GameStateIndex index);

enum class MissionResult : std::int32_t { NONE = 0, CHANGED = 1, ACHIEVED = 2 };

enum class MissionIndex : std::int32_t {
    NONE = 0,
    DESTROY_ENTITY = 1,
    ELIMINATE_ENTITY = 3,
    HIT_ENTITY = 4,
    FILL_ENTITY = 5,
    ELIMINATE_DURABILITY_ENTITY = 6,
    MERGE_SPECIAL_PIECE = 7,
    REACH_TO_SCORE = 8,
};

// A booster the player takes into a level; the game places its piece before the first move.
enum class BoosterIndex : std::int32_t {
    START_WITH_LINE_PIECE = 1,
    START_WITH_BOMB_PIECE = 2,
    START_WITH_RAINBOW_PIECE = 3,
    START_WITH_LINE_AND_BOMB_PIECE = 4,
    DOUBLE_FLYER = 5,
};

// Kind of matching of a game.
enum class GameType : std::int32_t { Match3 = 0, SameMatch = 1, LinkedMatch = 2 };

// The kind of an entity.
enum class EntityIndex : std::int32_t {
    NONE = kIntNone,
    NORMAL_PIECE = 1,
    LINE_PIECE = 2,
    BOMB_PIECE = 3,
    RAINBOW_PIECE = 4,
    CROSS_PIECE = 5,
    MOVABLE_BLOCKER_PIECE = 6,
    FIXED_BLOCKER_PIECE = 7,
    FIXED_COLOR_BLOCKER_PIECE = 8,
    TREASURE_PIECE = 9,
    CLIMBER_PIECE = 10,
    MYSTERY_PIECE = 11,
    TIME_BOMB_PIECE = 12,
    GROW_PIECE = 13,
    SHORT_CROSS_PIECE = 14,
    FIXED_SPECIAL_BLOCKER_PIECE = 15,
    NORMAL_CONVEYOR = 16,
    TURN_ON_PIECE = 17,
    MAKE_GROW_PIECE = 18,
    FIXED_DURABLE_COLOR_BLOCKER_PIECE = 19,
    DESTROY_WITH_SHADE_BLOCKER_PIECE = 20,
    FIXED_SPECIAL_RECT_BLOCKER_PIECE = 21,
    MOVABLE_SPECIAL_BLOCKER_PIECE = 22,
    MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE = 23,
    REGENERATE_BLOCKER_PIECE = 24,
    MOVABLE_COLOR_BLOCKER_PIECE = 25,
    HIT_REACTION_MOBILITY_CHANGEABLE_BLOCKER_PIECE = 26,
    MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE = 27,
    DESTROY_WITH_SPREAD_TREASURE_PIECE = 28,
    TREASURE_GOAL = 101,
    NORMAL_SHADE = 102,
    FIXED_MATCH_LOCK = 103,
    MOVABLE_MATCH_LOCK = 104,
    CLIMBER_CHANGER = 105,
    PUZZLE = 106,
    ADD_MOVE_PIECE = 108,
    GENERATE_GROW_PIECE = 109,
    CAPTURE_PIECE = 110,
    MIXED_BLOCKER_PIECE = 111,
    EAT_COLOR_PIECE = 112,
    HIT_ALL_PIECE = 113,
    FLY_AWAY_BLOCKER_PIECE = 114,
    LINE_RESISTANCE_PIECE = 115,
    CHAMELEON_PIECE = 116,
    PERMANENT_BLOCKER_PIECE = 117,
    COLLECT_COLOR_PIECE = 118,
    PASS_THROUGH_BLOCKER = 119,
    ABSORB_PIECE = 120,
    ABSORBED_COLOR_PIECE = 121,
    PROPAGATE_PIECE = 122,
    GROUP_BLOCKER_PIECE = 123,
    FLY_AWAY_PIECE = 124,
    ROLL_UP = 125,
    CHAIN_OBSTACLE_PIECE = 126,
    SQUARE_EXPLOSION_PIECE = 127,
    SPIN_HIT_PIECE = 128,
    CROSS_EXPLOSION_PIECE = 129,
    DIRECTION_CLEAR_BLOCKER_PIECE = 130,
    COLLECT_MISSION_PIECE = 131,
    HIT_MISSION_BLOCKER_PIECE = 133,
    MULTI_COLOR_BLOCKER_PIECE = 134,
    PERMANENT_RECHARGEABLE_BLOCKER_PIECE = 135,
    CHANGE_COLOR_BLOCKER_PIECE = 136,
    DEFAULT_CREATOR = 201,
    CREATOR_PIECE = 202,
    CAPTURE_LOCK = 303,
    BLOCKER_LOCK = 304,
    MOVABLE_CAPTURE_LOCK = 305,
    FIXED_CHANGEABLE_LOCK = 306,
    UNMOVABLE_MATCH_LOCK = 307,
    PASSABLE_BLOCKER_LOCK = 308,
    COLLECT_COLOR_LOCK = 309,
    SPREAD = 401,
    ENTRANCE_PORTAL = 501,
    EXIT_PORTAL = 502,
    SWITCH_PANEL = 503,
    CHANGE_COLOR_PANEL = 504,
    PERMANENT_ROAD = 601,
    FOLLOWER_GOAL = 602,
    FOLLOWER_BLOCKER_PIECE = 603,
    FOLLOWER_RECEIVER_PIECE = 604,
    FOLLOWER_SENDER_PIECE = 605,
    REMOVABLE_ROAD = 606,
    TOP_WALL = 701,
    RIGHT_WALL = 702,
    CLOCKWISE_CONVEYOR = 801,
    COUNTER_CLOCKWISE_CONVEYOR = 802,
    PERMANENT_PIECE_SPREADER = 901,
    PASS_THROUGH_MATCH_LOCK = 902,
    CREATE_SPECIAL_PIECE_PANEL = 903,
    MAKE_DURABLE_COVER_PANEL = 904,
    FILL_COLOR_PIECE = 905,
    DURABLE_COVER = 906,
    BOSS_PIECE = 907,
    MOVING_MOLE_PIECE = 908,
    PERMANENT_NORMAL_PIECE_SPREADER = 909,
    MISSION_ENTITY_SPREADER = 910,
    MOVABLE_DESTROY_WITH_PIECE_SPREADER = 911,
    REVERSE_GRAVITY_PANEL = 1001,
    REVERSE_GRAVITY_FILL_PIECE = 1002,
    REVERSE_GRAVITY_ENTRANCE_PORTAL = 1003,
    REVERSE_GRAVITY_EXIT_PORTAL = 1004,
    TILE_MODIFIER = 3301,
    DROP_DIRECTION_MODIFIER = 3302,
    BLANK_MODIFIER = 3303,
    ERASE_PIECE_MODIFIER = 3304,
    DUMMY = 9997,
    MULTI_ENTITY = 9998,
    SCORE_DISPLAYER = 9999,
};

inline constexpr std::int32_t ToInt(auto value) {
    return static_cast<std::int32_t>(value);
}

}  // namespace kestrova

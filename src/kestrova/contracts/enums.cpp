/*
 * Turns direction and game-state values into text and rotates directions by a quarter or half
 * turn. The rotations reject a value they can't turn by throwing NotImplemented, with the
 * direction's text as the message.
 */
#include "kestrova/contracts/enums.h"

#include "foundation/utility/enum_names.h"

namespace kestrova {
namespace {

// NONE and LENGTH are listed too, so an error about either shows a name instead of a bare number.
constexpr foundation::EnumName<Direction> kDirectionNames[] = {
    {"NONE", Direction::NONE},         {"DOWN", Direction::DOWN},       {"DOWN_LEFT", Direction::DOWN_LEFT},
    {"LEFT", Direction::LEFT},         {"UP_LEFT", Direction::UP_LEFT}, {"UP", Direction::UP},
    {"UP_RIGHT", Direction::UP_RIGHT}, {"RIGHT", Direction::RIGHT},     {"DOWN_RIGHT", Direction::DOWN_RIGHT},
    {"LENGTH", Direction::LENGTH},
};

constexpr foundation::EnumName<GameStateIndex> kGameStateNames[] = {
    {"NONE", GameStateIndex::NONE},   {"READY", GameStateIndex::READY},
    {"PLAY", GameStateIndex::PLAY},   {"AFTER_PLAY", GameStateIndex::AFTER_PLAY},
    {"FAIL", GameStateIndex::FAIL},   {"SUCCESS", GameStateIndex::SUCCESS},
    {"BONUS", GameStateIndex::BONUS}, {"SHOW_COMBO", GameStateIndex::SHOW_COMBO},
    {"DROP", GameStateIndex::DROP},
};

}  // namespace

std::string ToString(Direction direction) {
    if (const auto name = foundation::NameOf(kDirectionNames, direction)) return std::string(*name);
    // A value without a table row, such as 42, comes out as its decimal digits, so the call still
    // gives usable text.
    return std::to_string(static_cast<std::int32_t>(direction));
}

Direction Opposite(Direction direction) {
    // Without this check LENGTH would pass as a direction: (8 + 4) % 8 is 4, UP.
    if (!IsBoardDirection(direction)) throw NotImplemented(ToString(direction));
    // Four of eight steps make a half turn, diagonals included: RIGHT is 6, and 10 % 8 gives 2,
    // LEFT.
    return static_cast<Direction>((static_cast<std::int32_t>(direction) + 4) % 8);
}

Direction NextClockwise(Direction direction) {
    switch (direction) {
        case Direction::DOWN:
            return Direction::LEFT;
        case Direction::LEFT:
            return Direction::UP;
        case Direction::UP:
            return Direction::RIGHT;
        case Direction::RIGHT:
            return Direction::DOWN;
        // Diagonals land here along with NONE and LENGTH, although Opposite accepts diagonals.
        default:
            throw NotImplemented(ToString(direction));
    }
}

// Undoes NextClockwise for the four straight directions, so the two switches must stay mirror
// images.
Direction NextCounterclockwise(Direction direction) {
    switch (direction) {
        case Direction::DOWN:
            return Direction::RIGHT;
        case Direction::RIGHT:
            return Direction::UP;
        case Direction::UP:
            return Direction::LEFT;
        case Direction::LEFT:
            return Direction::DOWN;
        default:
            throw NotImplemented(ToString(direction));
    }
}

std::string ToString(GameStateIndex index) {
    if (const auto name = foundation::NameOf(kGameStateNames, index)) return std::string(*name);
    // As with directions, an unlisted state becomes its number.
    return std::to_string(static_cast<std::int32_t>(index));
}

}  // namespace kestrova

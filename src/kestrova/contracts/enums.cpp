#include "kestrova/contracts/enums.h"

namespace kestrova {

std::string ToString(Direction direction) {
    switch (direction) {
        case Direction::NONE:
            return "NONE";
        case Direction::DOWN:
            return "DOWN";
        case Direction::DOWN_LEFT:
            return "DOWN_LEFT";
        case Direction::LEFT:
            return "LEFT";
        case Direction::UP_LEFT:
            return "UP_LEFT";
        case Direction::UP:
            return "UP";
        case Direction::UP_RIGHT:
            return "UP_RIGHT";
        case Direction::RIGHT:
            return "RIGHT";
        case Direction::DOWN_RIGHT:
            return "DOWN_RIGHT";
        case Direction::LENGTH:
            return "LENGTH";
    }
    return std::to_string(static_cast<std::int32_t>(direction));
}

Direction Opposite(Direction direction) {
    if (!IsBoardDirection(direction)) throw NotImplemented(ToString(direction));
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
        default:
            throw NotImplemented(ToString(direction));
    }
}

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
    switch (index) {
        case GameStateIndex::NONE:
            return "NONE";
        case GameStateIndex::READY:
            return "READY";
        case GameStateIndex::PLAY:
            return "PLAY";
        case GameStateIndex::AFTER_PLAY:
            return "AFTER_PLAY";
        case GameStateIndex::FAIL:
            return "FAIL";
        case GameStateIndex::SUCCESS:
            return "SUCCESS";
        case GameStateIndex::BONUS:
            return "BONUS";
        case GameStateIndex::SHOW_COMBO:
            return "SHOW_COMBO";
        case GameStateIndex::DROP:
            return "DROP";
    }
    return std::to_string(static_cast<std::int32_t>(index));
}

}  // namespace kestrova

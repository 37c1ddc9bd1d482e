#include "game/economy/booster/booster_type.h"

namespace game {

std::string_view BoosterTypeName(BoosterType type) {
    switch (type) {
        case BoosterType::ROCKET:
            return "ROCKET";
        case BoosterType::BOMB:
            return "BOMB";
        case BoosterType::SPELLBOOK:
            return "SPELLBOOK";
        case BoosterType::FIREBALL:
            return "FIREBALL";
        case BoosterType::VERTICAL:
            return "VERTICAL";
        case BoosterType::HORIZONTAL:
            return "HORIZONTAL";
        case BoosterType::TORNADO:
            return "TORNADO";
        case BoosterType::DRAGON_MOVE1:
            return "DRAGON_MOVE1";
        case BoosterType::DRAGON_ROCKET1:
            return "DRAGON_ROCKET1";
        case BoosterType::DRAGON_BOMB1:
            return "DRAGON_BOMB1";
        case BoosterType::NONE:
            break;
    }
    return "NONE";
}

kestrova::BoosterIndex GetBoosterIndex(BoosterType type) {
    switch (type) {
        case BoosterType::BOMB:
            return kestrova::BoosterIndex::START_WITH_BOMB_PIECE;
        case BoosterType::SPELLBOOK:
            return kestrova::BoosterIndex::START_WITH_RAINBOW_PIECE;
        default:
            return kestrova::BoosterIndex::START_WITH_LINE_PIECE;
    }
}

BoosterType GetBoosterType(kestrova::BoosterIndex index) {
    switch (index) {
        case kestrova::BoosterIndex::START_WITH_RAINBOW_PIECE:
            return BoosterType::SPELLBOOK;
        case kestrova::BoosterIndex::START_WITH_BOMB_PIECE:
            return BoosterType::BOMB;
        default:
            return BoosterType::ROCKET;
    }
}

}  // namespace game

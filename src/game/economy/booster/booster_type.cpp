/*
 * Translates booster kinds to the names used in stored keys, and to and from the pieces placed at
 * a level's start, without keeping any state.
 */
#include "game/economy/booster/booster_type.h"

#include "foundation/utility/enum_names.h"

namespace game {

namespace {

// InfiniteBoosters builds its timer keys from these names, so changing one leaves timers already
// stored under the old key unread.
constexpr foundation::EnumName<BoosterType> kBoosterNames[] = {
    {"ROCKET", BoosterType::ROCKET},
    {"BOMB", BoosterType::BOMB},
    {"SPELLBOOK", BoosterType::SPELLBOOK},
    {"FIREBALL", BoosterType::FIREBALL},
    {"VERTICAL", BoosterType::VERTICAL},
    {"HORIZONTAL", BoosterType::HORIZONTAL},
    {"TORNADO", BoosterType::TORNADO},
    {"DRAGON_MOVE1", BoosterType::DRAGON_MOVE1},
    {"DRAGON_ROCKET1", BoosterType::DRAGON_ROCKET1},
    {"DRAGON_BOMB1", BoosterType::DRAGON_BOMB1},
};

}  // namespace

std::string_view BoosterTypeName(BoosterType type) {
    return foundation::NameOf(kBoosterNames, type).value_or("NONE");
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

// Only the three ready kinds survive a round trip. DRAGON_BOMB1 gives START_WITH_LINE_PIECE in
// GetBoosterIndex and comes back from here as ROCKET, not as itself.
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

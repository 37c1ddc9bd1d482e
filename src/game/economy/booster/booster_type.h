#pragma once
// The boosters' kinds. They are the interface kit's, so the booster mask and the buttons speak of
// the same values.

#include <string_view>

#include "kestrova/contracts/enums.h"
#include "ui/screen/mask_handler.h"

namespace game {

// Ready boosters (ROCKET, BOMB, SPELLBOOK) are chosen before a level and place a piece at its
// start; in-level boosters (FIREBALL, VERTICAL, HORIZONTAL, TORNADO) are armed during play and
// fired at a tapped tile; the dragon boosters are the start bonuses of the chosen dragon.
using BoosterType = ui::BoosterType;

// The value's name as stored keys carry it ("FIREBALL"); "NONE" for a value of no kind.
std::string_view BoosterTypeName(BoosterType type);

// A ready booster's start piece: BOMB and SPELLBOOK have their own, every other kind the line.
kestrova::BoosterIndex GetBoosterIndex(BoosterType type);
// The other way: the rainbow and the bomb give their kinds, every other index the rocket.
BoosterType GetBoosterType(kestrova::BoosterIndex index);

}  // namespace game

/*
 * Lists the names of the effects that ability handlers place and registers the components behind
 * them, the line effect's own handler first and then the decorative ones. Both steps look for a
 * name before adding it, so registering twice on one registry adds nothing.
 */
#include "custom/view/effects/ability_effects.h"

#include "custom/view/effects/decorative_effects.h"
#include "custom/view/play/combine_effects.h"
#include "host/prefab/prefab.h"

namespace custom::view {

const std::vector<const char*>& AbilityEffects() {
    // Built on the first call and kept until the program ends, so a caller may hold on to the
    // reference.
    static const std::vector<const char*> names{
        "LinePieceEffect",  "LineBomb",           "CrashBomb",          "CrashBombBig",
        "CrashBombRed",     "CrashBombRedBig",    "CrashBombYellow",    "CrashBombYellowBig",
        "CrashBombGreen",   "CrashBombGreenBig",  "CrashBombBlue",      "CrashBombBlueBig",
        "CrashBombPurple",  "CrashBombPurpleBig", "CrashBombOrange",    "CrashBombOrangeBig",
        "RainbowBeam",      "RainbowBeam_Red",    "RainbowBeam_Yellow", "RainbowBeam_Green",
        "RainbowBeam_Blue", "RainbowBeam_Purple", "RainbowBeam_Orange", "Fragments",
    };
    return names;
}

void RegisterAbilityEffectComponents(host::prefab::Registry& registry) {
    // The line effects' sound and pulse.
    if (!registry.Find("LinePieceEffectHandler"))
        registry.Add<LinePieceEffectHandler>("LinePieceEffectHandler");
    RegisterDecorativeEffectComponents(registry);
}

}  // namespace custom::view

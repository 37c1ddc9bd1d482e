#pragma once
// Installing the boosters in an app: the prefab tags of the booster buttons, holders, hit
// animations and the booster store popup, the pools of the hit animations, and where the popup's
// prefab lives. Start-up calls InstallBoosters once, after the interface kit's components.

#include "game/economy/booster/booster_type.h"

namespace host {
class App;
}
namespace host::prefab {
class Attribute;
class Registry;
}  // namespace host::prefab

namespace game {

void RegisterBoosterComponents(host::prefab::Registry& registry);
void InstallBoosters(host::App& app);
// A booster kind named in a prefab: FIREBALL, HORIZONTAL, VERTICAL, TORNADO, ROCKET, BOMB or
// SPELLBOOK.
BoosterType BoosterTypeOf(const host::prefab::Attribute& a);

}  // namespace game

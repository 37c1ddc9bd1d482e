#pragma once
// Small pieces that many board views share: switching a view's children by name, reading an
// entity's durability and colour, sounds and effects placed on a view, and the usual waits.

#include <optional>
#include <string>
#include <string_view>

#include "host/core/task.h"
#include "host/scene/node.h"
#include "kestrova/contracts/values.h"

namespace kestrova {
class Entity;
}
namespace ui {
class EffectHandler;
}

namespace custom::view::parts {

// Deactivates every direct child of `node`, skipping `keep` when given.
void HideAllChildren(host::Node& node, const host::Node* keep = nullptr);
// Activates the direct child of that name; null (nothing shown) when there is none.
host::Node* ShowChild(host::Node& node, std::string_view name);
// The direct child of that name, or null.
host::Node* Child(const host::Node& node, std::string_view name);

// The entity's durability; 0 for an entity without one.
int DurabilityOf(const kestrova::Entity* entity);
// The entity's colour, when it carries one.
std::optional<kestrova::ColorIndex> ColourOf(const kestrova::Entity* entity);
// "red" to "orange" for the six colours, "random" for a colour still to be drawn, else empty.
std::string_view ColourChildName(kestrova::ColorIndex colour);

// A sound of the game's catalogue, once, at most every 0.02 s.
void PlaySound(const std::string& name, float volume = 1);
// The pooled effect `name` playing "play" at `at`'s world position (no parent); null when the pool
// has no such effect.
ui::EffectHandler* EffectAt(const std::string& name, const host::Node& at);

// Waits for the node to shrink to nothing; a killed tween (the view went back) ends it too.
host::Task<> ScaleTo(host::Node& node, glm::vec3 scale, double seconds);
host::Task<> WaitMilliseconds(int milliseconds);

}  // namespace custom::view::parts

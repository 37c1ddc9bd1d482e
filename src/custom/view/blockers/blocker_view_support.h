#pragma once
// Small drawing steps the blocker and special-piece views share: sounds by the game's catalogue,
// pooled effects placed at a point, sprites by name, animator states and triggers, and the
// one-child-shown looks.

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>

#include "host/core/handle.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/values.h"

namespace host {
class Node;
}
namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class SpriteRenderer;
}
namespace kestrova {
class Entity;
}
namespace ui {
class EffectHandler;
}

namespace custom::view {

// Once, no loop, volume and pitch as given; at most one start of a name per `minInterval`.
void PlayViewSound(const std::string& name, float volume = 1, float minInterval = 0.02f);

// The pooled effect `name` under `parent` (the scene's top when null) playing `state`, placed at
// `worldPosition`; null (and nothing shown) when the pool has no such effect.
ui::EffectHandler* MakeEffectAt(const std::string& name, host::Node* parent, const std::string& state,
                                glm::vec3 worldPosition);

// The cached sprite of that name on `renderer` (none for an unknown name or an empty one).
void SetSpriteByName(host::render::SpriteRenderer* renderer, const std::string& name);
void SetTint(host::render::SpriteRenderer* renderer, glm::vec4 tint);

// Immediate switch to `state`, and a trigger; both do nothing without an animator.
void PlayState(host::animation::AnimatorComponent* animator, const std::string& state);
void SetTrigger(host::animation::AnimatorComponent* animator, const std::string& trigger);

// Hides every direct child of `node` and shows the one named `name` (none when `name` is empty
// or no child has it).
void ShowOnlyChild(host::Node& node, const std::string& name);
void SetActive(host::Node* node, bool active);

// Entity reads of the capabilities the views draw from.
std::optional<std::int32_t> DurabilityOf(const kestrova::Entity* entity);
std::optional<kestrova::ColorIndex> ColorOf(const kestrova::Entity* entity);

bool IsMissionMode(kestrova::DrawMode mode);
bool IsPlacementMode(kestrova::DrawMode mode);

// "{0:D2}" with a suffix: 3 and "idle" give "03idle".
std::string TwoDigits(std::int32_t value, const std::string& suffix);

}  // namespace custom::view

/*
 * Small helpers that the blocker views draw through. Where a renderer, animator or node comes in
 * as a pointer, null means do nothing, so a view can pass an unset reference straight in. Entity
 * reads go through a cast to a capability interface and return an empty optional when it is
 * absent, which leaves the fallback to the caller. No state is kept here.
 */
#include "custom/view/blockers/blocker_view_support.h"

#include <fmt/format.h>

#include "custom/view/entity/custom_entity_view.h"
#include "host/animation/animator_component.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

void PlayViewSound(const std::string& name, float volume, float minInterval) {
    // Play takes the interval before the volume, the reverse of this function's own parameters.
    ui::SimpleSound::Instance().Play(name, false, minInterval, volume, 1);
}

ui::EffectHandler* MakeEffectAt(const std::string& name, host::Node* parent, const std::string& state,
                                glm::vec3 worldPosition) {
    ui::EffectHandler* effect = ui::EffectHandler::CreateEffect(name, parent, state);
    if (effect) effect->GetNode().SetWorldPosition(worldPosition);
    return effect;
}

void SetSpriteByName(host::render::SpriteRenderer* renderer, const std::string& name) {
    if (!renderer) return;
    // An empty name clears the sprite without a cache lookup.
    renderer->sprite = name.empty() ? nullptr : CachedSprite(name);
}

void SetTint(host::render::SpriteRenderer* renderer, glm::vec4 tint) {
    if (renderer) renderer->SetColour(tint);
}

void PlayState(host::animation::AnimatorComponent* animator, const std::string& state) {
    if (animator) animator->Play(state);
}

void SetTrigger(host::animation::AnimatorComponent* animator, const std::string& trigger) {
    if (animator) animator->SetTrigger(trigger);
}

void ShowOnlyChild(host::Node& node, const std::string& name) {
    // Every direct child is compared, so two children sharing the name would both show.
    for (const auto& child : node.Children())
        child->SetActive(!name.empty() && child->name == name);
}

void SetActive(host::Node* node, bool active) {
    if (node) node->SetActive(active);
}

std::optional<std::int32_t> DurabilityOf(const kestrova::Entity* entity) {
    // A dynamic_cast of a null pointer gives null, so a null entity also ends as nullopt.
    if (const auto* durable = dynamic_cast<const kestrova::IDurability*>(entity))
        return durable->Durability();
    return std::nullopt;
}

std::optional<kestrova::ColorIndex> ColorOf(const kestrova::Entity* entity) {
    if (const auto* coloured = dynamic_cast<const kestrova::IColor*>(entity)) return coloured->GetColor();
    return std::nullopt;
}

bool IsMissionMode(kestrova::DrawMode mode) {
    return mode == kestrova::DrawMode::MISSION || mode == kestrova::DrawMode::MISSION_FOR_PLACEMENT;
}

bool IsPlacementMode(kestrova::DrawMode mode) {
    return mode == kestrova::DrawMode::EDITOR_FOR_PLACEMENT ||
           mode == kestrova::DrawMode::MISSION_FOR_PLACEMENT;
}

std::string TwoDigits(std::int32_t value, const std::string& suffix) {
    // Two digits is a minimum width: 3 gives "03", 12 gives "12" and 123 stays "123".
    return fmt::format("{:02}{}", value, suffix);
}

}  // namespace custom::view

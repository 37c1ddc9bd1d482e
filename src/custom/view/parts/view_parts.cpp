/*
 * Stateless helpers for the board views. The usual sequence in a view's redraw is to hide the
 * children, read the entity's colour or durability by a dynamic cast, turn it into a child's name
 * and show that child. The waits return tasks for a view to await or pass on.
 */
#include "custom/view/parts/view_parts.h"

#include "custom/rules/config/colors.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/util/view_tasks.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view::parts {

void HideAllChildren(host::Node& node, const host::Node* keep) {
    for (const auto& child : node.Children()) {
        // A null keep equals no child's pointer, so all the children are switched off.
        if (child.Get() != keep) child->SetActive(false);
    }
}

// With several children of the same name the first in order wins.
host::Node* Child(const host::Node& node, std::string_view name) {
    for (const auto& child : node.Children()) {
        if (child->name == name) return child.Get();
    }
    return nullptr;
}

// Leaves the siblings as they are, so a caller that wants one child alone calls HideAllChildren
// first.
host::Node* ShowChild(host::Node& node, std::string_view name) {
    host::Node* child = Child(node, name);
    if (child) child->SetActive(true);
    return child;
}

int DurabilityOf(const kestrova::Entity* entity) {
    // The cast of a null entity is null as well, so callers may pass null and get 0.
    const auto* durable = dynamic_cast<const kestrova::IDurability*>(entity);
    return durable ? durable->Durability() : 0;
}

std::optional<kestrova::ColorIndex> ColourOf(const kestrova::Entity* entity) {
    const auto* coloured = dynamic_cast<const kestrova::IColor*>(entity);
    // Covers a null entity too, since its cast is null.
    if (!coloured) return std::nullopt;
    return coloured->GetColor();
}

// ALL has no name here and gives the empty view; callers test for that before looking up a child.
std::string_view ColourChildName(kestrova::ColorIndex colour) {
    if (colour == kestrova::ColorIndex::RANDOM) return "random";
    if (colour == CustomColorIndex::RED) return "red";
    if (colour == CustomColorIndex::YELLOW) return "yellow";
    if (colour == CustomColorIndex::GREEN) return "green";
    if (colour == CustomColorIndex::BLUE) return "blue";
    if (colour == CustomColorIndex::PURPLE) return "purple";
    if (colour == CustomColorIndex::ORANGE) return "orange";
    return {};
}

void PlaySound(const std::string& name, float volume) {
    ui::SimpleSound::Instance().Play(name, false, 0.02f, volume, 1);
}

ui::EffectHandler* EffectAt(const std::string& name, const host::Node& at) {
    ui::EffectHandler* effect = ui::EffectHandler::CreateEffect(name, nullptr, "play");
    // The effect is created without a parent, so it stays where it is put when the view moves on.
    if (effect) effect->GetNode().SetWorldPosition(at.WorldPosition());
    return effect;
}

host::Task<> ScaleTo(host::Node& node, glm::vec3 scale, double seconds) {
    return kestrova::view::TweenWait::WaitForCompletion(host::Tween::Scale(node, scale, seconds));
}

host::Task<> WaitMilliseconds(int milliseconds) {
    co_await host::Delay(milliseconds * 0.001);
}

}  // namespace custom::view::parts

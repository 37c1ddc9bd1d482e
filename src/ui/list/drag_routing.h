#pragma once
// Handing pointer drags between nested scrolling containers.

#include <glm/vec2.hpp>
#include <vector>

#include "host/core/app.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"

namespace ui {

// Calls `call` on every live component of type H on every ancestor of `from`'s node, from the
// direct parent up to the root, in component order; none stops the walk.
template <class H, class Call>
void ForEachAncestorHandler(host::Component& from, Call call) {
    if (!from.HasNode()) return;
    for (host::Node* node = from.GetNode().Parent(); node && !node->IsExpired(); node = node->Parent()) {
        // A handler may change the tree: walk a snapshot held by handles.
        std::vector<host::Handle<host::Component>> found;
        for (const auto& component : node->Components()) {
            if (dynamic_cast<H*>(component.Get())) found.emplace_back(component.Get());
        }
        for (auto& handle : found) {
            host::Component* component = handle.Get();
            if (!component || !component->IsActiveAndEnabled()) continue;
            call(*dynamic_cast<H*>(component));
        }
    }
}

// Where the pointer went down, in screen pixels (y down).
inline glm::vec2 PressScreen(const host::input::PointerEvent& event) {
    return host::App::Get().Service<host::render::RenderSystem>().WorldToScreen(event.pressWorld);
}

}  // namespace ui

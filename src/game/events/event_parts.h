#pragma once
// Small pieces that the events' views share.

#include "game/economy/status/status_overlay.h"
#include "host/core/handle.h"
#include "host/scene/node.h"

namespace game::event_parts {

// Each does nothing for a reference that the scene left unset.
template <class T>
void ShowPart(const host::Handle<T>& component, bool shown) {
    if (component) component->GetNode().SetActive(shown);
}

inline void ShowPart(const host::Handle<host::Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}

// The counters wait for a reward's flight, and follow the wallet again on every way out.
struct CountersHeld {
    CountersHeld() { StatusOverlay::DisableAutoUpdate(); }
    ~CountersHeld() { StatusOverlay::EnableAutoUpdate(); }
    CountersHeld(const CountersHeld&) = delete;
    CountersHeld& operator=(const CountersHeld&) = delete;
};

}  // namespace game::event_parts

#pragma once
// Small pieces the race's screens share.

#include <memory>
#include <string>

#include "foundation/time/countdown_timers.h"
#include "host/core/date_time.h"
#include "host/core/handle.h"
#include "host/scene/node.h"

namespace game::race_parts {

// The race's how-to-play popup, opened from its door and its progress screen when the game has it.
inline constexpr const char* kHowToPlayPopup = "HowToPlayRacePopup";

// Each does nothing for a reference that the scene left unset.
inline void Reveal(const host::Handle<host::Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}

template <class T>
void Reveal(const host::Handle<T>& component, bool shown) {
    if (component) component->GetNode().SetActive(shown);
}

// A count-down to a season's time on the trusted clock, in local time.
inline std::shared_ptr<foundation::CountdownTimer> TimerTo(host::DateTime when) {
    return std::make_shared<foundation::CountdownTimer>(when.ToLocalTime(), true);
}

}  // namespace game::race_parts

/*
 * Files listeners under subject keys, with a list of slots for each subject. The identity is the
 * address of the whole object, so an object counts once per subject whichever interface it came
 * through. Remove blanks a slot instead of erasing it, which keeps the indices of a running walk
 * valid. The transition events share one helper that logs before it emits.
 */
#include "foundation/core/subjects.h"

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"

namespace foundation {

void SubjectManager::Add(SubjectKey subject, const void* identity, void* handler) {
    // Makes the subject's list on first use. The map never moves its elements, even on a rehash,
    // so pointers held by Kept stay valid.
    auto& set = subjects_[subject];
    const auto known = std::ranges::find(set.slots, identity, &Slot::identity);
    if (known != set.slots.end()) return;
    ++set.count;
    if (!set.freed.empty()) {
        // With A, B and C filed, removing B and then A leaves freed as {1, 0}: the next Add takes
        // slot 0, the one after it slot 1.
        set.slots[set.freed.back()] = {identity, handler};
        set.freed.pop_back();
        return;
    }
    set.slots.push_back({identity, handler});
}

void SubjectManager::Remove(SubjectKey subject, const void* identity) {
    auto* set = FindMutable(subject);
    if (!set) return;
    const auto known = std::ranges::find(set->slots, identity, &Slot::identity);
    if (known == set->slots.end()) return;
    *known = {};
    --set->count;
    set->freed.push_back(static_cast<std::size_t>(known - set->slots.begin()));
}

const SubjectManager::SubjectSet* SubjectManager::Find(SubjectKey subject) const {
    const auto it = subjects_.find(subject);
    return it == subjects_.end() ? nullptr : &it->second;
}

SubjectManager::SubjectSet* SubjectManager::FindMutable(SubjectKey subject) {
    const auto it = subjects_.find(subject);
    return it == subjects_.end() ? nullptr : &it->second;
}

GameSceneEvent& GameSceneEvent::Instance() {
    return host::App::Get().Service<GameSceneEvent>();
}

PopupEvent& PopupEvent::Instance() {
    return host::App::Get().Service<PopupEvent>();
}

void TransitionEvents::PublishOnWillEnter() {
    Publish("PublishOnWillEnter", onWillEnter);
}
void TransitionEvents::PublishOnDidEnter() {
    Publish("PublishOnDidEnter", onDidEnter);
}
void TransitionEvents::PublishOnWillLeave() {
    Publish("PublishOnWillLeave", onWillLeave);
}
void TransitionEvents::PublishOnDidLeave() {
    Publish("PublishOnDidLeave", onDidLeave);
}

void TransitionEvents::Publish(std::string_view what, const host::Signal<>& signal) {
    Debugger::Verbose(fmt::format("{}.{} START", name_, what));
    signal.Emit();
}

}  // namespace foundation

/*
 * Handles the work that spans all the listener lists: taking a subscriber out, dropping emptied
 * slots and checking filings. While an event is being told, Unsubscribe only empties slots and
 * sets holes_; the end of the outermost Walk then calls Tidy.
 */
#include "kestrova/model/board_events.h"

#include <algorithm>
#include <utility>

namespace kestrova {

void BoardEvents::Unsubscribe(const host::Counted& subscriber) {
    std::apply([&](auto&... lists) { (TakeOut(lists, subscriber), ...); }, lists_);
}

void BoardEvents::Tidy() {
    holes_ = false;
    // The emptied slots' subscribers are let go only once the lists are whole again, since the end
    // of one may take others out.
    std::vector<host::Ref<host::Counted>> released;
    std::apply(
        [&](auto&... lists) {
            const auto tidy = [&](auto& list) {
                // Stable, so the remaining subscribers keep their order of filing. Partitioning
                // also keeps the emptied slots intact at the tail, where their Refs can still be
                // moved out.
                const auto kept = std::stable_partition(
                    list.begin(), list.end(), [](const auto& slot) { return slot.listener != nullptr; });
                for (auto it = kept; it != list.end(); ++it)
                    released.push_back(std::move(it->subscriber));
                list.erase(kept, list.end());
            };
            (tidy(lists), ...);
        },
        lists_);
}

bool BoardEvents::FiledAsItHears(host::Counted& subscriber) const {
    const auto agrees = [&](const auto& list, const auto* asListener) {
        const bool filed = std::any_of(list.begin(), list.end(), [&](const auto& slot) {
            return slot.subscriber.Get() == &subscriber && slot.listener;
        });
        // Must agree both ways: implementing a listener without a live slot fails, and so does the
        // reverse. Emptied slots do not count as filed.
        return filed == (asListener != nullptr);
    };
    return agrees(ListOf<IBoardDestroyListener>(), dynamic_cast<IBoardDestroyListener*>(&subscriber)) &&
           agrees(ListOf<IBoardHitListener>(), dynamic_cast<IBoardHitListener*>(&subscriber)) &&
           agrees(ListOf<IBoardCreateListener>(), dynamic_cast<IBoardCreateListener*>(&subscriber)) &&
           agrees(ListOf<IBoardMoveListener>(), dynamic_cast<IBoardMoveListener*>(&subscriber));
}

}  // namespace kestrova

#pragma once
// Where features sell items of their own through the store's lists (the season pass's pass), and
// the store walks it: a tapped item of a feature opens the feature's own way of buying it (`buy`,
// started on the store's tasks) in place of the store's purchase, and the offers' lists show it
// while `available` says so, with the countdown `timer` gives (none: no countdown).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/time/countdown_timers.h"
#include "game/seams/seam.h"
#include "host/core/app.h"
#include "host/core/task.h"

namespace game {

struct StoreItemEntry {
    std::string feature;
    int order = 0;
    std::string itemId;
    std::function<bool()> available;
    std::function<host::Task<>()> buy;
    std::function<std::optional<foundation::CountdownTimer>()> timer;
};

struct StoreSeam {
    Seam<StoreItemEntry> items;

    static StoreSeam& Get() { return host::App::Get().Service<StoreSeam>(); }
    // The first entry selling `itemId`, or null.
    const StoreItemEntry* Find(std::string_view itemId) const {
        for (const StoreItemEntry& entry : items.Entries())
            if (entry.itemId == itemId) return &entry;
        return nullptr;
    }
};

}  // namespace game

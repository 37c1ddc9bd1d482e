#pragma once
// Where features sell items of their own through the store's lists (the season pass's pass), and
// the store walks it: a tapped item of a feature opens the feature's own way of buying it (`buy`,
// started on the store's tasks) in place of the store's purchase, and the offers' lists show it
// while `available` says so, with the countdown `timer` gives (none: no countdown).
//
// A feature whose item the store sells its own way (the piggy bank) names what goes with a
// purchase: `purchased` runs inside the store's one write of the goods (so a kill keeps both or
// neither), and `gifted` pays the item when it arrives as a gift from the services instead of
// its goods (`where` names the giver in the wallet's log).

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
    std::function<void()> purchased;
    std::function<void(const char* where)> gifted;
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
    // Runs every `purchased` of the entries for `itemId`, in order.
    void Purchased(std::string_view itemId) const {
        for (const StoreItemEntry& entry : items.Entries())
            if (entry.itemId == itemId && entry.purchased) entry.purchased();
    }
    // The first `gifted` for `itemId`, or null when the item is paid with its goods.
    const std::function<void(const char*)>* Gifted(std::string_view itemId) const {
        for (const StoreItemEntry& entry : items.Entries())
            if (entry.itemId == itemId && entry.gifted) return &entry.gifted;
        return nullptr;
    }
};

}  // namespace game

#pragma once
// A seam: one place of the game where features meet, as a small ordered list that the features
// fill at start-up and the place walks when it runs.
//
// - The folder that runs a place owns its seam and is the only one that walks it; the features
//   never know each other, only the seam. The seams sit in the game's bottom row, so every folder
//   may fill one, and they name the types of the places they serve only by declaration.
// - Each entry names its feature (for logs and tests) and carries an order: the place walks its
//   entries by ascending order, entries of one order in the order they were added. The orders of
//   one list are spaced out, so that a new feature takes its step between two others without
//   renumbering them.
// - A seam is an app service: a new app starts with empty seams, and `game/startup` fills them
//   once (RegisterFeatures). An empty callable of an entry is a step that feature does not take.
//
//   LevelEndSeam::Get().clear.Add({.feature = "win_streak", .order = 100, .book = &GrowStreak});
//   for (const ClearStep& step : LevelEndSeam::Get().clear.Entries()) if (step.book) step.book(cleared);

#include <algorithm>
#include <concepts>
#include <string>
#include <utility>
#include <vector>

namespace game {

// An entry opens with `std::string feature` (the feature's folder name, as "win_streak") and
// `int order`.
template <class Entry>
concept SeamEntry = requires(const Entry& entry) {
    { entry.feature } -> std::convertible_to<std::string>;
    { entry.order } -> std::convertible_to<int>;
};

template <SeamEntry Entry>
class Seam {
  public:
    // Puts `entry` after every entry of a lower or equal order.
    void Add(Entry entry) {
        const auto place = std::upper_bound(entries_.begin(), entries_.end(), entry.order,
                                            [](int order, const Entry& held) { return order < held.order; });
        entries_.insert(place, std::move(entry));
    }
    const std::vector<Entry>& Entries() const noexcept { return entries_; }
    bool Empty() const noexcept { return entries_.empty(); }
    // The entries' features, in walking order.
    std::vector<std::string> Features() const {
        std::vector<std::string> features;
        features.reserve(entries_.size());
        for (const Entry& entry : entries_)
            features.push_back(entry.feature);
        return features;
    }

  private:
    std::vector<Entry> entries_;
};

}  // namespace game

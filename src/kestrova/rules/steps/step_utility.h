#pragma once
// Small helpers shared by the after-move steps.

#include <algorithm>
#include <utility>
#include <vector>

#include "kestrova/model/random.h"

namespace kestrova {

// The board's seeded shuffle: one draw per element, in element order, then ascending by draw;
// equal draws keep their order.
template <class T, class Allocator>
std::vector<T, Allocator> ShuffleBySeededKeys(std::vector<T, Allocator> items, KestrovaRandom& random) {
    std::vector<std::pair<float, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys.emplace_back(random.Next(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T, Allocator> shuffled;
    shuffled.reserve(items.size());
    for (const auto& key : keys)
        shuffled.push_back(std::move(items[key.second]));
    return shuffled;
}

}  // namespace kestrova

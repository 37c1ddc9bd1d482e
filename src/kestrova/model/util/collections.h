#pragma once
// Collection helpers of the board engine.

#include <algorithm>
#include <iterator>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

#include "kestrova/model/random.h"

namespace kestrova {

template <std::ranges::range R>
bool IsEmpty(const R& sequence) {
    return std::ranges::begin(sequence) == std::ranges::end(sequence);
}

// The elements in the order of a key drawn for each with random.Next(), ascending, equal keys
// keeping their order. Nothing is drawn until the order is asked for, and every ToVector draws
// again, one number per element in sequence order: callers that need a fixed number of draws
// take the result once.
template <class T, class Allocator = std::allocator<T>>
class ShuffledSequence {
  public:
    ShuffledSequence(std::vector<T, Allocator> items, KestrovaRandom& random)
        : items_(std::move(items)), random_(&random) {}

    std::vector<T, Allocator> ToVector() const {
        std::vector<std::pair<float, std::size_t>> keys;
        keys.reserve(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const float key = random_->Next();
            keys.emplace_back(key, i);
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<T, Allocator> ordered;
        ordered.reserve(items_.size());
        for (const auto& [key, index] : keys)
            ordered.push_back(items_[index]);
        return ordered;
    }

  private:
    std::vector<T, Allocator> items_;
    KestrovaRandom* random_;  // the controller's, which outlives the sequence
};

// A vector's order keeps its allocator.
template <std::ranges::range R>
auto Shuffle(const R& sequence, KestrovaRandom& random) {
    using T = std::ranges::range_value_t<R>;
    return ShuffledSequence<T>(std::vector<T>(std::ranges::begin(sequence), std::ranges::end(sequence)),
                               random);
}
template <class T, class Allocator>
auto Shuffle(const std::vector<T, Allocator>& sequence, KestrovaRandom& random) {
    return ShuffledSequence<T, Allocator>(sequence, random);
}

}  // namespace kestrova

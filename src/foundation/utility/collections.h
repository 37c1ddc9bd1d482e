#pragma once
// Helpers on sequences, lists and ordered values. Where the standard library or fmt already has
// the helper it is used directly (std::ranges::empty, std::ranges::for_each, fmt::join, a modulo
// index for endless repetition); what is here behaves in ways callers rely on: shuffles that draw
// one key per element, list stepping that fails with a message, a clamp that tolerates min > max.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ranges>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/utility/random.h"

namespace foundation {

template <std::ranges::input_range R>
using RangeValue = std::remove_cvref_t<std::ranges::range_value_t<R>>;

namespace detail {
template <class R>
struct ListLike {
    using type = std::vector<RangeValue<R>>;
};
template <class T, class Allocator>
struct ListLike<std::vector<T, Allocator>> {
    using type = std::vector<T, Allocator>;
};
}  // namespace detail

// A list of the range's elements: a vector keeps its allocator, so a list drawn from one takes its
// room from the same place.
template <std::ranges::input_range R>
using ListLike = typename detail::ListLike<std::remove_cvref_t<R>>::type;

// The elements in a new random order: one raw draw per element in source order, then a stable
// sort by the drawn keys. Without a generator, the app's shared one.
template <std::ranges::input_range R>
ListLike<R> Shuffle(R&& items, Random* random = nullptr) {
    Random& source = random ? *random : SharedRandom();
    std::vector<std::pair<std::int32_t, RangeValue<R>>> keyed;
    for (auto&& item : items)
        keyed.emplace_back(source.Next(), item);
    std::ranges::stable_sort(keyed, {}, &std::pair<std::int32_t, RangeValue<R>>::first);
    ListLike<R> result;
    result.reserve(keyed.size());
    for (auto& [key, item] : keyed)
        result.push_back(std::move(item));
    return result;
}

// The first `count` elements of Shuffle(items, random) (every element when there are fewer), from
// the same draws: one per element in source order. Only the chosen are put in order, so taking a
// few of many sorts none of the rest.
template <std::ranges::forward_range R>
ListLike<R> ShuffleFirst(R&& items, std::size_t count, Random* random = nullptr) {
    Random& source = random ? *random : SharedRandom();
    if (count == 1) {
        // The first of the least keys, as the stable sort puts it first; no list of keys.
        auto first = std::ranges::begin(items);
        ListLike<R> result;
        if (first == std::ranges::end(items)) return result;
        auto least = first;
        std::int32_t leastKey = source.Next();
        for (auto it = std::ranges::next(first); it != std::ranges::end(items); ++it)
            if (const std::int32_t key = source.Next(); key < leastKey) {
                leastKey = key;
                least = it;
            }
        result.push_back(*least);
        return result;
    }
    // A key and its element's place: ordered by both, the places break ties as the stable sort does.
    std::vector<std::pair<std::int32_t, std::size_t>> keyed;
    if constexpr (std::ranges::sized_range<R>) keyed.reserve(std::ranges::size(items));
    for (std::size_t place = 0; [[maybe_unused]] auto&& item : items)
        keyed.emplace_back(source.Next(), place++);
    count = std::min(count, keyed.size());
    const auto chosen = keyed.begin() + static_cast<std::ptrdiff_t>(count);
#ifndef NDEBUG
    std::vector<std::pair<std::int32_t, std::size_t>> sorted = keyed;
    std::ranges::stable_sort(sorted, {}, &std::pair<std::int32_t, std::size_t>::first);
#endif
    std::partial_sort(keyed.begin(), chosen, keyed.end());
    assert(std::equal(keyed.begin(), chosen, sorted.begin()) && "the chosen are the stable sort's first");
    ListLike<R> result;
    result.reserve(count);
    for (auto it = keyed.begin(); it != chosen; ++it)
        result.push_back(
            *std::ranges::next(std::ranges::begin(items), static_cast<std::ptrdiff_t>(it->second)));
    return result;
}

inline constexpr const char* kEmptyListMessage = "리스트가 null이거나 인자가 없습니다.";

// One element at a uniformly drawn position. An empty sequence throws std::runtime_error.
template <std::ranges::forward_range R>
RangeValue<R> PickRandom(R&& items, Random* random = nullptr) {
    const auto count = std::ranges::distance(items);
    if (count == 0) throw std::runtime_error(kEmptyListMessage);
    Random& source = random ? *random : SharedRandom();
    return *std::ranges::next(std::ranges::begin(items), source.Next(0, static_cast<std::int32_t>(count)));
}

template <std::ranges::forward_range R>
RangeValue<R> PickRandomOrDefault(R&& items, Random* random = nullptr) {
    if (std::ranges::empty(items)) return RangeValue<R>{};
    return PickRandom(items, random);
}

// Up to `count` elements of distinct positions. An empty sequence throws std::runtime_error.
template <std::ranges::forward_range R>
ListLike<R> PickRandom(R&& items, int count, Random* random = nullptr) {
    if (std::ranges::empty(items)) throw std::runtime_error(kEmptyListMessage);
    return ShuffleFirst(items, count < 0 ? 0 : static_cast<std::size_t>(count), random);
}

// Every element of `other` is in `target` (true for an empty `other`).
template <std::ranges::input_range A, std::ranges::forward_range B>
bool ContainsRange(const B& target, const A& other) {
    for (const auto& element : other) {
        if (std::ranges::find(target, element) == std::ranges::end(target)) return false;
    }
    return true;
}
template <std::ranges::forward_range A, std::ranges::forward_range B>
bool IsSubsetOf(const A& target, const B& other) {
    return ContainsRange(other, target);
}

// The elements of `target` over and over, for as long as `keepGoing` answers true. The answer is
// asked once per element, after it is fetched and before it is taken. An empty target gives
// nothing (it would never yield an element).
template <std::ranges::forward_range R, class F>
std::vector<RangeValue<R>> RepeatWhile(const R& target, F&& keepGoing) {
    std::vector<RangeValue<R>> result;
    if (std::ranges::empty(target)) return result;
    for (;;) {
        for (const auto& element : target) {
            if (!keepGoing()) return result;
            result.push_back(element);
        }
    }
}
template <std::ranges::forward_range R, class F>
std::vector<RangeValue<R>> RepeatUntil(const R& target, F&& stop) {
    return RepeatWhile(target, [&] { return !stop(); });
}

// The first element with the largest (smallest) key; an empty source throws std::out_of_range.
template <std::ranges::forward_range R, class Key>
decltype(auto) MaxBy(R&& source, Key&& key) {
    if (std::ranges::empty(source)) throw std::out_of_range("MaxBy of an empty sequence");
    return *std::ranges::max_element(source, std::less<>{}, key);
}
template <std::ranges::forward_range R, class Key>
decltype(auto) MinBy(R&& source, Key&& key) {
    if (std::ranges::empty(source)) throw std::out_of_range("MinBy of an empty sequence");
    return *std::ranges::min_element(source, std::less<>{}, key);
}

// Stepping through a list from the first element equal to `item`. An item that is not in the list
// throws std::invalid_argument.
namespace detail {
inline constexpr const char* kNotInListMessage = "포함된 아이템이 아닙니다.";
template <class T>
std::size_t PositionIn(std::span<const T> list, const T& item) {
    const auto it = std::ranges::find(list, item);
    if (it == list.end()) throw std::invalid_argument(kNotInListMessage);
    return static_cast<std::size_t>(it - list.begin());
}
}  // namespace detail

template <class T>
const T& NextOf(std::span<const T> list, const T& item) {
    const auto at = detail::PositionIn(list, item);
    if (at + 1 == list.size()) throw std::invalid_argument("마지막 아이템입니다.");
    return list[at + 1];
}
template <class T>
T NextOrDefault(std::span<const T> list, const T& item) {
    const auto at = detail::PositionIn(list, item);
    return at + 1 == list.size() ? T{} : list[at + 1];
}
template <class T>
const T& NextOrFirst(std::span<const T> list, const T& item) {
    const auto at = detail::PositionIn(list, item);
    return at + 1 == list.size() ? list.front() : list[at + 1];
}
template <class T>
const T& PrevOf(std::span<const T> list, const T& item) {
    const auto at = detail::PositionIn(list, item);
    if (at == 0) throw std::invalid_argument("첫 번째 아이템입니다.");
    return list[at - 1];
}
template <class T>
T PrevOrDefault(std::span<const T> list, const T& item) {
    const auto at = detail::PositionIn(list, item);
    return at == 0 ? T{} : list[at - 1];
}
template <class T>
const T& PrevOrLast(std::span<const T> list, const T& item) {
    const auto at = detail::PositionIn(list, item);
    return at == 0 ? list.back() : list[at - 1];
}
// Vector forms, so that callers need not spell the span.
template <class T>
const T& NextOf(const std::vector<T>& list, const T& item) {
    return NextOf(std::span<const T>(list), item);
}
template <class T>
T NextOrDefault(const std::vector<T>& list, const T& item) {
    return NextOrDefault(std::span<const T>(list), item);
}
template <class T>
const T& NextOrFirst(const std::vector<T>& list, const T& item) {
    return NextOrFirst(std::span<const T>(list), item);
}
template <class T>
const T& PrevOf(const std::vector<T>& list, const T& item) {
    return PrevOf(std::span<const T>(list), item);
}
template <class T>
T PrevOrDefault(const std::vector<T>& list, const T& item) {
    return PrevOrDefault(std::span<const T>(list), item);
}
template <class T>
const T& PrevOrLast(const std::vector<T>& list, const T& item) {
    return PrevOrLast(std::span<const T>(list), item);
}

// min when val < min, else val when val <= max, else max: a reversed range answers min for
// values below it, and a NaN answers min.
template <class T>
constexpr T Clamp(const T& val, const T& min, const T& max) {
    if (val < min) return min;
    if (val <= max) return val;
    if (!(val == val)) return min;  // NaN compares false to everything
    return max;
}
template <class T>
constexpr T ClampMin(const T& val, const T& min) {
    return val < min ? min : val;
}
template <class T>
constexpr T ClampMax(const T& val, const T& max) {
    return max < val ? max : val;
}
template <class T>
constexpr bool IsIn(const T& val, const T& min, const T& max) {
    return !(val < min) && !(max < val);
}
// The largest of `others` then `val`; among equals the earliest, so `others` win over `val`.
template <class T, class... Others>
constexpr const T& Max(const T& val, const Others&... others) {
    const T* best = nullptr;
    for (const T* candidate : {static_cast<const T*>(&others)..., &val}) {
        if (!best || *best < *candidate) best = candidate;
    }
    return *best;
}
template <class T, class... Others>
constexpr const T& Min(const T& val, const Others&... others) {
    const T* best = nullptr;
    for (const T* candidate : {static_cast<const T*>(&others)..., &val}) {
        if (!best || *candidate < *best) best = candidate;
    }
    return *best;
}

// Enumerations have no list of their values in C++, so callers pass the declared values. They are
// walked in the order of their values read as unsigned numbers (negative ones last).
namespace detail {
template <class E, class R>
std::vector<E> UnsignedOrder(const R& declared) {
    std::vector<E> ordered(std::ranges::begin(declared), std::ranges::end(declared));
    std::ranges::stable_sort(ordered, {}, [](E value) {
        return static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value);
    });
    return ordered;
}
}  // namespace detail

// The next declared value, wrapping to the first; an undeclared value gives the first.
template <class E, std::ranges::forward_range R>
E NextEnumOrFirst(E src, const R& declared) {
    const auto ordered = detail::UnsignedOrder<E>(declared);
    const auto it = std::ranges::find(ordered, src);
    if (it == ordered.end() || it + 1 == ordered.end()) return ordered.front();
    return *(it + 1);
}
// The previous declared value, wrapping to the last; an undeclared value throws std::out_of_range.
template <class E, std::ranges::forward_range R>
E PrevEnumOrLast(E src, const R& declared) {
    const auto ordered = detail::UnsignedOrder<E>(declared);
    const auto it = std::ranges::find(ordered, src);
    if (it == ordered.end()) throw std::out_of_range("not a declared value");
    return it == ordered.begin() ? ordered.back() : *(it - 1);
}

}  // namespace foundation

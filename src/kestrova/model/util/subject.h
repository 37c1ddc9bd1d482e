#pragma once
// Small building blocks of the board model: an ordered list of observers, a value computed on
// first use, and orderings that never call two keys equal.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova {

// Observers of one listener type in registration order; one observer may be added twice.
// Notify walks a snapshot, so observers may add or remove observers from inside a notification:
// the change takes effect from the next notification.
template <class T>
class Subject {
  public:
    void Add(T observer) { observers_.push_back(std::move(observer)); }
    // Removes the first entry equal to the observer, if any.
    void Remove(const T& observer) {
        const auto found = std::find(observers_.begin(), observers_.end(), observer);
        if (found != observers_.end()) observers_.erase(found);
    }
    template <class Fn>
    void Notify(Fn&& notify) const {
        const std::vector<T> snapshot = observers_;
        for (const T& observer : snapshot)
            notify(observer);
    }
    const std::vector<T>& Observers() const { return observers_; }
    std::size_t Size() const { return observers_.size(); }

  private:
    std::vector<T> observers_;
};

// A value computed by `func` on first use and kept until ClearCache. A result that tests false
// (an empty Ref, a null pointer, an empty optional) is not kept, so it is computed again.
template <class T>
class CachedFunc {
  public:
    explicit CachedFunc(std::function<T()> func) : func_(std::move(func)) {}

    const T& Get() {
        if (!cached_) {
            T result = func_();
            if (IsNone(result)) {
                scratch_ = std::move(result);
                return *scratch_;
            }
            cached_ = std::move(result);
        }
        return *cached_;
    }
    void ClearCache() { cached_.reset(); }
    bool HasValue() const { return cached_.has_value(); }

  private:
    static bool IsNone(const T& value) {
        if constexpr (std::is_constructible_v<bool, const T&>)
            return !static_cast<bool>(value);
        else
            return false;
    }

    std::function<T()> func_;
    std::optional<T> cached_;
    std::optional<T> scratch_;
};

// Orderings for sorted lists that keep several items under one key: equal keys answer -1, so
// the later item sorts after the earlier. (A std::multimap keeps that order on its own.)
struct DuplicateIntComparer {
    static int Compare(std::int32_t x, std::int32_t y) {
        if (x == y) return -1;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(y));
    }
};

template <class TKey>
struct DuplicateKeyComparer {
    // x absent sorts last; otherwise x's own ordering against y, with equality turned into -1.
    static int Compare(const TKey* x, const TKey& y) {
        if (!x) return 1;
        const int c = CompareKeys(*x, y);
        return c == 0 ? -1 : c;
    }

  private:
    static int CompareKeys(const TKey& x, const TKey& y) {
        if constexpr (requires {
                          { x.CompareTo(y) } -> std::convertible_to<int>;
                      })
            return x.CompareTo(y);
        else
            return x < y ? -1 : (y < x ? 1 : 0);
    }
};

}  // namespace kestrova

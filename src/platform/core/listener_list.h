#pragma once
// Ordered lists through which modules hook the platform without the platform knowing them.
//
// ListenerList keeps functions in the order they were added, each with a label for the logs
// (its owner and operation, "Analytics.OnInitialized"). Adding the same function twice runs it
// twice; Remove takes out the entry of one Add. An empty function may be listed and is skipped.
//
// BaseInterfaceList keeps implementations of an interface for a module's own walks; changing it
// while it is walked is a fault, reported by the walk.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

template <class Signature>
class ListenerList {
  public:
    using Function = std::function<Signature>;
    using Id = std::uint64_t;
    struct Entry {
        Id id = 0;
        std::string label;
        Function function;
    };

    // Appends at the end and answers the id that removes this entry.
    Id Add(std::string label, Function function) {
        entries_.push_back({++nextId_, std::move(label), std::move(function)});
        return nextId_;
    }
    // Takes out the entry added under `id`, if it is still listed.
    void Remove(Id id) {
        const auto it =
            std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
        if (it != entries_.end()) entries_.erase(it);
    }
    std::size_t Count() const noexcept { return entries_.size(); }
    // The entry at `index` now, or null past the end (the list may have shrunk since a count).
    const Entry* At(std::size_t index) const noexcept {
        return index < entries_.size() ? &entries_[index] : nullptr;
    }
    void Clear() noexcept { entries_.clear(); }

  private:
    std::vector<Entry> entries_;
    Id nextId_ = 0;
};

template <class T>
class BaseInterfaceList {
  public:
    std::vector<T> list;

    void Add(T newItem) { list.push_back(std::move(newItem)); }
    // Removes the first entry equal to `item`.
    void Remove(const T& item) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
    }

  protected:
    // Calls `updateZone(entry, args...)` on every entry in order. Throws std::logic_error when the
    // list changes during the walk.
    template <class F, class... P>
    void Traverse(F&& updateZone, const P&... args) {
        const auto size = list.size();
        const auto* data = list.data();
        for (std::size_t i = 0; i < size; ++i) {
            updateZone(list[i], args...);
            if (list.size() != size || list.data() != data)
                throw std::logic_error("BaseInterfaceList changed while it was traversed");
        }
    }
};

}  // namespace platform

#pragma once
// The back key goes to the top of a stack of listeners, and only to it: each popup pushes itself
// when it opens and pops itself after it closes, and the page keeps its own listener at a fixed
// place below them. While the key is locked (a page change, a popup opening or closing) it is
// ignored. Listeners are not owned: a listener leaves the stack before it goes. A listener that is
// a scene object (a popup's component) and is destroyed without leaving is passed over and dropped
// when the key comes, so the key then reaches the listener below it.

#include <cstddef>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"

namespace foundation {

class IEscapeListener {
  public:
    virtual ~IEscapeListener() = default;
    virtual void OnEscape() = 0;
};

// A service of the app, listening to the input system's back key from its first use.
class EscapeButtonHandler {
  public:
    EscapeButtonHandler();
    static EscapeButtonHandler& Instance();

    void PushListener(IEscapeListener& listener) { listeners_.push_back(Entry::Of(listener)); }
    // Removes the top listener; nothing when the stack is empty.
    void PopListener();
    // Position 0 is the bottom. A position outside the stack throws std::out_of_range.
    void Insert(std::size_t index, IEscapeListener& listener);
    void Remove(std::size_t index);
    // Removes the topmost entry of `listener`, wherever it stands; false when it is not stacked.
    bool RemoveListener(const IEscapeListener& listener);
    bool Contains(const IEscapeListener& listener) const;
    void ClearListeners() { listeners_.clear(); }
    std::size_t Count() const noexcept { return listeners_.size(); }
    IEscapeListener* Top() const noexcept {
        return listeners_.empty() ? nullptr : listeners_.back().listener;
    }

    // Counted, and not clamped: an unmatched Unlock leaves the key working until Lock brings the
    // count back to 1.
    void Lock() noexcept { ++lockCount_; }
    void Unlock() noexcept { --lockCount_; }
    bool IsLocked() const noexcept { return lockCount_ >= 1; }

    // What the back key does: OnEscape of the top listener, unless locked.
    void HandleBack();

  private:
    struct Entry {
        IEscapeListener* listener = nullptr;
        host::Handle<host::Counted> life;  // set for listeners that are counted objects
        bool counted = false;
        bool IsGone() const noexcept { return counted && !life; }
        static Entry Of(IEscapeListener& listener);
    };
    std::vector<Entry> listeners_;  // the last is the top
    int lockCount_ = 0;
    host::Subscription back_;
};

}  // namespace foundation

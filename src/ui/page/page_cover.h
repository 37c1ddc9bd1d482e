#pragma once
// Whether the player can see the current page. It is covered while a popup stands on the stack
// or is on its way in or out, and while a full-screen cover is held: an ad holds one from the
// call that shows it until its close, so also through the moment before it is drawn.
//
// What a page plays for the player's eyes (its entry slides, its words and bubbles) waits while
// the page is covered, and a word's time up counts only the time it could be seen:
//
//   co_await ui::PageCover::WaitUncovered(token);
//   bubble.SetActive(true);
//   co_await ui::PageCover::SeenFor(3.0, token);
//
// The covers held are counted per app, so a guard that outlives its app changes nothing.

#include <memory>
#include <utility>

#include "host/core/cancellation.h"
#include "host/core/task.h"

namespace ui {

class PageCover {
  public:
    static bool IsCovered();
    // Completes at once when nothing covers the page, else once nothing does.
    static host::Task<> WaitUncovered(host::CancellationToken token = {});
    // Completes once the page has been uncovered for `seconds` of scaled time, counted from now.
    static host::Task<> SeenFor(double seconds, host::CancellationToken token = {});

    // Covers the page until it is released or goes.
    class [[nodiscard]] Guard {
      public:
        Guard() = default;
        Guard(Guard&& other) noexcept : count_(std::exchange(other.count_, {})) {}
        Guard& operator=(Guard&& other) noexcept {
            if (this != &other) {
                Release();
                count_ = std::exchange(other.count_, {});
            }
            return *this;
        }
        ~Guard() { Release(); }
        void Release();

      private:
        friend class PageCover;
        explicit Guard(std::weak_ptr<int> count) : count_(std::move(count)) {}
        std::weak_ptr<int> count_;  // the count of the app this cover was held in
    };
    static Guard Hold();
};

}  // namespace ui

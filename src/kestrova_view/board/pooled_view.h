#pragma once
// What every pooled board view shares: a count of its uses, so that a host::Lease taken during one
// use dies when the view goes back to its pool, and a task scope per use, closed on the way back,
// for the work a view starts and nobody awaits.

#include <cstdint>
#include <string>

#include "host/core/handle.h"
#include "host/core/task.h"

namespace kestrova::view {

class PooledView {
  public:
    explicit PooledView(std::string scopeName) : useTasks_(std::move(scopeName)) {}
    PooledView(const PooledView&) = delete;
    PooledView& operator=(const PooledView&) = delete;
    virtual ~PooledView() = default;

    std::uint64_t CurrentUse() const noexcept { return use_; }
    bool IsInUse() const noexcept { return inUse_; }
    // Work of this use that nobody awaits; cancelled when the view goes back to its pool.
    host::TaskScope& UseTasks() noexcept { return useTasks_; }

  protected:
    // Closes this use's work for good, when the view's node goes away.
    void CloseUseTasks() noexcept { useTasks_.Close(); }
    // A view taken again without having been given back properly still starts a new use: the
    // old leases die and the old use's work is cancelled.
    void RestartUse() noexcept {
        EndUse();
        BeginUse();
    }
    void BeginUse() noexcept {
        if (inUse_) return;
        inUse_ = true;
        ++use_;
    }
    void EndUse() noexcept {
        if (!inUse_) return;
        inUse_ = false;
        ++use_;
        useTasks_.Close();
    }

  private:
    std::uint64_t use_ = 0;
    bool inUse_ = false;
    host::TaskScope useTasks_;
};

}  // namespace kestrova::view

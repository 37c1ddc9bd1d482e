#pragma once
// One value fetched from a service, handed out until it is older than its span, so that the many
// screens asking for the same data within a moment cause one request.
//
// - A read (`GetDataAsync`, `UpdateCacheIfNeed`) fetches when there is no value, when the value
//   is strictly older than the span on the device's local clock, or when an update was reserved;
//   callers that arrive while a fetch runs wait for that fetch and all get its value.
// - A fetch that gives nothing (or throws: logged) keeps the old value and its time. The cache is
//   ready again on every way out of a fetch, so no reader waits for ever.
// - `ForceUpdate` puts in a value the caller already has; it is dropped while a fetch runs.
// - `OnUpdateCache` hears every new value before its time is taken.
// Everything runs on the main thread's frame loop.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "foundation/diagnostics/debugger.h"
#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/scheduler.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace platform {

template <class T>
class TimerCache : public host::Counted {
  public:
    using Fetch = std::function<host::Task<std::optional<T>>()>;
    using Fallback = std::function<std::optional<T>()>;

    TimerCache(host::TimeSpan expireTime, Fetch getDataFunctionAsync, Fallback getDataFallbackFunction = {})
        : expireTime_(expireTime),
          fetch_(std::move(getDataFunctionAsync)),
          fallback_(std::move(getDataFallbackFunction)) {}
    ~TimerCache() override { tasks_.Close(); }

    bool IsReady() const noexcept { return isReady_; }
    bool IsReservedUpdate() const noexcept { return isReservedUpdate_; }
    bool IsNeedUpdate() const { return !cachedData_ || host::DateTime::Now() - updatedTime_ > expireTime_; }
    bool IsWillUpdate() const { return IsNeedUpdate() || isReservedUpdate_; }
    const std::optional<T>& CachedData() const noexcept { return cachedData_; }
    host::DateTime UpdatedTime() const noexcept { return updatedTime_; }
    host::TimeSpan ExpireTime() const noexcept { return expireTime_; }

    host::Task<std::optional<T>> GetDataAsync() {
        co_await UpdateCacheIfNeed();
        co_return cachedData_;
    }
    host::Task<> UpdateCacheIfNeed() {
        if (IsWillUpdate()) {
            isReservedUpdate_ = false;
            Update();
        }
        if (!isReady_) co_await host::WaitUntil([this] { return isReady_; });
    }
    // Starts a fetch whatever the value's age, unless one runs.
    void Update() {
        if (!isReady_) return;
        isReservedUpdate_ = false;
        isReady_ = false;
        tasks_.Start(Fetching());
    }
    void ForceUpdate(std::optional<T> updatedData) {
        if (!isReady_) return;
        isReservedUpdate_ = false;
        if (updatedData) Keep(std::move(*updatedData));
    }
    void ReserveUpdate() noexcept { isReservedUpdate_ = true; }
    // Ends a fetch under way (the owner goes); the cache is ready again.
    void Close() { tasks_.Close(); }

    host::Signal<const T&> OnUpdateCache;

  private:
    struct ReadyAgain {
        TimerCache* cache;
        ~ReadyAgain() { cache->isReady_ = true; }
    };
    host::Task<> Fetching() {
        const ReadyAgain ready{this};
        std::optional<T> value;
        try {
            value = co_await fetch_();
        } catch (const std::exception& error) {
            foundation::Debugger::Error(std::string("TimerCache :: fetch failed : ") + error.what());
        }
        if (!value && fallback_) value = fallback_();
        if (value) Keep(std::move(*value));
    }
    void Keep(T value) {
        cachedData_ = std::move(value);
        OnUpdateCache.Emit(*cachedData_);
        updatedTime_ = host::DateTime::Now();
    }

    host::TimeSpan expireTime_;
    Fetch fetch_;
    Fallback fallback_;
    std::optional<T> cachedData_;
    host::DateTime updatedTime_;
    bool isReady_ = true;
    bool isReservedUpdate_ = false;
    host::TaskScope tasks_{"TimerCache"};
};

}  // namespace platform

/*
 * Watches timers whose start and end live in a data source and calls listeners about them. A
 * single loop runs Update at a fixed interval, which applies queued removals, calls the running
 * and end listeners, then lets queued listeners join. AddTimer and AddTimerSecond notify listeners
 * directly, before saving. The present comes from ServerTime, so device clock changes do not move
 * the timers. Without a data source, listeners are still queued and sorted in, but no timer is
 * read or written.
 */
#include "foundation/time/timer_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "foundation/diagnostics/debugger.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/core/text_format.h"

namespace foundation {

namespace {
// A failing listener is logged; the listeners after it are still called.
void CallTimerListener(const TimerListener& listener, host::DateTime start, host::DateTime end) {
    try {
        listener.callback(start, end);
    } catch (const std::exception& e) {
        Debugger::Error(fmt::format("TimerManager::Update - listener failed: {}", e.what()));
    }
}
}  // namespace

// The check loop, one however often the manager is initialised.
struct TimerManager::Loop : host::Counted {
    explicit Loop(TimerManager* owner) : owner(owner) {}
    TimerManager* owner;

    host::Task<> Run() {
        for (;;) {
            owner->Update();
            co_await host::Delay(kCheckInterval);
        }
    }
};

TimerManager& TimerManager::Instance() {
    return host::App::Get().Service<TimerManager>();
}

// A later call replaces the data source but starts no second loop. The source is held by plain
// pointer, so it must outlive its use here.
void TimerManager::Initialize(ITimerDataSource* dataSource) {
    dataSource_ = dataSource;
    if (looping_) return;
    looping_ = true;
    auto loop = host::MakeRef<Loop>(this);
    loop_.Start(loop->Run());
}

host::DateTime TimerManager::Now() const {
    return ServerTime::Instance().GetServerTime(false);
}

int TimerManager::AddListener(const TimerType& type, TimerEventType eventType, TimerCallback callback) {
    ++listenerKey_;
    willAdd_.emplace_back(type.Value(), TimerListener{listenerKey_, eventType, std::move(callback), false});
    return listenerKey_;
}

// Queued so that a callback can remove listeners during the walk in Update; the listener may still
// be called until the next Update.
void TimerManager::RemoveListener(const TimerType& type, int key) {
    willRemove_.emplace_back(type.Value(), key);
}

void TimerManager::Update() {
    for (const auto& [type, key] : willRemove_) {
        if (auto it = listeners_.find(type); it != listeners_.end())
            std::erase_if(it->second, [key](const TimerListener& l) { return l.key == key; });
        // The pending list is searched too, so a listener added and removed between two updates
        // never joins.
        std::erase_if(willAdd_, [&](const auto& pending) {
            return pending.first == type && pending.second.key == key;
        });
    }
    willRemove_.clear();

    if (dataSource_) {
        const auto now = Now();
        for (auto& [type, list] : listeners_) {
            if (list.empty()) continue;
            host::DateTime start, end;
            if (!dataSource_->GetTimer(type, start, end)) continue;
            // By index: a callback may queue listeners, which join only after this walk.
            for (std::size_t i = 0; i < list.size(); ++i) {
                auto& listener = list[i];
                if (listener.eventType == TimerEventType::TimerRunning && start <= now && now <= end) {
                    CallTimerListener(listener, start, end);
                } else if (listener.eventType == TimerEventType::TimerEnd && !listener.isEventInvoked &&
                           end < now) {
                    // Set before the call, because the callback may add the timer again and
                    // NotifyAdded then clears the flag; setting it afterwards would undo that. It
                    // also keeps a failing listener from being called on every pass.
                    listener.isEventInvoked = true;
                    CallTimerListener(listener, start, end);
                }
            }
        }
    }

    // Joining after the walk keeps the lists from growing, and their elements from moving, while a
    // callback runs.
    for (auto& [type, listener] : willAdd_)
        listeners_[type].push_back(std::move(listener));
    willAdd_.clear();
}

// Not a pure query: a timer outside its range, even one that has not started, is cleared from the
// data source.
bool TimerManager::IsRunning(const TimerType& type) {
    host::DateTime start, end;
    if (!dataSource_ || !dataSource_->GetTimer(type.Value(), start, end)) return false;
    const auto now = Now();
    if (start <= now && now <= end) return true;
    dataSource_->ClearTimer(type.Value());
    return false;
}

void TimerManager::NotifyAdded(int type, host::DateTime start, host::DateTime end) {
    const auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    for (auto& listener : it->second) {
        if (listener.eventType == TimerEventType::TimerAdded) {
            listener.callback(start, end);
        } else if (listener.eventType == TimerEventType::TimerEnd) {
            // A new or extended timer arms the end listeners again, so each can fire once more.
            listener.isEventInvoked = false;
        }
    }
}

void TimerManager::AddTimerSecond(const TimerType& type, double seconds) {
    if (!dataSource_) return;
    const auto now = Now();
    host::DateTime start, end;
    host::DateTime newEnd;
    if (dataSource_->GetTimer(type.Value(), start, end)) {
        // A timer outside its range restarts from now. Adding 60 seconds at 10:03 to a timer of
        // 10:00 to 10:05 gives 10:00 to 10:06; at 10:10 it gives 10:10 to 10:11.
        if (end < now || now < start) start = end = now;
        newEnd = end.AddSeconds(seconds);
    } else {
        start = now;
        newEnd = now.AddSeconds(seconds);
    }
    NotifyAdded(type.Value(), start, newEnd);
    dataSource_->SaveTimer(type.Value(), start, newEnd);
}

void TimerManager::AddTimer(const TimerType& type, host::DateTime endTime) {
    if (!dataSource_) return;
    const auto now = Now();
    host::DateTime start, end;
    if (dataSource_->GetTimer(type.Value(), start, end)) {
        // An unchanged end causes neither a notification nor a save. An earlier end is logged but
        // still replaces the stored one, and the stored start is kept.
        if (endTime == end) return;
        if (endTime < end) {
            host::LogWarning("", "AddTimer {} savedTime({}) is longer than passedTime({})", type.ToString(),
                             end.ToString(), endTime.ToString());
        }
    } else {
        start = now;
    }
    NotifyAdded(type.Value(), start, endTime);
    dataSource_->SaveTimer(type.Value(), start, endTime);
}

void TimerManager::RemoveTimer(const TimerType& type) {
    if (dataSource_) dataSource_->ClearTimer(type.Value());
}

host::DateTime TimerManager::GetEndTime(const TimerType& type) {
    host::DateTime start, end;
    if (dataSource_) dataSource_->GetTimer(type.Value(), start, end);
    return end;
}

std::string ToRemainTimeText(host::TimeSpan remainTime, std::string_view localizedDayFormat,
                             std::string_view localizedEndTimeText) {
    // Days are rounded up by adding one: 1 day 3 hours shows 2, and exactly 1 day also shows 2.
    // Below a day the clock form is used, so 23:59:59 appears as it is.
    if (remainTime.Days() > 0) return host::FormatComposite(localizedDayFormat, remainTime.Days() + 1);
    const bool blank = localizedEndTimeText.find_first_not_of(" \t\r\n") == std::string_view::npos;
    // A blank end text means none was supplied, so a span of zero then shows 00:00:00.
    if (!blank && remainTime.TotalSeconds() <= 0) return std::string(localizedEndTimeText);
    return host::FormatComposite("{0:00}:{1:00}:{2:00}", remainTime.Hours(), remainTime.Minutes(),
                                 remainTime.Seconds());
}

}  // namespace foundation

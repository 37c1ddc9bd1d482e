#pragma once
// Typed timers on the server clock with listeners. The game's data source keeps each timer's start
// and end under the timer type's value; the manager adds time, tells whether a timer runs, and
// checks every 333 ms the timers that have listeners: running listeners while start <= now <= end,
// end listeners once after the end (armed again when time is added).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/utility/enum_alt.h"
#include "host/core/date_time.h"
#include "host/core/task.h"

namespace foundation {

// The game defines the values.
struct TimerType : EnumAlt<TimerType> {
    TimerType(std::int32_t val, std::string name) : EnumAlt(val, std::move(name)) {}
};

enum class TimerEventType { TimerAdded = 0, TimerRunning = 1, TimerEnd = 2 };

using TimerCallback = std::function<void(host::DateTime start, host::DateTime end)>;

struct TimerListener {
    int key = 0;
    TimerEventType eventType = TimerEventType::TimerAdded;
    TimerCallback callback;
    bool isEventInvoked = false;
};

class ITimerDataSource {
  public:
    virtual ~ITimerDataSource() = default;
    // True, with the stored start and end, when a timer is stored under `key`.
    virtual bool GetTimer(int key, host::DateTime& startTime, host::DateTime& endTime) = 0;
    virtual void SaveTimer(int key, host::DateTime startTime, host::DateTime endTime) = 0;
    virtual void ClearTimer(int key) = 0;
};

class TimerManager {
  public:
    static constexpr double kCheckInterval = 0.333;

    static TimerManager& Instance();

    // Stores the data source; the check loop starts with the first call and later calls only
    // replace the source, so listeners are called once per check however often this runs.
    void Initialize(ITimerDataSource* dataSource);

    // Takes part from the check after the next; answers the listener's key (1 for the first).
    int AddListener(const TimerType& type, TimerEventType eventType, TimerCallback callback);
    void RemoveListener(const TimerType& type, int key);

    bool IsRunning(const TimerType& type);
    void AddTimer(const TimerType& type, double minutes) { AddTimerSecond(type, minutes * 60); }
    void AddTimerSecond(const TimerType& type, double seconds);
    void AddTimer(const TimerType& type, host::DateTime endTime);
    void RemoveTimer(const TimerType& type);
    host::DateTime GetEndTime(const TimerType& type);

    // One check, as the loop runs it.
    void Update();

    struct Loop;

  private:
    host::DateTime Now() const;
    void NotifyAdded(int type, host::DateTime start, host::DateTime end);

    ITimerDataSource* dataSource_ = nullptr;
    std::map<int, std::vector<TimerListener>> listeners_;
    int listenerKey_ = 0;
    std::vector<std::pair<int, TimerListener>> willAdd_;
    std::vector<std::pair<int, int>> willRemove_;
    bool looping_ = false;
    host::TaskScope loop_{"TimerManager"};
};

// "N Days left" (days + 1) from a day on, the end text at or below zero, else hh:mm:ss. The texts
// are composite formats as the localisation tables hold them.
std::string ToRemainTimeText(host::TimeSpan remainTime,
                             std::string_view localizedDayFormat = "{0:D} Days left",
                             std::string_view localizedEndTimeText = "Finished");

}  // namespace foundation

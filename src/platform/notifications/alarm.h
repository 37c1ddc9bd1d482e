#pragma once
// Local notifications: reminders the device shows at a set time, kept by name.
//
//   platform::Alarm::Instance().Register("ComeBack_3", "Glimmerfall", "Come back!", when);
//   platform::Alarm::Instance().Unregister("ComeBack_3");
//
// The registry (name, the device's index, title and text) lives in stored preferences, so a later
// run can replace or cancel what an earlier one scheduled: "Alarm" holds it as JSON and
// "QL_ALARM_" + name the index. A name is scheduled at most once: registering it again replaces
// it. Indexes are the first free number from 0.
//
// The device schedules and shows them (INotificationDevice). On a desktop it is
// DesktopNotifications: it keeps the schedule beside the registry and shows a reminder that
// comes due through the desktop's notification service while the game's window is not in front;
// one that comes due while the game is in front is dropped, since the player is there.

#include <functional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"

namespace platform {

// What the device offers: schedule and cancel by index. The time is local, "MM/dd/yyyy HH:mm:ss".
class INotificationDevice : public host::Counted {
  public:
    virtual bool RegistNotification(const std::string& message, const std::string& title,
                                    const std::string& fireTime, bool isSoundEnabled, int index, bool bigText,
                                    const std::string& pictureName, const std::string& background) = 0;
    virtual bool UnregistNotification(int index) = 0;
};

// How a reminder is shown; the game's reminders use none of these.
struct AlarmOptions {
    bool isSoundEnabled = false;
    bool bigText = false;
    std::string pictureName;
    std::string background;
};

class Alarm {
  public:
    static constexpr const char* PREFIX = "QL_ALARM_";
    static constexpr const char* kRegistryKey = "Alarm";

    struct Entry {
        std::string key;  // PREFIX + the name
        int index = 0;
        std::string title;
        std::string msg;
        template <class V>
        void Fields(V& v) {
            v("key", key);
            v("index", index);
            v("title", title);
            v("msg", msg);
        }
    };
    using Options = AlarmOptions;

    Alarm();
    ~Alarm();
    static Alarm& Instance();

    // Replaces the device (the desktop's unless replaced); the registry stays.
    void SetDevice(host::Ref<INotificationDevice> device);
    INotificationDevice& Device() { return *device_; }

    // At a local time; a time that has passed schedules nothing.
    void Register(const std::string& key, const std::string& title, const std::string& message,
                  host::DateTime alarmTime, const Options& options = {});
    // That many hours from now.
    void Register(const std::string& key, const std::string& title, const std::string& message,
                  double intervalHours, const Options& options = {});
    // Cancels the name; a name never registered is ignored.
    void Unregister(const std::string& key);
    void AllUnregister();
    // Reads the registry again from stored preferences (an unreadable one is empty).
    void Init();
    int AlarmCount() const noexcept { return static_cast<int>(entrys_.size()); }
    const std::vector<Entry>& Entries() const noexcept { return entrys_; }

  private:
    int RegisterInternal(const std::string& key, const std::string& title, const std::string& message,
                         host::DateTime time, const Options& options);
    void RemoveByIndex(int index);
    void Store();

    std::vector<Entry> entrys_;
    host::Ref<INotificationDevice> device_;
};

// The desktop's device. Scheduled reminders are kept in stored preferences under
// "DesktopNotifications"; once a second the due ones are shown or, with the game in front,
// dropped.
class DesktopNotifications : public INotificationDevice {
  public:
    static constexpr const char* kScheduleKey = "DesktopNotifications";
    // Shows one reminder; the desktop's notification service unless a test puts its own.
    using Poster = std::function<bool(const std::string& title, const std::string& message)>;

    struct Scheduled {
        int index = 0;
        std::string fireTime;  // local, "MM/dd/yyyy HH:mm:ss"
        std::string title;
        std::string message;
        template <class V>
        void Fields(V& v) {
            v("index", index);
            v("fireTime", fireTime);
            v("title", title);
            v("message", message);
        }
    };

    explicit DesktopNotifications(Poster poster = {});

    bool RegistNotification(const std::string& message, const std::string& title, const std::string& fireTime,
                            bool isSoundEnabled, int index, bool bigText, const std::string& pictureName,
                            const std::string& background) override;
    bool UnregistNotification(int index) override;

    // Shows (when the game is not in front) or drops every reminder due at `now` (local).
    void Deliver(host::DateTime now, bool inFront);
    const std::vector<Scheduled>& Schedule() const noexcept { return schedule_; }

  private:
    void Store();

    Poster poster_;
    std::vector<Scheduled> schedule_;
    host::Subscription frame_;
    double sinceLook_ = 0;
};

}  // namespace platform

/*
 * Schedules reminders by name and shows them when they come due. Alarm turns a name into a small
 * index, records it in its registry and hands the index, texts and time to the device; cancelling
 * goes the same way back, from name to index to device. DesktopNotifications keeps its own stored
 * list and looks through it from a frame callback. The two share only the index: a delivered
 * reminder leaves the device's schedule, while its registry entry stays until the name is
 * cancelled or registered again.
 */
#include "platform/notifications/alarm.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/notify/desktop_notice.h"

namespace platform {
namespace {

using foundation::Debugger;

// RegisterInternal writes times with this and DesktopNotifications parses them with it, also those
// stored by an earlier run. If it changes, stored times no longer parse and Deliver treats them as
// due at once. It carries whole seconds and no time zone.
constexpr const char* kFireTimeFormat = "MM/dd/yyyy HH:mm:ss";
constexpr const char* kAppName = "Glimmerfall";

void CheckTexts(const std::string& key, const std::string& title, const std::string& message) {
    Debugger::Assert(!key.empty(), "Alarm.Register key instance is null or empty");
    Debugger::Assert(!title.empty(), "Alarm.Register title instance is null or empty");
    Debugger::Assert(!message.empty(), "Alarm.Resgister message instance is null or empty");
}

const char* Outcome(bool success) {
    return success ? "Success" : "Fail";
}

}  // namespace

// ---- Alarm

Alarm::Alarm() : device_(host::MakeRef<DesktopNotifications>()) {
    Debugger::Verbose("Alarm static initializer called");
    // The device was made in the initializer list and has loaded its own schedule by now; this
    // loads the names that go with it.
    Init();
}

Alarm::~Alarm() = default;

Alarm& Alarm::Instance() {
    return host::App::Get().Service<Alarm>();
}

// A null device is ignored, so device_ can be dereferenced everywhere without a check. Reminders
// already scheduled are not handed over to the new device.
void Alarm::SetDevice(host::Ref<INotificationDevice> device) {
    if (device) device_ = std::move(device);
}

void Alarm::Init() {
    entrys_.clear();
    auto& prefs = foundation::StoredPreferences();
    if (!prefs.HasKey(kRegistryKey)) return;
    try {
        entrys_ = foundation::FromJson<std::vector<Entry>>(prefs.GetString(kRegistryKey));
    } catch (const std::exception& error) {
        // Nothing of it can be trusted: the reminders it named are forgotten.
        Debugger::Warning(
            fmt::format("Alarm: the stored registry does not read, so it starts empty: {}", error.what()));
        entrys_.clear();
    }
}

void Alarm::Store() {
    foundation::StoredPreferences().SetString(kRegistryKey, foundation::ToJson(entrys_));
}

void Alarm::Register(const std::string& key, const std::string& title, const std::string& message,
                     host::DateTime alarmTime, const Options& options) {
    // Checked here as well as in the other overload, so that bad texts are reported even when the
    // time has passed.
    CheckTexts(key, title, message);
    const double hours = (alarmTime - host::DateTime::Now()).TotalHours();
    // Returns before Unregister is reached, so a reminder already scheduled under this name stays
    // as it was. A time 90 minutes ahead gives 1.5 and goes on.
    if (hours <= 0) return;
    Register(key, title, message, hours, options);
}

// An interval of zero or less is not turned away here: the reminder is scheduled in the past and
// comes due at the next look.
void Alarm::Register(const std::string& key, const std::string& title, const std::string& message,
                     double intervalHours, const Options& options) {
    CheckTexts(key, title, message);
    // Frees the name's old index first, so the search for a free one can hand it out again.
    Unregister(key);
    const std::string stored = PREFIX + key;
    const int index =
        RegisterInternal(stored, title, message, host::DateTime::Now().AddHours(intervalHours), options);
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(stored, index);
    // Saves once, after both the registry and the index key are set.
    prefs.Save();
}

int Alarm::RegisterInternal(const std::string& key, const std::string& title, const std::string& message,
                            host::DateTime time, const Options& options) {
    Debugger::Assert(!key.empty(), "Alarm.RegisterInternal key instance is null or empty");
    Debugger::Assert(!title.empty(), "Alarm.Register title instance is null or empty");
    Debugger::Assert(!message.empty(), "Alarm.Resgister message instance is null or empty");
    // The search below needs ascending order, since it compares each position with the index found
    // there. With 0, 1 and 3 in use it stops at position 2 and takes 2. The new entry is appended,
    // giving 0, 1, 3, 2 until the next sort.
    std::stable_sort(entrys_.begin(), entrys_.end(),
                     [](const Entry& a, const Entry& b) { return a.index < b.index; });
    int index = 0;
    while (static_cast<std::size_t>(index) < entrys_.size() && entrys_[index].index == index)
        ++index;
    const std::string timeText = time.Format(kFireTimeFormat);
    Debugger::Verbose(fmt::format(
        "Alarm.Register index : {} title:{} message:{} date:{} isSoundEnabled:{} bigText:{} pictureName:{}",
        index, title, message, time.ToString(), options.isSoundEnabled ? "True" : "False",
        options.bigText ? "True" : "False", options.pictureName));
    entrys_.push_back({key, index, title, message});
    Debugger::Assert(!title.empty(), "AlarmAndroid.Register title instance is null or empty");
    Debugger::Assert(!message.empty(), "AlarmAndroid.Register messgae instance is null or empty");
    // The device takes the message before the title, the reverse of the order used in this class.
    // Both are strings, so a swap would still compile.
    const bool registered =
        device_->RegistNotification(message, title, timeText, options.isSoundEnabled, index, options.bigText,
                                    options.pictureName, options.background);
    // The entry stays either way: a later cancellation asks the device again.
    Debugger::Verbose(fmt::format("AlarmRegister : {}  ({} - {})", Outcome(registered), title, timeText));
    Store();
    return index;
}

void Alarm::Unregister(const std::string& key) {
    const std::string stored = PREFIX + key;
    auto& prefs = foundation::StoredPreferences();
    if (!prefs.HasKey(stored)) return;
    RemoveByIndex(prefs.GetInt(stored));
    prefs.DeleteKey(stored);
    prefs.Save();
}

// The entry goes even when the device reports a failure, which is only logged. Erasing waits until
// the loop is over, as it would invalidate the iteration.
void Alarm::RemoveByIndex(int index) {
    Debugger::Verbose(fmt::format("Alarm.Unregister index:{}", index));
    Debugger::Assert(index >= 0, "AlarmAndroid.Unregister index instance is less than 0");
    int failed = 0;
    for (const Entry& entry : entrys_) {
        if (entry.index != index) continue;
        const bool removed = device_->UnregistNotification(index);
        Debugger::Verbose(fmt::format("AlarmUnregister : {}", Outcome(removed)));
        if (!removed) ++failed;
    }
    if (failed > 0) Debugger::Verbose(fmt::format("AlarmUnregister failCnt : {}", failed));
    std::erase_if(entrys_, [index](const Entry& entry) { return entry.index == index; });
    Store();
}

void Alarm::AllUnregister() {
    Debugger::Verbose("Alarm.AllUnregister");
    int failed = 0;
    auto& prefs = foundation::StoredPreferences();
    for (const Entry& entry : entrys_) {
        const bool removed = device_->UnregistNotification(entry.index);
        Debugger::Verbose(fmt::format("AlarmUnregister : {}", Outcome(removed)));
        if (!removed) ++failed;
        // The entry's key already carries PREFIX, so it is the preference key as it stands.
        if (!entry.key.empty()) prefs.DeleteKey(entry.key);
    }
    if (failed > 0) Debugger::Verbose(fmt::format("AllUnregister failCnt : {}", failed));
    entrys_.clear();
    Store();
}

// ---- DesktopNotifications

DesktopNotifications::DesktopNotifications(Poster poster) : poster_(std::move(poster)) {
    // Fills in an empty poster, so Deliver can call it without a check.
    if (!poster_)
        poster_ = [](const std::string& title, const std::string& message) {
            return host::notify::Post(kAppName, title, message);
        };
    const auto& prefs = foundation::StoredPreferences();
    if (prefs.HasKey(kScheduleKey)) {
        // A text that does not read throws before the assignment, so the schedule stays empty.
        // Reminders that came due while the game was not running are still in the list and are
        // handled at the first look.
        try {
            schedule_ = foundation::FromJson<std::vector<Scheduled>>(prefs.GetString(kScheduleKey));
        } catch (const std::exception& error) {
            Debugger::Warning(
                fmt::format("DesktopNotifications: the stored schedule does not read: {}", error.what()));
        }
    }
    // Due reminders are looked for once a second of real time, paused or not.
    if (host::App::Exists()) {
        // Without an app there is no frame callback, and reminders are handled only when Deliver
        // is called directly.
        frame_ = host::App::Get().OnFrame(host::FrameSlot::Update, [this] {
            auto& app = host::App::Get();
            sinceLook_ += app.Time().realDeltaTime;
            if (sinceLook_ < 1.0) return;
            // Starts again from 0 and drops the excess: two frames of 0.6 seconds cause one look
            // at 1.2, and a frame of 5 seconds also causes just one.
            sinceLook_ = 0;
            Deliver(host::DateTime::Now(), app.HasFocus() && !app.IsPaused());
        });
    }
}

// Sound, big text, picture and background are accepted for the interface and ignored.
bool DesktopNotifications::RegistNotification(const std::string& message, const std::string& title,
                                              const std::string& fireTime, bool, int index, bool,
                                              const std::string&, const std::string&) {
    // Comes before the erase, so a time that does not parse leaves the reminder already held under
    // this index in place.
    if (!host::DateTime::ParseExact(fireTime, kFireTimeFormat)) return false;
    std::erase_if(schedule_, [index](const Scheduled& s) { return s.index == index; });
    schedule_.push_back({index, fireTime, title, message});
    Store();
    return true;
}

// Succeeds for an unknown index too, so cancelling a reminder that was already delivered does not
// count as a failure.
bool DesktopNotifications::UnregistNotification(int index) {
    std::erase_if(schedule_, [index](const Scheduled& s) { return s.index == index; });
    Store();
    return true;
}

void DesktopNotifications::Deliver(host::DateTime now, bool inFront) {
    std::vector<Scheduled> due;
    // Moves due reminders out of the schedule in one pass, copying each before it is erased. One
    // set for 09:00:00 is due at exactly 09:00:00, as only later times stay. A time that does not
    // parse counts as due, or it would never leave the list.
    std::erase_if(schedule_, [&](const Scheduled& s) {
        const auto time = host::DateTime::ParseExact(s.fireTime, kFireTimeFormat);
        if (time && time->Ticks() > now.Ticks()) return false;
        due.push_back(s);
        return true;
    });
    if (due.empty()) return;
    // Stored before anything is shown, so a reminder is tried once: if the poster fails, it is
    // logged and not repeated. Those dropped because the game is in front are gone from the stored
    // list as well.
    Store();
    if (inFront) return;
    for (const Scheduled& s : due) {
        if (!poster_(s.title, s.message))
            Debugger::Verbose(fmt::format("DesktopNotifications: \"{}\" could not be shown", s.title));
    }
}

void DesktopNotifications::Store() {
    foundation::StoredPreferences().SetString(kScheduleKey, foundation::ToJson(schedule_));
}

}  // namespace platform

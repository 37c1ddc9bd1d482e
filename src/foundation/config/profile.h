#pragma once
// The record of this installation and its player: the user-level word that the operator service
// sets per player (developer mode, local logging, ad treatment), the device's vendor id and a
// generated install id, install and current versions, install time, the data-set prefix, session
// statistics and a frame-rate history. What lasts is kept in the stored preferences.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "host/core/date_time.h"
#include "host/core/signal.h"

namespace foundation {

class Profile {
  public:
    // Bits of the user-level word.
    static constexpr std::int32_t kSuperUser = 1073741824;
    static constexpr std::int32_t kLogLocal = 536870912;
    static constexpr std::int32_t kLogRemote = 268435456;
    static constexpr std::int32_t kEnableCheat = 134217728;
    static constexpr std::int32_t kAdTest = 67108864;
    static constexpr std::int32_t kDummyAd = 16777216;
    static constexpr std::int32_t kEchoInput = 8388608;
    static constexpr std::int32_t kBigMouth = 4194304;
    static constexpr std::int32_t kIapWhale = 16384;
    static constexpr std::int32_t kAdFrequency = 3840;  // bits 8 to 11, in quarters
    static constexpr std::int32_t kDefaultUserLv = 1024;
    static constexpr std::size_t kFpsHistoryLength = 120;

    // What the device tells; a platform puts its own in place before Init.
    struct Device {
        std::function<std::string()> vendorIdentifier = [] { return std::string(); };
        std::function<float()> usedMemoryMegabytes = [] { return 0.0f; };
    };

    // The game's version as built.
    Profile();
    // A profile of a build of `appVersion`; the previous start's version is read at once.
    explicit Profile(std::string appVersion);
    static Profile& Instance();
    void SetDevice(Device device);

    // Loads the stored word, compares versions and starts the session clocks.
    void Init();

    void SetUserLv(std::int32_t lv);
    std::int32_t UserLv() const noexcept { return userLv_; }
    bool IsSuperUser() const noexcept { return (userLv_ & kSuperUser) != 0; }
    bool IsLogLocal() const noexcept { return (userLv_ & kLogLocal) != 0; }
    bool IsLogRemote() const noexcept { return (userLv_ & kLogRemote) != 0; }
    bool IsEnableCheat() const noexcept { return developerFlag_ || (userLv_ & kEnableCheat) != 0; }
    // A desktop run started for developers: cheats stay enabled whatever level the operator
    // service sets. Raises the user-level event, as a level with the cheat bit would.
    void SetDeveloperFlag(bool on);
    bool HasDeveloperFlag() const noexcept { return developerFlag_; }
    bool IsAdTest() const noexcept { return (userLv_ & kAdTest) != 0; }
    bool IsDummyAd() const noexcept { return (userLv_ & kDummyAd) != 0; }
    bool IsEchoInput() const noexcept { return (userLv_ & kEchoInput) != 0; }
    bool IsBigMouth() const noexcept { return (userLv_ & kBigMouth) != 0; }
    bool IsIapWhale() const noexcept { return (userLv_ & kIapWhale) != 0; }
    float AdFrequency() const noexcept { return GetFloat4Bit((userLv_ & kAdFrequency) >> 8); }
    static float GetFloat4Bit(int value) noexcept { return value * 0.25f; }

    const std::string& VID();
    const std::string& UUID();
    const std::string& InstallVersion();
    void SetInstallVersion(std::string version);
    const std::string& CurrentVersion() const noexcept { return appVersion_; }
    const std::string& OldVersion() const noexcept { return oldVersion_; }
    bool IsVersionChanged() const noexcept { return oldVersion_ != appVersion_; }
    void CheckCurrentVersion();

    const std::string& Prefix() const noexcept { return prefix_; }
    void SetPrefix(std::string prefix);
    std::string InstallPrefix();

    host::DateTime InstallTime();
    void SetInstallTime(host::DateTime time);
    // "yyyy-MM-dd HH:mm:ss GMT" in UTC, form-escaped: the stored form.
    std::string InstallTimeStr();
    std::int16_t DaysAfterInstall();

    std::string LastStageName() const;
    void SetLastStageName(const std::string& name);

    void UpdateSessionStartTime();
    void UpdateExtraDailySessionTime();
    double ElapseTime() const;
    // Today's session time so far (UTC days); stores it.
    double DailySessionTime();
    int DailySessionCount();
    void SetDailySessionCount(int count);
    double AccumSessionTime() const;
    void SetAccumSessionTime(double seconds);
    int AccumSessionCount() const;
    void SetAccumSessionCount(int count);
    bool IsServerReportDate() const;

    std::string Attribution(const char* key) const;
    void SetAttribution(const char* key, const std::string& value);

    bool IsEduUser() const noexcept { return !eduUserCode_.empty(); }
    const std::string& EduUserCode() const noexcept { return eduUserCode_; }
    void AuthorizeEduUser(const std::string& userCode);

    float UsedMemory() const { return device_.usedMemoryMegabytes(); }
    void UpdateFPSHistory(float fps);
    float FPS() const;

    std::string ToString() const;

    host::Signal<> onCompleteSetUserLv;
    host::Signal<> onSetPrefix;
    host::Signal<> onSetEduUserCode;
    // (old version, current version) on the first start after an update.
    host::Signal<const std::string&, const std::string&> onAppVersionChanged;

  private:
    double EngineTime() const;
    std::string TodayUtc() const;

    Device device_;
    std::string appVersion_;
    std::int32_t userLv_ = kDefaultUserLv;
    bool developerFlag_ = false;
    double sessionStartTime_ = 0;
    double extraDailySessionTime_ = 0;
    std::string eduUserCode_;
    std::optional<std::string> uuid_;
    std::optional<std::string> vid_;
    host::DateTime installTime_;
    std::optional<std::string> installVersion_;
    std::string prefix_;
    std::string oldVersion_;
    std::deque<float> fpsHistory_;
};

}  // namespace foundation

/*
 * Keeps the installation's and player's values in step between memory and the stored preferences.
 * Construction reads the previous start's version; Init then applies the stored user level,
 * reports a version change and starts the session clocks. The install id, install version and
 * install time are read or created on first request and then kept in members. Session times are
 * differences between the engine clock and two marks, one for the session's start and one for the
 * daily total. Changes that others follow are announced through signals, after the member has been
 * set.
 */
#include "foundation/config/profile.h"

#include <fmt/format.h>

#include <numeric>
#include <random>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/entropy.h"

#ifndef GF_APP_VERSION
// Stands in when the build defines no version, and then also becomes the install version of a new
// installation.
#define GF_APP_VERSION "0.0.0"
#endif

namespace foundation {
namespace {

constexpr const char* kUserLvKey = "Profile.userLv";
constexpr const char* kInstallVersionKey = "InstallVersion";
constexpr const char* kCurrentVersionKey = "CurrentVersion";
constexpr const char* kInstallPrefixKey = "InstallPrefix";
constexpr const char* kInstallTimeKey = "InstallTime";
constexpr const char* kUuidKey = "UUID";
constexpr const char* kLastStageKey = "DWATT.LastStage";
constexpr const char* kDailySessionDateKey = "DailySessionDate";
constexpr const char* kDailySessionTimeKey = "DailySessionTime";
constexpr const char* kDailySessionCountDateKey = "DailySessionCountDate";
constexpr const char* kDailySessionCountKey = "DailySessionCount";
constexpr const char* kAccumSessionTimeKey = "AccumSessionTime";
constexpr const char* kAccumSessionCountKey = "AccumSessionCount";
constexpr const char* kReportTimeKey = "UserStaticsReportTime";
// InstallTimeStr writes this pattern followed by " GMT", and InstallTime parses the same layout
// from its own literal. Change both together, or stored times will no longer parse.
constexpr const char* kInstallTimePattern = "yyyy-MM-dd HH:mm:ss";

host::Preferences& Prefs() {
    return StoredPreferences();
}

void SaveNow() {
    Prefs().Save();
}

// Form-data escaping: blanks as "+", everything but letters, digits and "-_.*" as %XX.
std::string FormEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // The character functions need a non-negative value, and a plain char may be negative for
        // bytes above 0x7F.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '*') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += fmt::format("%{:02X}", byte);
        }
    }
    return out;
}

// Reverses FormEscape: "10%3A20+GMT" becomes "10:20 GMT". A percent sign without two hex digits
// after it is copied unchanged, so the conversion below gets valid digits.
std::string FormUnescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Gives 36 characters: 16 random bytes as 32 lower-case hex digits, with hyphens that make groups
// of 8, 4, 4, 4 and 12.
std::string NewGuid() {
    std::uint8_t bytes[16];
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(host::Entropy());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    // Sets the top two bits to 10, the standard variant, so this byte's first digit is 8, 9, a or
    // b: 0xff becomes 0xbf.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += fmt::format("{:02x}", bytes[i]);
    }
    return text;
}

}  // namespace

Profile::Profile() : Profile(GF_APP_VERSION) {}

// The default argument is evaluated even when a current version is stored, so InstallVersion runs
// at each construction and needs appVersion_ set first. If 1.0 was stored by the last start and
// this build is 1.1, the old version is 1.0 and the version counts as changed.
Profile::Profile(std::string appVersion) : appVersion_(std::move(appVersion)) {
    // Reading the install version stores it on the very first start, so that start counts as
    // no update.
    oldVersion_ = Prefs().GetString(kCurrentVersionKey, InstallVersion());
}

Profile& Profile::Instance() {
    return host::App::Get().Service<Profile>();
}

// Dropping the cached id makes the next VID call ask the new device. It also ends the life of any
// reference VID returned earlier.
void Profile::SetDevice(Device device) {
    device_ = std::move(device);
    vid_.reset();
}

// The user-level and version signals are raised inside this call, so connect listeners and set the
// device first. With no stored word, the current one is applied and stored.
void Profile::Init() {
    SetUserLv(Prefs().GetInt(kUserLvKey, userLv_));
    CheckCurrentVersion();
    UpdateSessionStartTime();
    UpdateExtraDailySessionTime();
}

void Profile::SetUserLv(std::int32_t lv) {
    // Zero and negative words, including any with the sign bit set, become the default 1024.
    if (lv < 1) {
        Debugger::Error(fmt::format("Profile.SetUserLv out of range set to default : {}", lv));
        lv = kDefaultUserLv;
    }
    userLv_ = lv;
    Prefs().SetInt(kUserLvKey, lv);
    // Applied before the next line, so that message already follows the new word's logging
    // setting.
    Debugger::SetEnableLocalLog(IsLogLocal());
    Debugger::Verbose(fmt::format("Profile.SetUserLv: {}  {}", lv, ToString()));
    onCompleteSetUserLv.Emit();
}

// Kept in memory only and not written to the preferences.
void Profile::SetDeveloperFlag(bool on) {
    developerFlag_ = on;
    onCompleteSetUserLv.Emit();
}

const std::string& Profile::VID() {
    if (!vid_) {
        // An empty answer is cached too, so the device is asked and the warning logged once until
        // SetDevice is called.
        std::string id = device_.vendorIdentifier ? device_.vendorIdentifier() : std::string();
        if (id.empty()) Debugger::Warning("Profile.VID not found");
        vid_ = std::move(id);
    }
    return *vid_;
}

const std::string& Profile::UUID() {
    if (!uuid_) {
        std::string stored = Prefs().GetString(kUuidKey);
        if (stored.empty()) {
            // Stored at once, so later starts return the same id.
            stored = NewGuid() + "_GUID";
            Prefs().SetString(kUuidKey, stored);
            SaveNow();
        }
        uuid_ = std::move(stored);
    }
    return *uuid_;
}

const std::string& Profile::InstallVersion() {
    if (!installVersion_) {
        if (Prefs().HasKey(kInstallVersionKey)) {
            installVersion_ = Prefs().GetString(kInstallVersionKey);
        } else {
            SetInstallVersion(appVersion_);
        }
    }
    return *installVersion_;
}

void Profile::SetInstallVersion(std::string version) {
    Prefs().SetString(kInstallVersionKey, version);
    installVersion_ = std::move(version);
    SaveNow();
}

// The old version stays as it was for the whole run, so IsVersionChanged remains true after an
// update and a second call would raise the signal again.
void Profile::CheckCurrentVersion() {
    if (IsVersionChanged()) {
        Debugger::Verbose(fmt::format("Profile.OnAppVersionChanged {} => {}", oldVersion_, appVersion_));
        onAppVersionChanged.Emit(oldVersion_, appVersion_);
    }
    // Written after the signal, so listeners still find the previous version in the preferences.
    Prefs().SetString(kCurrentVersionKey, appVersion_);
}

void Profile::SetPrefix(std::string prefix) {
    prefix_ = std::move(prefix);
    onSetPrefix.Emit();
}

// While the installed version is still running, each call stores the current prefix. After an
// update the stored one is returned unchanged, or the current prefix if none was stored.
std::string Profile::InstallPrefix() {
    if (appVersion_ == InstallVersion()) {
        Prefs().SetString(kInstallPrefixKey, prefix_);
        SaveNow();
        return prefix_;
    }
    return Prefs().GetString(kInstallPrefixKey, prefix_);
}

host::DateTime Profile::InstallTime() {
    // MinValue marks a time that has not been read yet.
    if (installTime_ == host::DateTime::MinValue()) {
        const auto stored = Prefs().GetString(kInstallTimeKey);
        if (!stored.empty()) {
            const auto text = FormUnescape(stored);
            const auto parsed =
                host::DateTime::ParseExact(text, "yyyy-MM-dd HH:mm:ss 'GMT'", host::DateTimeKind::Utc);
            if (parsed) {
                installTime_ = parsed->SpecifyKind(host::DateTimeKind::Utc);
                return installTime_;
            }
            Debugger::Error(fmt::format("Profile.InstallTime parse Error : {}", text));
        }
        // With no stored time, or one that does not parse, the present moment becomes the install
        // time and is stored.
        SetInstallTime(host::DateTime::UtcNow());
    }
    return installTime_;
}

void Profile::SetInstallTime(host::DateTime time) {
    // Must come before InstallTimeStr, which calls InstallTime; with the member still unset that
    // would lead back here.
    installTime_ = time;
    Debugger::Verbose(fmt::format("Profile.InstallTime is set to {}", time.ToString()));
    Prefs().SetString(kInstallTimeKey, InstallTimeStr());
    SaveNow();
}

std::string Profile::InstallTimeStr() {
    return FormEscape(InstallTime().ToUniversalTime().Format(kInstallTimePattern) + " GMT");
}

// Counts from midnight UTC of the install day. Installed at 23:30, the result is already 1 an hour
// later.
std::int16_t Profile::DaysAfterInstall() {
    const auto installDay = InstallTime().ToUniversalTime().Date();
    return static_cast<std::int16_t>((host::DateTime::UtcNow() - installDay).Days());
}

std::string Profile::LastStageName() const {
    return Prefs().GetString(kLastStageKey, "initial");
}

void Profile::SetLastStageName(const std::string& name) {
    Prefs().SetString(kLastStageKey, name);
    SaveNow();
}

double Profile::EngineTime() const {
    return host::App::Get().Time().realTime;
}

std::string Profile::TodayUtc() const {
    return host::DateTime::UtcNow().Format("yyyy-MM-dd");
}

void Profile::UpdateSessionStartTime() {
    sessionStartTime_ = EngineTime();
}

void Profile::UpdateExtraDailySessionTime() {
    extraDailySessionTime_ = EngineTime();
}

double Profile::ElapseTime() const {
    return EngineTime() - sessionStartTime_;
}

// Started at engine time 10 and first read at 70, it stores 60 and moves the mark to 70. A read at
// 100 gives 60 + (100 - 70) = 90. After a restart on the same day, Init sets a new mark and
// counting goes on from the stored 90.
double Profile::DailySessionTime() {
    const double now = EngineTime();
    if (Prefs().GetString(kDailySessionDateKey) == TodayUtc()) {
        const double total = Prefs().HasKey(kDailySessionTimeKey)
                                 ? Prefs().GetFloat(kDailySessionTimeKey) + (now - extraDailySessionTime_)
                                 : ElapseTime();
        Prefs().SetFloat(kDailySessionTimeKey, static_cast<float>(total));
        SaveNow();
        extraDailySessionTime_ = now;
        return total;
    }
    const double elapsed = ElapseTime();
    Prefs().SetString(kDailySessionDateKey, TodayUtc());
    Prefs().SetFloat(kDailySessionTimeKey, static_cast<float>(elapsed));
    SaveNow();
    // What was just stored is counted; the next read adds only what came after it.
    extraDailySessionTime_ = now;
    return elapsed;
}

// Reading on a new UTC day stamps the date and resets the count to 0. SetDailySessionCount leaves
// the date alone, so read first; otherwise the next read discards the count.
int Profile::DailySessionCount() {
    if (Prefs().GetString(kDailySessionCountDateKey) == TodayUtc())
        return Prefs().GetInt(kDailySessionCountKey);
    Prefs().SetString(kDailySessionCountDateKey, TodayUtc());
    Prefs().SetInt(kDailySessionCountKey, 0);
    SaveNow();
    return 0;
}

void Profile::SetDailySessionCount(int count) {
    Prefs().SetInt(kDailySessionCountKey, count);
    SaveNow();
}

// Adds the whole current session to the stored total without storing the sum. With 100 stored and
// 20 elapsed it gives 120; storing that without restarting the session clock makes the next read
// 140.
double Profile::AccumSessionTime() const {
    if (!Prefs().HasKey(kAccumSessionTimeKey)) return ElapseTime();
    return Prefs().GetFloat(kAccumSessionTimeKey) + ElapseTime();
}

void Profile::SetAccumSessionTime(double seconds) {
    Prefs().SetFloat(kAccumSessionTimeKey, static_cast<float>(seconds));
    SaveNow();
}

int Profile::AccumSessionCount() const {
    return Prefs().GetInt(kAccumSessionCountKey);
}

void Profile::SetAccumSessionCount(int count) {
    Prefs().SetInt(kAccumSessionCountKey, count);
    SaveNow();
}

// A missing or unreadable time counts as due.
bool Profile::IsServerReportDate() const {
    if (!Prefs().HasKey(kReportTimeKey)) return true;
    const auto text = Prefs().GetString(kReportTimeKey);
    const auto stored = host::DateTime::Parse(text);
    if (!stored) {
        Debugger::Error(fmt::format(
            "Profile.IsServerReportDate DateTime Parse error{}, error message : not a date", text));
        return true;
    }
    return host::DateTime::Now() > *stored;
}

std::string Profile::Attribution(const char* key) const {
    return Prefs().GetString(key);
}

// Callers choose the key, which shares one store with the keys above and must not match any of
// them.
void Profile::SetAttribution(const char* key, const std::string& value) {
    Prefs().SetString(key, value);
    SaveNow();
}

void Profile::AuthorizeEduUser(const std::string& userCode) {
    if (userCode.empty()) {
        Debugger::Warning("Profile.AuthorizeEduUser::Null or Empty userCode");
        return;
    }
    eduUserCode_ = userCode;
    onSetEduUserCode.Emit();
}

void Profile::UpdateFPSHistory(float fps) {
    fpsHistory_.push_back(fps);
    if (fpsHistory_.size() > kFpsHistoryLength) fpsHistory_.pop_front();
}

// Averages the kept samples, at most 120; the empty check avoids dividing by zero.
float Profile::FPS() const {
    if (fpsHistory_.empty()) return 0;
    return std::accumulate(fpsHistory_.begin(), fpsHistory_.end(), 0.0f) /
           static_cast<float>(fpsHistory_.size());
}

std::string Profile::ToString() const {
    const auto flag = [](bool on) { return on ? "True" : "False"; };
    return fmt::format("SU({}) LL({}) LR({}) EC({}) AT({}) DA({}) EI({}) IW({}) FQ({})", flag(IsSuperUser()),
                       flag(IsLogLocal()), flag(IsLogRemote()), flag(IsEnableCheat()), flag(IsAdTest()),
                       flag(IsDummyAd()), flag(IsEchoInput()), flag(IsIapWhale()), AdFrequency());
}

}  // namespace foundation

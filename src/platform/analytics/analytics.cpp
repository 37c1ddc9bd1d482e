/*
 * Gates each analytics event, then hands it to the registered senders whose type lies in the
 * requested mask. LogEvent checks parameters, unattended runs, consent and a pending quit; what
 * passes is built per sender and sent at once on the main thread, or queued from other threads
 * until DrainQueue runs. Stage, item, session and account events are built on top of that path.
 * BackupHandler takes over once a phone build is quitting: it writes events to the stored
 * preferences, and AfterSceneLoad resends them. Two mutexes guard the sender list and the queue,
 * and where both are needed the sender one is taken first.
 */
#include "platform/analytics/analytics.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <thread>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "platform/native/native_interface.h"
#include "platform/startup/director.h"

namespace platform::analytics {

using foundation::Debugger;

namespace {

// The device's memory in megabytes.
long SystemMemoryMegabytes() {
    // sysconf gives -1 for a value it can't supply, hence the test for positive numbers and the 0
    // for an unknown size. The product is formed in 64 bits because long may have only 32: 1048576
    // pages of 4096 bytes are 4294967296 bytes, and the shift by 20 turns them into 4096 MB.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<long>((static_cast<long long>(pages) * size) >> 20) : 0;
}

}  // namespace

// Exact values are answered by the switch; a combination falls through to the loop, which calls
// this method again for one bit at a time. Each of those bits has its own case, so the recursion
// ends after one step. A mask with none of the four bits comes out as its plain number.
std::string MaskName(ANALYTICS_TYPE mask) {
    switch (mask) {
        case ANALYTICS_TYPE::NONE:
            return "NONE";
        case ANALYTICS_TYPE::PEMMICK:
            return "PEMMICK";
        case ANALYTICS_TYPE::FACEBOOK:
            return "FACEBOOK";
        case ANALYTICS_TYPE::FIREBASE:
            return "FIREBASE";
        case ANALYTICS_TYPE::APPSFLYER:
            return "APPSFLYER";
        case ANALYTICS_TYPE::ALL:
            return "ALL";
    }
    std::string names;
    for (const auto bit : {ANALYTICS_TYPE::PEMMICK, ANALYTICS_TYPE::FACEBOOK, ANALYTICS_TYPE::FIREBASE,
                           ANALYTICS_TYPE::APPSFLYER}) {
        if (static_cast<std::int32_t>(mask) & static_cast<std::int32_t>(bit)) {
            if (!names.empty()) names += ", ";
            names += MaskName(bit);
        }
    }
    return names.empty() ? fmt::format("{}", static_cast<std::int32_t>(mask)) : names;
}

// ---- AnalyticsManager

AnalyticsManager::AnalyticsManager() {
    auto& app = host::App::Get();
    foundation::ApplicationEventHelper::Instance().AddListener(*this);
    // The main thread is the one that runs the app's frames.
    mainThread_ = std::this_thread::get_id();
    // Events from other threads are delivered at the start of the next frame.
    subscriptions_.Add(app.OnFrame(host::FrameSlot::EarlyUpdate, [this] {
        // Refreshed on each frame because the constructor may have run on another thread than the
        // frames do. It has to come before DrainQueue, which returns at once on a thread that
        // isn't mainThread_.
        mainThread_ = std::this_thread::get_id();
        DrainQueue();
    }));
}

// The helper is looked up through FindService, and only while the app exists, so that teardown
// works when either is already gone.
AnalyticsManager::~AnalyticsManager() {
    for (auto& unbind : unbind_)
        unbind();
    if (auto* helper = host::App::Exists()
                           ? host::App::Get().FindService<foundation::ApplicationEventHelper>()
                           : nullptr)
        helper->RemoveListener(*this);
}

AnalyticsManager& AnalyticsManager::Instance() {
    return host::App::Get().Service<AnalyticsManager>();
}

// May be called repeatedly: bound_ lets only the first call connect, since a second set of
// handlers would log each consent change twice.
void AnalyticsManager::BindEvents() {
    if (bound_) return;
    bound_ = true;
    auto& platform = Platform::Instance();
    subscriptions_.Add(platform.InitBAAS.Connect([this] { InitUserProperty(); }));
    const auto consent = platform.OnChangeConsentAgree(
        "AnalyticsManager.OnChangeConsentAgreeEvent",
        [this](Consent kind, bool agreed) { OnChangeConsentAgreeEvent(kind, agreed); });
    // There is nothing to wait for at this stage, so the handler reports full progress and returns
    // an empty task straight away.
    const auto complete = platform.OnCompleteInitialize(
        "AnalyticsManager.OnCompleteInitializeEvent", [](ProgressSink progress) -> host::Task<> {
            Debugger::Verbose("AnalyticsManager.OnCompleteInitializeEvent: END 0");
            Report(progress, 1);
            return {};
        });
    // The two named handlers are removed by the tokens captured here, which the destructor does by
    // running unbind_. The signal connections need no entry, as subscriptions_ holds them.
    unbind_.push_back([consent, complete] {
        auto& p = Platform::Instance();
        p.onChangeConsentAgreeEvents.Remove(consent);
        p.onCompleteInitializeEvents.Remove(complete);
    });
    // Both version properties include a prefix, so they are sent again whenever the profile's
    // prefix is set; the values sent by InitUserProperty would otherwise go stale.
    subscriptions_.Add(foundation::Profile::Instance().onSetPrefix.Connect([this] {
        auto& profile = foundation::Profile::Instance();
        SetUserProperty(std::string(Constants::IV), profile.InstallVersion() + profile.InstallPrefix());
        SetUserProperty(std::string(Constants::V), profile.CurrentVersion() + profile.Prefix());
    }));
}

// Holds at most one sender per type, because RemoveSender and FindSender identify a sender by type
// alone. A null sender or a second one of a held type is refused with false, and the first one
// stays.
bool AnalyticsManager::AddSender(std::shared_ptr<IAnalyticsSender> sender) {
    if (!sender) return false;
    std::lock_guard lock(sendersMutex_);
    for (const auto& held : senders_)
        if (held->AnalyticsType() == sender->AnalyticsType()) return false;
    senders_.push_back(std::move(sender));
    return true;
}

// Matches by type, not by address, so any sender object of the same type will do as the argument.
// Returns false when none is held.
bool AnalyticsManager::RemoveSender(const IAnalyticsSender& sender) {
    std::lock_guard lock(sendersMutex_);
    const auto it = std::find_if(senders_.begin(), senders_.end(), [&](const auto& held) {
        return held->AnalyticsType() == sender.AnalyticsType();
    });
    if (it == senders_.end()) return false;
    // A queued event of this sender goes with it.
    {
        // Queue entries hold a plain pointer to their sender, so they are dropped while the sender
        // is still in the list; the erase below may destroy it. The queue lock is taken inside the
        // sender lock, and code that needs both must keep this order.
        std::lock_guard queueLock(queueMutex_);
        std::erase_if(analyticsInfos_, [&](const AnalyticsInfo& info) { return info.sender == it->get(); });
    }
    senders_.erase(it);
    return true;
}

int AnalyticsManager::SenderCount() const {
    std::lock_guard lock(sendersMutex_);
    return static_cast<int>(senders_.size());
}

// Wants the exact type, unlike the mask test in LogEvent, so a combined mask finds nothing unless
// a sender reports that same combination. The pointer stays owned by senders_ and is good only
// while the sender is registered.
IAnalyticsSender* AnalyticsManager::FindSender(ANALYTICS_TYPE type) const {
    std::lock_guard lock(sendersMutex_);
    for (const auto& held : senders_)
        if (held->AnalyticsType() == type) return held.get();
    return nullptr;
}

// Copies the shared pointers so that callers can loop without holding sendersMutex_. A sender may
// then call back into this class without blocking on that lock, and one removed during the loop
// lives until the copy is dropped.
std::vector<std::shared_ptr<IAnalyticsSender>> AnalyticsManager::SendersSnapshot() const {
    std::lock_guard lock(sendersMutex_);
    return senders_;
}

// Reaches only the senders that also implement the requestable interface; the cast gives null for
// the others and they are skipped. A sender added later doesn't receive the value.
void AnalyticsManager::SetLogInterval(int millisecond) {
    for (const auto& sender : SendersSnapshot())
        if (auto* requestable = dynamic_cast<IAnalyticsRequestableSender*>(sender.get()))
            requestable->SetInterval(millisecond);
}

void AnalyticsManager::SetLogCountAtOnce(int count) {
    for (const auto& sender : SendersSnapshot())
        if (auto* requestable = dynamic_cast<IAnalyticsRequestableSender*>(sender.get()))
            requestable->SetRequestCountAtOnce(count);
}

// Where no agreement is needed the answer is true without looking further; where it is needed,
// agreement to the terms decides, not the ad targeting choice.
bool AnalyticsManager::HasConsent() {
    return !Platform::IsNeedTargetingAdsAgree() || Platform::Instance().IsTOSAgreed();
}

// The first sender in registration order that lies in the mask answers, even if its value is
// empty; later ones aren't asked. An empty string also stands for no matching sender.
std::string AnalyticsManager::GetUserProperty(const std::string& key, ANALYTICS_TYPE analyticsType) {
    for (const auto& sender : SendersSnapshot())
        if (IsInside(sender->AnalyticsType(), analyticsType)) return sender->GetUserProperty(key);
    Debugger::Verbose("AnalyticsManager.GetUserProperty::No sender - " + key +
                      ", analyticsType : " + MaskName(analyticsType));
    return {};
}

void AnalyticsManager::SetUserProperty(std::string key, const std::optional<std::string>& value,
                                       ANALYTICS_TYPE analyticsType) {
    if (!HasConsent()) {
        Debugger::Verbose(
            "AnalyticsManager.SetUserProperty:: EU/US users who don't consent can not use SetUserProperty");
        return;
    }
    if (!AnalyticsUtils::IsAlphanumericOrUnderscore(key)) {
        // A bad key is reported and then converted, so the property still goes out under a usable
        // name where the assertion doesn't stop the program. A null value is treated likewise and
        // goes out as an empty string.
        Debugger::Assert(false, "UserPropertyKey must contain only alphanumeric or underscore, key : " + key);
        key = AnalyticsUtils::Convert2AlphanumericOrUnderscore(key);
    }
    if (!value) Debugger::Assert(false, "UserProperty value should not be null");
    try {
        for (const auto& sender : SendersSnapshot())
            if (IsInside(sender->AnalyticsType(), analyticsType))
                sender->SetUserProperty(key, value.value_or(""));
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("LogEvent::") + error.what());
    }
}

// The order of the checks matters: an event refused for null parameters, an unattended run or lack
// of consent returns before the backup step, so it is never stored for a later run.
bool AnalyticsManager::IsOkToSendLogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType,
                                          const std::optional<EventParameters>& eventParameters) {
    if (!eventParameters) {
        Debugger::Assert(false, "AnalyticsManager.LogEvent:: eventParameters is null " + eventName);
        return false;
    }
    // An unattended solver run plays no real player's game: nothing of it is counted.
    if (const auto& unattended = StartupHooks::Instance().isUnattended; unattended && unattended())
        return false;
    if (!HasConsent()) {
        Debugger::Verbose("AnalyticsManager.LogEvent:: refused without consent: " + eventName);
        return false;
    }
    auto& backup = BackupHandler::Instance();
    // This check has a side effect: once a phone build has been asked to quit, the event is
    // written to the preferences here. LogEvent then returns false although the event is kept for
    // a resend.
    if (backup.CanOccurCrash()) {
        Debugger::Verbose(
            "AnalyticsManager.LogEvent::Stop to send a log due to a crash and backup log for Retry SendLog "
            "when restart app");
        backup.BackupLogEvent(eventName, analyticsType, *eventParameters);
        return false;
    }
    return true;
}

// True means that the event passed the checks and was offered to the senders. It doesn't tell
// whether a sender matched the mask, or whether one threw, since a failure in one sender is caught
// inside the loop and the next still gets its turn.
bool AnalyticsManager::LogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType,
                                const std::optional<EventParameters>& eventParameters) {
    if (!IsOkToSendLogEvent(eventName, analyticsType, eventParameters)) return false;
    try {
        Debugger::Verbose(
            fmt::format("AnalyticsManager.LogEvent: START {}, {}", eventName, MaskName(analyticsType)));
        std::string name = eventName;
        if (!AnalyticsUtils::IsAlphanumericOrUnderscore(name)) {
            Debugger::Assert(false,
                             "eventName must contain only alphanumeric or underscore, eventName : " + name);
            name = AnalyticsUtils::Convert2AlphanumericOrUnderscore(name);
        }
        // Converted on a copy, as the caller's parameters are const and LogEvent leaves them as
        // they were.
        EventParameters parameters = *eventParameters;
        parameters.CheckAndConvert();
        const bool mainThread = std::this_thread::get_id() == mainThread_.load();
        for (const auto& sender : SendersSnapshot()) {
            try {
                if (!IsInside(sender->AnalyticsType(), analyticsType)) continue;
                // Built here on the calling thread even when the event is queued, so the queue
                // entry is complete and DrainQueue only has to send it.
                EventParameters built = parameters.Build(*sender);
                if (!mainThread) {
                    std::lock_guard lock(queueMutex_);
                    analyticsInfos_.push_back({sender.get(), name, std::move(built)});
                } else {
                    sender->SendLog(name, built);
                }
            } catch (const std::exception& error) {
                Debugger::Assert(false, fmt::format("LogEvent:: {} failed. {}",
                                                    MaskName(sender->AnalyticsType()), error.what()));
            }
        }
        return true;
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("LogEvent::") + error.what());
        return false;
    }
}

// Empties the queue in the order the events were logged, and does nothing off the main thread.
// Besides the frame callback, resume and quit call it so that waiting events don't depend on
// another frame.
void AnalyticsManager::DrainQueue() {
    if (std::this_thread::get_id() != mainThread_.load()) return;
    while (true) {
        AnalyticsInfo info;
        {
            // The lock covers only the removal of one entry. SendLog runs without it, so other
            // threads can go on queueing while a sender works; what they add is picked up by the
            // same loop.
            std::lock_guard lock(queueMutex_);
            if (analyticsInfos_.empty()) return;
            info = std::move(analyticsInfos_.front());
            analyticsInfos_.pop_front();
        }
        try {
            info.sender->SendLog(info.eventName, info.eventParameters);
        } catch (const std::exception& error) {
            Debugger::Assert(false, fmt::format("LogEvent:: {} failed. {}",
                                                MaskName(info.sender->AnalyticsType()), error.what()));
        }
    }
}

std::size_t AnalyticsManager::QueuedCount() const {
    std::lock_guard lock(queueMutex_);
    return analyticsInfos_.size();
}

// One item movement can become two events: a named one for Firebase and a positional one for the
// default senders. Only the result of the second is returned.
bool AnalyticsManager::LogItem(std::string_view firebaseName, std::string_view eventName, bool toFirebase,
                               const std::string& item, int count, int total, const std::string& where,
                               float unitPrice) {
    if (toFirebase) {
        EventParameters named;
        named.Add("virtual_currency_name", item).Add("value", static_cast<double>(count));
        LogEvent(std::string(firebaseName), ANALYTICS_TYPE::FIREBASE, named);
    }
    // These values travel without names, so their order is the event's format; a new value in the
    // middle would shift the meaning of those after it.
    const std::vector<ParamValue> values = {item,
                                            std::to_string(count),
                                            std::to_string(total),
                                            foundation::Profile::Instance().LastStageName(),
                                            where,
                                            unitPrice};
    EventParameters positional;
    positional.SetValues(values);
    return LogEvent(std::string(eventName), Constants::DEFAULT_ANALYTICS_TYPE, positional);
}

bool AnalyticsManager::LogItemUse(const std::string& item, int count, int total, const std::string& where,
                                  float unitPrice) {
    return LogItem(Constants::FirRecommendEvents::SPEND_VIRTUAL_CURRENCY, Constants::IAP_Events::USE, true,
                   item, count, total, where, unitPrice);
}

bool AnalyticsManager::LogItemBuy(const std::string& item, int count, int total, const std::string& where,
                                  float unitPrice) {
    // The first name is left empty because it is read only when the Firebase flag is true.
    return LogItem({}, Constants::IAP_Events::BUY, false, item, count, total, where, unitPrice);
}

bool AnalyticsManager::LogItemEarn(const std::string& item, int count, int total, const std::string& where,
                                   float unitPrice) {
    return LogItem(Constants::FirRecommendEvents::EARN_VIRTUAL_CURRENCY, Constants::IAP_Events::EARN, true,
                   item, count, total, where, unitPrice);
}

double AnalyticsManager::EngineTime() const {
    return host::App::Get().Time().time;
}

// Opens a stage, which EndStageEvent must close before the next can start. A second start returns
// false and leaves the running stage's start time and level untouched.
bool AnalyticsManager::StartStageEvent(const std::string& stage, int level) {
    Debugger::Verbose(fmt::format("AnalyticsManager.StartStageEvent: {} T: {}", stage, EngineTime()));
    if (loggingStageEvent_) {
        Debugger::Error(
            "AnalyticsManager.StartStageEvent: exception stageEvent can only one at a time! : "
            "Profile.LastStageName : " +
            foundation::Profile::Instance().LastStageName() + ",  stage : " + stage);
        return false;
    }
    loggingStageEvent_ = true;
    startTime_ = EngineTime();
    lastPlayedLevel_ = level;
    // Only levels from 1 to MAX_FUNNEL_LEVEL get an event name of their own, which limits the
    // number of distinct names; level 7, if within the limit, gives the prefix followed by 7. The
    // named level start event goes out for every level.
    if (level >= 1 && level <= Constants::MAX_FUNNEL_LEVEL)
        AnalyticsHelper::LogEvent(fmt::format("{}{}", Constants::ENTER_LEVEL, level),
                                  {ParamValue(std::int64_t{1})});
    EventParameters named;
    named.Add("level_name", stage);
    LogEvent(std::string(Constants::FirRecommendEvents::LEVEL_START), ANALYTICS_TYPE::FIREBASE, named);
    return true;
}

// Closes the stage opened by StartStageEvent and returns false if none is open. The numbered
// cleared event needs a win, while the level end event is sent on a loss too.
bool AnalyticsManager::EndStageEvent(bool state, int starCount, float narrowness, int level) {
    (void)starCount;
    (void)narrowness;
    const double now = EngineTime();
    Debugger::Verbose(fmt::format("AnalyticsManager.EndStageEvent: {} T: {} elapsed: {}",
                                  foundation::Profile::Instance().LastStageName(), now, now - startTime_));
    if (!loggingStageEvent_) {
        Debugger::Error(
            "AnalyticsManager.EndStageEvent: exception AnalyticsManager.EndStageEvent::First, call "
            "startStageEvent");
        return false;
    }
    loggingStageEvent_ = false;
    // A mismatch is only asserted. The flag is already cleared by then, so the next stage can
    // start, and the events below use the level passed in.
    Debugger::Assert(level == lastPlayedLevel_,
                     fmt::format("level:{} Should be lastPlayedLevel:{}!!!", level, lastPlayedLevel_));
    if (state && level >= 1 && level <= Constants::MAX_FUNNEL_LEVEL)
        AnalyticsHelper::LogEvent(fmt::format("{}{}", Constants::CLEARED_LEVEL, level),
                                  {ParamValue(std::int64_t{1})});
    EventParameters named;
    named.Add("level_name", foundation::Profile::Instance().LastStageName());
    LogEvent(std::string(Constants::FirRecommendEvents::LEVEL_END), ANALYTICS_TYPE::FIREBASE, named);
    return true;
}

bool AnalyticsManager::LogAccountDeletion(bool success, const std::string& text) {
    // At most 192 characters in three parts of 64, cut between characters.
    auto parts = AnalyticsHelper::SplitStrByPartLen(AnalyticsHelper::LeftCharacters(text, 192), 64);
    // The split gives one part more than the full ones, so the count varies: 150 characters give
    // parts of 64, 64 and 22, 192 give three full parts and an empty fourth that isn't read, and
    // an empty text gives one. Padding to three makes the indexes 0 to 2 valid.
    while (parts.size() < 3)
        parts.emplace_back();
    EventParameters named;
    named.Add("v1", success ? "success" : "fail").Add("v2", parts[0]).Add("v3", parts[1]).Add("v4", parts[2]);
    return LogEvent(std::string(Constants::ACCOUNT_DELETION), ANALYTICS_TYPE::FIREBASE, named);
}

bool AnalyticsManager::LogAccountDeleteSucceed(const std::string& detail) {
    return LogAccountDeletion(true, detail);
}

bool AnalyticsManager::LogAccountDeleteFailed(const std::string& reason) {
    return LogAccountDeletion(false, reason);
}

void AnalyticsManager::InitUserProperty() {
    auto& profile = foundation::Profile::Instance();
    SetUserProperty(std::string(Constants::VID), profile.VID());
    SetUserProperty(std::string(Constants::IV), profile.InstallVersion() + profile.InstallPrefix());
    SetUserProperty(std::string(Constants::V), NativeInterface::GetBundleVersion() + profile.Prefix());
}

// Any kind other than TOS_Agreed is recorded as the ad targeting choice. Both calls below are
// subject to the consent rule, so what goes out depends on the terms agreement as the platform
// reports it during this callback.
void AnalyticsManager::OnChangeConsentAgreeEvent(Consent kind, bool agreed) {
    const bool tos = kind == Consent::TOS_Agreed;
    SetUserProperty(std::string(tos ? Constants::AGREED_TOS : Constants::AGREED_AD_TARGETING),
                    agreed ? "True" : "False");
    AnalyticsHelper::LogEvent(std::string(ConsentKey(kind)), {ParamValue(std::int64_t{agreed ? 1 : 0})});
}

// Runs on each pause, so a session here is one stretch in the foreground. The counters are stored
// before the signal is raised, and its listeners get a daily count that includes the session just
// ended: with 2 before, they receive 3.
void AnalyticsManager::OnEndSession() {
    Debugger::Verbose("AnalyticsManager.OnEndSession");
    auto& profile = foundation::Profile::Instance();
    const double elapsed = profile.ElapseTime();
    profile.SetAccumSessionTime(profile.AccumSessionTime() + elapsed);
    profile.SetAccumSessionCount(profile.AccumSessionCount() + 1);
    profile.SetDailySessionCount(profile.DailySessionCount() + 1);
    const double daily = profile.DailySessionTime();
    const auto& app = host::App::Get();
    const std::vector<ParamValue> values = {static_cast<float>(elapsed),
                                            static_cast<float>(daily),
                                            profile.UsedMemory(),
                                            profile.FPS(),
                                            std::int64_t{app.TargetFrameRate()},
                                            std::to_string(SystemMemoryMegabytes())};
    AnalyticsHelper::LogEvent(std::string(Constants::SESSION_EVENT), values);
    onSessionEnded.Emit(profile.DailySessionCount());
}

// The flag is kept for OnApplicationQuit: a quit that follows a pause finds it set and doesn't
// count the same session twice.
void AnalyticsManager::OnApplicationPause(bool paused) {
    isApplicationPaused_ = paused;
    if (paused) {
        OnEndSession();
    } else {
        DrainQueue();
    }
}

void AnalyticsManager::OnApplicationQuit() {
    if (!isApplicationPaused_) OnEndSession();
    // What other threads logged last is delivered before the senders go.
    DrainQueue();
}

namespace {

// Where each character of UTF-8 `text` starts, and its end last: a part cut at these never
// splits a character, so an event's text stays valid UTF-8 (a byte that no character starts
// with, in text that is not UTF-8, counts as a character of its own).
std::vector<std::size_t> CharacterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Bytes of the form 10xxxxxx continue a character, so they don't start one, except at the
        // very beginning or four bytes after the last start, as a UTF-8 character has at most
        // four. The bytes 61 C3 A9 give starts 0 and 1, and with the end added the result is 0, 1,
        // 3.
        if ((byte & 0xC0) != 0x80 || starts.empty() || at - starts.back() >= 4) starts.push_back(at);
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

// Lengths are counted in characters, not bytes. A part length of 0 returns the whole text as one
// part, which also avoids the division by zero below.
std::vector<std::string> AnalyticsHelper::SplitStrByPartLen(const std::string& str, std::size_t partLen) {
    std::vector<std::string> parts;
    if (partLen == 0) return {str};
    const auto starts = CharacterStarts(str);
    const std::size_t characters = starts.size() - 1;
    // The quotient plus one means that the list is never empty and that an exact multiple ends
    // with an empty part: 10 characters in parts of 4 give 4, 4 and 2, while 8 give 4, 4 and 0.
    // The clamps below keep both indexes within starts.
    const std::size_t count = characters / partLen + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t first = std::min(i * partLen, characters);
        const std::size_t last = std::min(first + partLen, characters);
        parts.push_back(str.substr(starts[first], starts[last] - starts[first]));
    }
    return parts;
}

// The last entry of starts is the end of the text, so a count beyond the length is clamped to it
// and returns everything. For starts 0, 1, 3, 4 and a count of 2, the first 3 bytes are kept.
std::string AnalyticsHelper::LeftCharacters(const std::string& str, std::size_t count) {
    const auto starts = CharacterStarts(str);
    return str.substr(0, starts[std::min(count, starts.size() - 1)]);
}

// ---- BackupHandler

namespace {

// Null, and also a nested list or object, comes back as the empty value, since an event parameter
// is restored only from a single scalar.
ParamValue ParamFromJson(const host::json::Value& value) {
    switch (value.GetType()) {
        case host::json::Type::Bool:
            return value.AsBool();
        case host::json::Type::Integer:
            return value.AsInt();
        case host::json::Type::Double:
            return value.AsDouble();
        case host::json::Type::String:
            return value.AsString();
        default:
            return std::monostate{};
    }
}

struct BackupHolder {
    BackupHandler handler;
};

}  // namespace

BackupHandler& BackupHandler::Instance() {
    return host::App::Get().Service<BackupHolder>().handler;
}

// Returning true lets the quit go ahead. From here on CanOccurCrash is true on a phone build, and
// LogEvent stores events instead of sending them.
bool BackupHandler::WantsToQuit() {
    Debugger::Verbose("-------- AnalyticsManager :: WantsToQuit");
    isApplicationQuitting_ = true;
    return true;
}

bool BackupHandler::CanOccurCrash() const {
    return phoneBuild_ && isApplicationQuitting_;
}

// Takes the data from a clone, so the backup keeps its own values after the caller's parameters
// are changed or gone.
void BackupHandler::LogEventBackup::Setup(const std::string& name, ANALYTICS_TYPE mask,
                                          const EventParameters& parameters) {
    eventName = name;
    analyticsType = mask;
    eventParamData = parameters.Clone().GetData();
}

// A record restored without parameter data is skipped, as there is nothing to build the event
// from.
void BackupHandler::LogEventBackup::Send() const {
    if (!eventParamData) return;
    AnalyticsHelper::LogEvent(eventName, analyticsType, EventParameters(*eventParamData));
}

// The full list is written again for each event, so the stored text holds all events backed up so
// far in this run, not just the newest.
void BackupHandler::BackupLogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType,
                                   const EventParameters& eventParameters) {
    LogEventBackup backup;
    backup.Setup(eventName, analyticsType, eventParameters);
    backupLogs_.push_back(std::move(backup));
    BackupAllLogEvent();
}

// Writes a list of records, each with eventName, analyticsType and eventParamData, the last
// holding dict and array. LoadBackupLogs reads the same names, so a renamed field must change in
// both. The mask is stored as a number and turned back by Mask.
void BackupHandler::BackupAllLogEvent() {
    try {
        auto list = host::json::Value::MakeArray();
        for (const auto& backup : backupLogs_) {
            auto record = host::json::Value::MakeObject();
            record.Insert("eventName", backup.eventName);
            record.Insert("analyticsType", static_cast<std::int64_t>(backup.analyticsType));
            if (backup.eventParamData) {
                auto data = host::json::Value::MakeObject();
                auto dict = host::json::Value::MakeObject();
                for (const auto& [key, value] : backup.eventParamData->dict)
                    dict.Insert(key, ToJsonValue(value));
                data.Insert("dict", std::move(dict));
                if (backup.eventParamData->array) {
                    auto array = host::json::Value::MakeArray();
                    for (const auto& value : *backup.eventParamData->array)
                        array.PushBack(ToJsonValue(value));
                    data.Insert("array", std::move(array));
                } else {
                    // Null keeps an event without positional values apart from one whose list is
                    // empty; the loader restores the two differently.
                    data.Insert("array", nullptr);
                }
                record.Insert("eventParamData", std::move(data));
            } else {
                record.Insert("eventParamData", nullptr);
            }
            list.PushBack(std::move(record));
        }
        foundation::StoredPreferences().SetString(kObjectsKey, host::json::Dump(list));
    } catch (const std::exception& error) {
        Debugger::Assert(false, fmt::format("BackupAllLogEventArray Failed {}", error.what()));
    }
}

// No stored list and an unreadable one both give nullopt, but only the second raises an assertion.
// A stored empty list gives an empty vector.
std::optional<std::vector<BackupHandler::LogEventBackup>> BackupHandler::LoadBackupLogs() {
    auto& prefs = foundation::StoredPreferences();
    if (!prefs.HasKey(kObjectsKey)) {
        Debugger::Verbose("BackupLogs not found");
        return std::nullopt;
    }
    const auto parsed = host::json::Parse(prefs.GetString(kObjectsKey));
    if (!parsed || !parsed.value.IsArray()) {
        Debugger::Assert(false, fmt::format("LoadBackupLogs Failed {}",
                                            parsed.error ? parsed.error->ToString() : "not a list"));
        return std::nullopt;
    }
    std::vector<LogEventBackup> logs;
    for (const auto& item : parsed.value.Items()) {
        LogEventBackup backup;
        backup.eventName = item["eventName"].AsString();
        backup.analyticsType = Mask(static_cast<std::int32_t>(item["analyticsType"].AsInt()));
        // Null or a missing member leaves the backup without data, and Send then passes over it.
        if (const auto* data = item.Find("eventParamData"); data && data->IsObject()) {
            EventParameters::Data restored;
            if (const auto* dict = data->Find("dict"); dict && dict->IsObject())
                for (const auto& member : dict->Members())
                    restored.dict.emplace_back(member.key, ParamFromJson(member.value));
            if (const auto* array = data->Find("array"); array && array->IsArray()) {
                std::vector<ParamValue> values;
                for (const auto& value : array->Items())
                    values.push_back(ParamFromJson(value));
                restored.array = std::move(values);
            } else {
                // Cleared explicitly so that the absence of a list survives the round trip,
                // whatever a new Data starts with.
                restored.array.reset();
            }
            backup.eventParamData = std::move(restored);
        }
        logs.push_back(std::move(backup));
    }
    return logs;
}

// The stored list is deleted and the deletion saved before the first resend. If the run ends
// during the resend, the next start doesn't send the same events again; the price is that those
// not yet sent are lost.
void BackupHandler::AfterSceneLoad() {
    loadedBackupLogs_ = LoadBackupLogs();
    auto& prefs = foundation::StoredPreferences();
    for (const auto key : {kObjectsKey, kArrayKey, kDictKey})
        prefs.DeleteKey(key);
    prefs.Save();
    if (!loadedBackupLogs_) return;
    for (const auto& backup : *loadedBackupLogs_)
        backup.Send();
}

// Drops both the stored events and the two lists in memory, but leaves the quitting flag alone, so
// CanOccurCrash answers as before.
void BackupHandler::Clear() {
    auto& prefs = foundation::StoredPreferences();
    for (const auto key : {kObjectsKey, kArrayKey, kDictKey})
        prefs.DeleteKey(key);
    backupLogs_.clear();
    loadedBackupLogs_.reset();
}

}  // namespace platform::analytics

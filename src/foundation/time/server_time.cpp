/*
 * Keeps a UTC clock running from one network fix. Select installs a time source together with a
 * reachability checker; the checker's callback leads through NetworkStateChanged and
 * RunGetServerTime to Fetcher::Run, which asks the source and stores the fix. Readers do not wait
 * for that path: they add the stopwatch's elapsed time to the last stored date. ClientTime adds
 * its own stored offset to the result. A time is returned in every state, so callers that need a
 * confirmed one must check the state.
 */
#include "foundation/time/server_time.h"

#include <fmt/format.h>

#include "foundation/config/profile.h"
#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/network/web_request.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/core/udp.h"

namespace foundation {

// Runs fetches for the service; its tasks live in the service's scope, which closes first.
struct ServerTime::Fetcher : host::Counted {
    explicit Fetcher(ServerTime* owner) : owner(owner) {}
    ServerTime* owner;

    // Makes one attempt and, on failure, starts the next as a new task a second later.
    // NetworkStateChanged begins at 0, so the attempts run from 0 to 3 and the fourth failure sets
    // Invalid. A clock that was valid stays in Updating, which still counts as valid, during the
    // retries.
    host::Task<> Run(int retryCount) {
        ServerTime& time = *owner;
        time.SetState(time.IsValidServerTime() ? ServerTimeState::Updating : ServerTimeState::Receiving);
        Debugger::Verbose("Get ServerTime!");
        host::Ref<BaseTimeGetter> getter = time.timeGetter_;
        TimeAnswer answer;
        try {
            answer = co_await getter->GetTime();
        } catch (const host::Cancelled&) {
            co_return;  // a newer request or another source took over
        }
        Debugger::Verbose(fmt::format("Received ServerTime >> {}", answer.time.ToString()));
        if (answer.success) {
            Debugger::Verbose(fmt::format("Success! >> {}", retryCount));
            // The clock is the sum of date and elapsed time, so both change together; old elapsed
            // time on a new date would put the clock ahead.
            time.watch_.Restart();
            time.serverDate_ = answer.time.SpecifyKind(host::DateTimeKind::Utc);
            time.SetState(ServerTimeState::Valid);
            time.jumpSec_ = answer.jump;
            co_return;
        }
        Debugger::Verbose(fmt::format("Fail! >> {}", retryCount));
        if (retryCount < 3) {
            co_await host::Delay(1.0);
            time.fetches_.Start(Run(retryCount + 1));
        } else {
            time.SetState(ServerTimeState::Invalid);
        }
    }
};

ServiceEndpoints& ServiceEndpoints::Instance() {
    return host::App::Get().Service<ServiceEndpoints>();
}

void BaseTimeGetter::Dispose() {
    isDisposed_ = true;
    InvokeCancelTokenSource();
}

void BaseTimeGetter::InvokeCancelTokenSource() {
    if (cancel_) {
        cancel_->Cancel();
        cancel_.reset();
    }
}

// Cancels the previous request's source before making a new one. The HTTP sources call this before
// their first await, so an older request finds its own token cancelled when it resumes.
host::CancellationToken BaseTimeGetter::Renew() {
    InvokeCancelTokenSource();
    cancel_.emplace();
    return cancel_->Token();
}

host::Task<TimeAnswer> QuenlithTimeGetter::GetTime() {
    const auto token = Renew();
    auto [error, body] = co_await WebRequestHelper::Instance().Get(url_, 5);
    // The token is not passed to the web request, so a superseded request is dropped only here.
    // The test comes before the error check because a plain failure would make Run start a retry.
    if (token.IsCancellationRequested()) throw host::Cancelled();
    if (error.isNetworkError) co_return TimeAnswer{};
    const auto time = host::DateTime::ParseExact(body, "yyyyMMddHHmmss", host::DateTimeKind::Utc);
    if (!time) co_return TimeAnswer{};
    co_return TimeAnswer{true, time->SpecifyKind(host::DateTimeKind::Utc), 0};
}

host::Task<TimeAnswer> CustomTimeGetter::GetTime() {
    const auto token = Renew();
    auto [error, body] = co_await WebRequestHelper::Instance().Get(url_, 5);
    if (token.IsCancellationRequested()) throw host::Cancelled();
    if (error.isNetworkError) co_return TimeAnswer{};
    const auto json = ParseJson(body);  // an unreadable body fails the fetch
    TimeAnswer answer;
    // Without "now" the answer stays unsuccessful and Run tries again. The date has an unspecified
    // kind until Run marks it as UTC.
    if (const auto* now = json.Find("now")) {
        answer.success = true;
        answer.time = ToDateTime(now->AsInt());
    }
    if (const auto* diff = json.Find("diff")) answer.jump = static_cast<float>(diff->AsInt() * 0.001);
    co_return answer;
}

host::Task<TimeAnswer> GoogleNTPTimeGetter::GetTime() {
    const auto addresses = co_await host::LookUpHostAsync(hostName_);
    const auto address = host::FirstIPv4(addresses);
    if (address.empty()) co_return TimeAnswer{};
    host::Bytes request(48, 0);
    request[0] = 0x1B;  // leap indicator 0, version 3, client mode
    const auto reply = co_await host::UdpExchange(address, port_, std::move(request), 0.5);
    if (!reply) co_return TimeAnswer{};
    const auto time = ReadReply(*reply);
    if (!time) co_return TimeAnswer{};
    co_return TimeAnswer{true, *time, 0};
}

std::optional<host::DateTime> GoogleNTPTimeGetter::ReadReply(const std::vector<std::uint8_t>& reply) {
    if (reply.size() < 48) return std::nullopt;
    // Reads four bytes, most significant first: 00 00 01 02 gives 258. It relies on the length
    // check above.
    const auto word = [&](std::size_t at) {
        return (std::uint64_t{reply[at]} << 24) | (std::uint64_t{reply[at + 1]} << 16) |
               (std::uint64_t{reply[at + 2]} << 8) | std::uint64_t{reply[at + 3]};
    };
    const std::uint64_t seconds = word(40);
    const std::uint64_t fraction = word(44);
    if (seconds == 0 && fraction == 0) return std::nullopt;
    // The fraction counts units of 1/2^32 second, so 0x80000000 gives 500 ms. Dividing before
    // multiplying would cut it to zero.
    const std::uint64_t milliseconds = seconds * 1000 + (fraction * 1000) / 0x100000000ull;
    return host::DateTime(1900, 1, 1, 0, 0, 0, host::DateTimeKind::Utc)
        .AddTicks(static_cast<std::int64_t>(milliseconds) * host::TimeSpan::kTicksPerMillisecond);
}

ServerTime::ServerTime() : serverDate_(host::DateTime::UtcNow()), watch_(host::Stopwatch::StartNew()) {
    isCheater_ = Profile::Instance().IsEnableCheat();
    SwitchToQuenlith();
}

// Fetch tasks hold a plain pointer to this object, so their scope closes first. The checker's
// callback captures it too and has to be removed, if the checker service can still be found.
ServerTime::~ServerTime() {
    fetches_.Close();
    if (prevCheckerKey_ != -1) {
        if (auto* checker = host::App::Get().FindService<NetworkChecker>())
            checker->RemoveChecker(prevCheckerKey_);
    }
    if (timeGetter_) timeGetter_->Dispose();
}

ServerTime& ServerTime::Instance() {
    return host::App::Get().Service<ServerTime>();
}

// Removes the old checker and disposes the old source before installing the new pair. Nothing is
// fetched here: that waits until the new checker reports the network reachable. The last fix and
// the state carry over. A key of -1 means no checker is registered yet.
void ServerTime::Select(host::Ref<BaseTimeGetter> source, bool probeOverHttp) {
    auto& checker = NetworkChecker::Instance();
    if (prevCheckerKey_ != -1) checker.RemoveChecker(prevCheckerKey_);
    if (timeGetter_) timeGetter_->Dispose();
    timeGetter_ = std::move(source);
    auto callback = [this](bool reachable) { NetworkStateChanged(reachable); };
    prevCheckerKey_ = probeOverHttp
                          ? checker.AddCheckerWithHttpHead(ServiceEndpoints::Instance().TimeServiceUrl(), 5,
                                                           1, 300, std::move(callback))
                          : checker.AddCheckerWithEngineDefault(5, 1, 300, std::move(callback));
}

void ServerTime::SwitchToQuenlith() {
    Select(host::MakeRef<QuenlithTimeGetter>(ServiceEndpoints::Instance().TimeServiceUrl()), true);
}

void ServerTime::SwitchToGoogle() {
    Select(host::MakeRef<GoogleNTPTimeGetter>(ServiceEndpoints::Instance().ntpHost), false);
}

void ServerTime::SwitchToCustomAPI(std::string url) {
    Select(host::MakeRef<CustomTimeGetter>(std::move(url)), false);
}

void ServerTime::SwitchToFirebaseAPI(const std::string& databaseUrl, const std::string& testDBName) {
    Debugger::Assert(databaseUrl.find_first_not_of(" \t\r\n") != std::string::npos,
                     "ServerTime:: use firebaseAPI must need database url!!");
    const auto& endpoints = ServiceEndpoints::Instance();
    std::string url = fmt::format("{}/getTime?dbUrl={}&bundleId={}", endpoints.cloudFunctionBaseUrl,
                                  databaseUrl, GetBundleId(endpoints.applicationId));
    if (!testDBName.empty()) url += "&dbName=" + testDBName;
    Select(host::MakeRef<CustomTimeGetter>(std::move(url)), false);
}

void ServerTime::SwitchTo(host::Ref<BaseTimeGetter> source) {
    Select(std::move(source), false);
}

// Keeps what follows the last dot: "com.glimmerfall.game" gives "game". An id without a dot is
// returned whole.
std::string ServerTime::GetBundleId(const std::string& applicationId) {
    const auto dot = applicationId.rfind('.');
    return dot == std::string::npos ? applicationId : applicationId.substr(dot + 1);
}

void ServerTime::NetworkStateChanged(bool reachable) {
    if (!reachable) {
        SetState(ServerTimeState::Invalid);
        return;
    }
    RunGetServerTime(0);
}

void ServerTime::RunGetServerTime(int retryCount) {
    // The fetcher lives as long as the tasks that use it; the scope closes before the service goes.
    auto fetcher = host::MakeRef<Fetcher>(this);
    fetches_.Start(fetcher->Run(retryCount));
}

void ServerTime::SetState(ServerTimeState state) {
    state_ = state;
    onStateChanged.Emit(state);
}

// The source's jump counts only in cheat mode and while the time is valid. With a fix at 12:00:00,
// 90 seconds elapsed and a jump of 30, the result is 12:02:00, or 12:01:30 with withoutJump.
host::DateTime ServerTime::GetServerTime(bool withoutJump) const {
    auto time = serverDate_.AddTicks(watch_.Elapsed().Ticks());
    if (isCheater_ && IsValidServerTime() && !withoutJump) time = time.AddSeconds(jumpSec_);
    return time;
}

// The time is written even when the result is false.
bool ServerTime::TryGetServerTime(host::DateTime& time) const {
    time = GetServerTime(false);
    return IsValidServerTime();
}

host::DateTime ServerTime::GetClientTime() const {
    return ClientTime::Instance().GetClientTime(false);
}

ClientTime& ClientTime::Instance() {
    return host::App::Get().Service<ClientTime>();
}

int ClientTime::JumpSec() {
    if (!jumpSec_) jumpSec_ = IntPlayerPrefs{kJumpSecKey}.Get(0);
    return *jumpSec_;
}

void ClientTime::SetJumpSec(int seconds) {
    jumpSec_ = seconds;
    IntPlayerPrefs{kJumpSecKey}.Set(seconds);
}

// The flag drops only the server's jump; the stored offset is still added in cheat mode. With a
// server time of 12:00:00 before a jump of 30 and an offset of 60, the result is 12:01:30, or
// 12:01:00 with the flag.
host::DateTime ClientTime::GetClientTime(bool ignoreServerJumpSec) {
    auto& server = ServerTime::Instance();
    auto time = server.GetServerTime(ignoreServerJumpSec);
    if (server.IsCheater()) time = time.AddSeconds(JumpSec());
    return time;
}

host::DateTime ToDateTime(std::int64_t timestamp) {
    return host::DateTime::FromUnixMilliseconds(timestamp, host::DateTimeKind::Unspecified);
}

std::int64_t ToTimestamp(host::DateTime time) {
    return time.ToUnixMilliseconds();
}

}  // namespace foundation

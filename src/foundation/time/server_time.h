#pragma once
// The trusted clock: one fix of UTC taken from a time source on the network, advanced by a
// monotonic stopwatch, so reading it never touches the network and ignores changes of the device
// clock. A reachability checker decides when to fetch: each time the network becomes reachable
// the time is fetched again (up to four tries); when it is lost the time is reported invalid but
// keeps counting from the last fix.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace foundation {

// Where the outside services answer; the start-up fills it before the first use of ServerTime.
struct ServiceEndpoints {
    std::string apiBaseUrl;            // the maker's API host, "https://host" without a slash
    std::string cloudFunctionBaseUrl;  // the game's cloud-function host
    std::string ntpHost;               // a public NTP server, when one is chosen
    std::string applicationId = "com.glimmerfall.game";

    std::string TimeServiceUrl() const { return apiBaseUrl + "/api/time.php"; }
    std::string ProbeUrl() const { return cloudFunctionBaseUrl + "/entry"; }
    static ServiceEndpoints& Instance();
};

enum class ServerTimeState { Invalid = 0, Valid = 1, Receiving = 2, Updating = 3 };

struct TimeAnswer {
    bool success = false;
    host::DateTime time;  // UTC
    float jump = 0;       // seconds
};

// A time source. A new request cancels the one still in flight; disposing cancels it too, and a
// cancelled request fails its task instead of answering.
class BaseTimeGetter : public host::Counted {
  public:
    virtual host::Task<TimeAnswer> GetTime() = 0;
    virtual void Dispose();

  protected:
    host::CancellationToken Renew();
    void InvokeCancelTokenSource();
    bool isDisposed_ = false;

  private:
    std::optional<host::CancellationSource> cancel_;
};

// The maker's time service: 14 digits "yyyyMMddHHmmss" in UTC.
class QuenlithTimeGetter : public BaseTimeGetter {
  public:
    explicit QuenlithTimeGetter(std::string url) : url_(std::move(url)) {}
    host::Task<TimeAnswer> GetTime() override;

  private:
    std::string url_;
};

// An endpoint answering {"now": ms since 1970, "diff": ms of jump}.
class CustomTimeGetter : public BaseTimeGetter {
  public:
    explicit CustomTimeGetter(std::string url) : url_(std::move(url)) {}
    host::Task<TimeAnswer> GetTime() override;

  private:
    std::string url_;
};

// A public NTP server over UDP port 123: one 48-byte client request, the reply's transmit time.
class GoogleNTPTimeGetter : public BaseTimeGetter {
  public:
    explicit GoogleNTPTimeGetter(std::string hostName, std::uint16_t port = 123)
        : hostName_(std::move(hostName)), port_(port) {}
    host::Task<TimeAnswer> GetTime() override;
    // The transmit time of a reply: seconds and fraction since 1900 at bytes 40 to 47; none for
    // a short reply or a zero time.
    static std::optional<host::DateTime> ReadReply(const std::vector<std::uint8_t>& reply);

  private:
    std::string hostName_;
    std::uint16_t port_;
};

class ServerTime {
  public:
    ServerTime();
    ~ServerTime();
    static ServerTime& Instance();

    void SwitchToQuenlith();
    void SwitchToGoogle();
    void SwitchToCustomAPI(std::string url);
    void SwitchToFirebaseAPI(const std::string& databaseUrl, const std::string& testDBName = {});
    // Any source, with the device's own network flag as the checker.
    void SwitchTo(host::Ref<BaseTimeGetter> source);
    static std::string GetBundleId(const std::string& applicationId);

    void NetworkStateChanged(bool reachable);
    void RunGetServerTime(int retryCount);

    ServerTimeState State() const noexcept { return state_; }
    // Raises onStateChanged on every assignment, also of the same value.
    void SetState(ServerTimeState state);
    bool IsValidServerTime() const noexcept {
        return state_ == ServerTimeState::Valid || state_ == ServerTimeState::Updating;
    }
    host::DateTime GetServerTime(bool withoutJump = false) const;
    bool TryGetServerTime(host::DateTime& time) const;
    host::DateTime GetClientTime() const;
    bool IsCheater() const noexcept { return isCheater_; }
    double JumpSec() const noexcept { return jumpSec_; }

    host::Signal<ServerTimeState> onStateChanged;

    struct Fetcher;

  private:
    void Select(host::Ref<BaseTimeGetter> source, bool probeOverHttp);

    host::DateTime serverDate_;
    host::Stopwatch watch_;
    ServerTimeState state_ = ServerTimeState::Invalid;
    double jumpSec_ = 0;
    bool isCheater_ = false;
    int prevCheckerKey_ = -1;
    host::Ref<BaseTimeGetter> timeGetter_;
    host::TaskScope fetches_{"ServerTime"};
};

// The server clock plus the developer's offset, which applies only in developer mode.
class ClientTime {
  public:
    static constexpr const char* kJumpSecKey = "ClientTime_JumpSec";
    static ClientTime& Instance();

    int JumpSec();
    void SetJumpSec(int seconds);
    host::DateTime GetClientTime(bool ignoreServerJumpSec = false);

  private:
    std::optional<int> jumpSec_;
};

// Milliseconds since 1970-01-01 00:00:00, with no zone conversion either way.
host::DateTime ToDateTime(std::int64_t timestamp);
std::int64_t ToTimestamp(host::DateTime time);

}  // namespace foundation

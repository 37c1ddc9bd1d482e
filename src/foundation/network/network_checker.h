#pragma once
// Reachability watching. A check routine decides every frame whether a probe is due, probes, and
// reports only changes of its state to its callback: after `maxTryCount` failed probes in a row it
// reports not reachable, after one success reachable; the device's own offline flag reports not
// reachable at once. GlobalNetworkChecker holds the app's one routine and replays its last state
// to late subscribers; NetworkChecker holds keyed routines, each with its own callback.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace foundation {

enum class NetworkStatus { None = 0, Reachable = 1, NotReachable = 2 };

// The device's network flag (any connection counts); a platform puts its own reading in place.
struct DeviceNetwork {
    std::function<bool()> isAvailable = [] { return true; };
    static DeviceNetwork& Instance();
};

class CheckRoutine : public host::Counted {
  public:
    using Callback = std::function<void(bool reachable)>;

    CheckRoutine(std::uint8_t maxTryCount, float tryInterval, float reachableInterval, int key,
                 Callback callback);

    // Starts the loop; its first look is on the next frame.
    void Start();
    void StopUpdateLoop();

    int Key() const noexcept { return key_; }
    NetworkStatus Status() const noexcept { return status_; }
    bool IsStopped() const noexcept { return stopped_; }

  protected:
    // True when the probe found the network reachable.
    virtual host::Task<bool> Check() = 0;

  private:
    host::Task<> Loop();
    void Report(NetworkStatus status);

    std::uint8_t maxTryCount_;
    std::uint8_t currTryCount_ = 0;
    float tryInterval_;
    float reachableInterval_;
    float intervalAcc_ = 0;
    Callback callback_;
    int key_;
    NetworkStatus status_ = NetworkStatus::None;
    bool stopped_ = false;
    host::TaskScope loop_{"CheckRoutine"};
};

// Probes with the device flag alone; answers at once.
class EngineDefaultCheckRoutine : public CheckRoutine {
  public:
    using CheckRoutine::CheckRoutine;

  protected:
    host::Task<bool> Check() override;
};

// A HEAD request: reachable unless the transport failed (an HTTP error status is an answer).
class HeadCheckRoutine : public CheckRoutine {
  public:
    HeadCheckRoutine(std::string url, std::uint8_t maxTryCount, float tryInterval, float reachableInterval,
                     int key, Callback callback)
        : CheckRoutine(maxTryCount, tryInterval, reachableInterval, key, std::move(callback)),
          url_(std::move(url)) {}

  protected:
    host::Task<bool> Check() override;

  private:
    std::string url_;
};

// An echo probe to a host name: reachable unless it gave no round trip.
class PingCheckRoutine : public CheckRoutine {
  public:
    PingCheckRoutine(std::string hostName, std::uint8_t maxTryCount, float tryInterval,
                     float reachableInterval, int key, Callback callback)
        : CheckRoutine(maxTryCount, tryInterval, reachableInterval, key, std::move(callback)),
          hostName_(std::move(hostName)) {}

  protected:
    host::Task<bool> Check() override;

  private:
    std::string hostName_;
};

class GlobalNetworkChecker {
  public:
    static GlobalNetworkChecker& Instance();
    ~GlobalNetworkChecker();

    void SetCheckerWithHttpHead(std::string targetUrl, std::uint8_t maxTryCount = 5, float tryInterval = 2.0f,
                                float reachableInterval = 600.0f);
    void SetCheckerWithEngineDefault(std::uint8_t maxTryCount = 5, float tryInterval = 2.0f,
                                     float reachableInterval = 600.0f);
    // Hears every change; called at once with the last state when one was received.
    host::Subscription OnNetworkStateChanged(std::function<void(bool)> listener);
    bool IsReachable() const noexcept { return isReachable_; }
    void NetworkStateChanged(bool reachable);

  private:
    void Replace(host::Ref<CheckRoutine> routine);

    host::Ref<CheckRoutine> routine_;
    bool isReachable_ = false;
    bool isReceived_ = false;
    host::Signal<bool> changed_;
};

class NetworkChecker {
  public:
    static NetworkChecker& Instance();
    ~NetworkChecker();

    int AddCheckerWithPing(std::string targetDomain, std::uint8_t maxTryCount, float tryInterval,
                           float reachableInterval, CheckRoutine::Callback callback);
    int AddCheckerWithHttpHead(std::string targetUrl, std::uint8_t maxTryCount, float tryInterval,
                               float reachableInterval, CheckRoutine::Callback callback);
    int AddCheckerWithEngineDefault(std::uint8_t maxTryCount, float tryInterval, float reachableInterval,
                                    CheckRoutine::Callback callback);
    void RemoveChecker(int key);
    std::size_t Count() const noexcept { return routines_.size(); }

  private:
    int Add(host::Ref<CheckRoutine> routine);

    int nextKey_ = 0;
    std::vector<host::Ref<CheckRoutine>> routines_;
};

}  // namespace foundation

#pragma once
// Watchdogs around full-screen ads.
//
// - AdsKiller: a stuck ad is taken to be closed once `waitSeconds` have passed since the show;
//   one reservation at a time. On a desktop the wait runs on the app's real-time clock.
// - AdsChecker: a display-duration checker with an alert. A desktop has none: its calls are
//   logged and answer nothing.
// - AdManagerVideoClosedCallbackSafeResolver: a rewarded video whose close never arrives after
//   the app returns from the background is reported as completed `delay` seconds later.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/core/app_events.h"
#include "host/core/task.h"
#include "platform/promotion/ad_formats.h"

namespace platform::promotion {

class IAdsKiller {
  public:
    virtual ~IAdsKiller() = default;
    virtual bool IsAlreadyReserved() const = 0;
    virtual void ReserveKillAds(int waitSeconds, std::function<void()> callback) = 0;
};

class AdsKiller {
  public:
    // Refused (with an error line) while a reservation is pending; the first callback still runs.
    static void ReserveKillAds(int waitSeconds, std::function<void()> onCompleteCallback);
    // The killer in use; a desktop's by default.
    static IAdsKiller& Instance();
    static void SetKiller(std::shared_ptr<IAdsKiller> killer);
};

// Completes each reservation on the main thread after its wait of real time.
class AdsKillerDesktop : public IAdsKiller {
  public:
    bool IsAlreadyReserved() const override { return static_cast<bool>(*callback_); }
    void ReserveKillAds(int waitSeconds, std::function<void()> callback) override;

  private:
    static host::Task<> Wait(std::shared_ptr<std::function<void()>> callback, int waitSeconds);
    std::shared_ptr<std::function<void()>> callback_ = std::make_shared<std::function<void()>>();
    host::TaskScope tasks_{"AdsKiller"};
};

class AdsChecker {
  public:
    static void Ready();
    static void SetAlertCallback(std::function<void(bool)> callback);
    static void SetDurationLimit(std::int64_t durationMs);
    static void SetDescription(const std::string& desc);
};

class AdManagerVideoClosedCallbackSafeResolver : public foundation::IApplicationEventListener {
  public:
    static constexpr const char* CLASS_NAME = "AdManagerVideoClosedCallbackSafeResolver";

    static AdManagerVideoClosedCallbackSafeResolver& Instance();
    static void SetCallback(std::function<void(Video::Result)> callback, Video::Result result, float delay);
    static void SetResolved();

    bool IsRegistered() const noexcept { return registered_; }
    bool HasCachedCallback() const noexcept { return static_cast<bool>(cachedCallback_); }

    int CallbackOrder() const override { return 0; }
    void OnApplicationFocus(bool) override {}
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override {}

  private:
    void Register();
    void Unregister();
    static host::Task<> Resolve();

    std::function<void(Video::Result)> cachedCallback_;
    bool registered_ = false;
    float delay_ = 2;
    Video::Result result_ = Video::Result::COMPLETE_SHOW;
    host::TaskScope tasks_{CLASS_NAME};
};

}  // namespace platform::promotion

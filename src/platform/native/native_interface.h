#pragma once
// The one way to the device. NativeInterface checks arguments, records the recover point before
// each operation that hands the screen to the device, caches what cannot change while the app
// runs, and forwards to one device implementation: NativeInterfaceBase answers every operation
// with a harmless default, and a device class overrides what its device offers. The desktop's is
// DesktopExt.

#include <functional>
#include <memory>
#include <string>

#include "foundation/config/profile.h"

namespace platform {

struct NativeSize {
    float width = 0;
    float height = 0;
};

class NativeInterfaceBase {
  public:
    virtual ~NativeInterfaceBase() = default;

    virtual bool IsMusicPlaying() { return false; }
    virtual std::string GetCurrentLocaleID() { return "KR"; }
    // The app's version as built.
    virtual std::string GetBundleVersion();
    virtual int GetBundleVersionCode() { return 0; }
    virtual int GetAndroidAPILevel() { return 0; }
    // The app's package id.
    virtual std::string GetBundleIdentifier();
    virtual std::string VendorIdentifier() { return "empty"; }
    virtual std::string AdvertiserIdentifier() { return "empty"; }
    virtual NativeSize GetContentSize() { return {}; }
    virtual NativeSize GetDeviceSize() { return {}; }
    virtual bool CanOpenURL(const std::string& url) {
        (void)url;
        return true;
    }
    virtual void OpenURL(const std::string& url) { (void)url; }
    virtual void OpenStore(const std::string& appId) { (void)appId; }
    virtual void OpenReviewPage(const std::string& appId) { (void)appId; }
    virtual bool IsCloudAvailable() { return false; }
    // Logs that there is no alert here; the callback is not called.
    virtual void SystemAlert(const std::string& title, const std::string& message,
                             const std::string& positiveButton, const std::string& negativeButton,
                             std::function<void(bool)> callback);
    virtual void ShowWebPage(const std::string& url) { OpenURL(url); }
    virtual bool HasCamera() { return true; }
    virtual void ShowShare(const std::string& title, const std::string& message,
                           std::function<void(bool)> callback) {
        (void)title, (void)message, (void)callback;
    }
    virtual void GrantPermission(const std::string& permission, std::function<void(int)> callback) {
        (void)permission, (void)callback;
    }
    virtual int HasPermission(const std::string& permission) {
        (void)permission;
        return 0;
    }
    virtual void ShowAlert(const std::string& title, const std::string& message,
                           const std::string& positiveButton, const std::string& negativeButton,
                           std::function<void(bool)> callback) {
        (void)title, (void)message, (void)positiveButton, (void)negativeButton, (void)callback;
    }
    virtual float GetUsedMemoryByMegabytes() { return 0; }
    virtual float GetScreenDPI() { return kReferenceDpi; }
    virtual std::string GetWebViewVersion() { return "Unknown"; }
    virtual void SetPreferredMinViewSize(float width, float height) { (void)width, (void)height; }
    // Sends the app to the background once the player has quit.
    virtual void MoveTaskToBack() {}

    // The density a screen is drawn for when the device tells none.
    static constexpr float kReferenceDpi = 160;
};

// Answers every operation with the defaults.
class DummyExt : public NativeInterfaceBase {};

class NativeInterface {
  public:
    // Puts a device implementation in place for the running app (the desktop's unless set) and
    // forgets what was cached from the previous one.
    static void Use(std::unique_ptr<NativeInterfaceBase> impl);
    static NativeInterfaceBase& Impl();

    static bool IsMusicPlaying() { return Impl().IsMusicPlaying(); }
    // A region code ("DE"), or a language code when the device names no country. Asked once a
    // run, unless the answer is empty.
    static std::string GetCurrentLocaleID();
    static std::string GetBundleVersion() { return Impl().GetBundleVersion(); }
    static int GetBundleVersionCode() { return Impl().GetBundleVersionCode(); }
    static int GetAndroidAPILevel() { return Impl().GetAndroidAPILevel(); }
    static std::string GetBundleIdentifier() { return Impl().GetBundleIdentifier(); }
    static std::string VendorIdentifier() { return Impl().VendorIdentifier(); }
    static NativeSize GetContentSize() { return Impl().GetContentSize(); }
    static NativeSize GetDeviceSize() { return Impl().GetDeviceSize(); }
    static bool CanOpenURL(const std::string& url);
    static void OpenURL(const std::string& url);
    static void OpenReviewPage(const std::string& appid);
    static void OpenStore(const std::string& appid);
    static bool IsCloudAvailable() { return Impl().IsCloudAvailable(); }
    // The callback gets true for the positive button; an empty negative button is a one-button
    // alert.
    static void SystemAlert(const std::string& title, const std::string& message,
                            const std::string& positiveButton, const std::string& negativeButton = {},
                            std::function<void(bool)> callback = {});
    static void ShowWebPage(const std::string& url);
    static bool HasCamera() { return Impl().HasCamera(); }
    static void ShowShare(const std::string& title, const std::string& message,
                          std::function<void(bool)> callback = {});
    static void GrantPermission(const std::string& permission, std::function<void(int)> callback);
    static int HasPermission(const std::string& permission);
    static void ShowAlert(const std::string& title, const std::string& message,
                          const std::string& positiveButton, const std::string& negativeButton = {},
                          std::function<void(bool)> callback = {});
    static float GetUsedMemoryByMegabytes() { return Impl().GetUsedMemoryByMegabytes(); }
    static std::string GetWebViewVersion() { return Impl().GetWebViewVersion(); }
    static void SetPreferredMinViewSize(float width, float height) {
        Impl().SetPreferredMinViewSize(width, height);
    }
    // The last step of quitting: the app leaves the screen (on a desktop, the process ends).
    static void MoveTaskToBack() { Impl().MoveTaskToBack(); }
    // What the device profile asks of the device: its vendor id and the memory in use.
    static foundation::Profile::Device ProfileDevice();

    // A phone or tablet screen of at least 6 inches diagonal; never on a desktop.
    static bool IsTablet();
    // The screen's density, computed once unless it came out 0.
    static float ScreenDPI();
    static float GetScreenDPI() { return Impl().GetScreenDPI(); }

  private:
    struct State;
    static State& Get();
};

}  // namespace platform

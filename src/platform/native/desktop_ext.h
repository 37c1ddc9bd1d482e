#pragma once
// The device on a desktop: the locale from the environment, the build's version, a device id made
// once and kept in the data folder, the memory the process holds, URLs opened with the desktop's
// opener, one-button alerts shown as the game's own notice over everything (questions answer
// "no" on the next frame: there is no native dialog, and no choice is made for the player), and
// the end of the process where a phone would send the app to the background.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/native/native_interface.h"

namespace platform {

class DesktopExt : public NativeInterfaceBase {
  public:
    // Starts a program with its arguments, no shell between; false when it could not start.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    DesktopExt();
    // `dataFolder` keeps the device id; `launcher` replaces the process start (for tests).
    DesktopExt(std::filesystem::path dataFolder, Launcher launcher);

    // From LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8" gives "DE", "fr" gives "fr"); "US" when
    // none names a locale.
    std::string GetCurrentLocaleID() override;
    // 32 lower-case hex digits, random on first use and kept in the data folder after that.
    std::string VendorIdentifier() override;
    float GetUsedMemoryByMegabytes() override;
    // Only absolute web and mail addresses; anything else is refused with a warning.
    bool CanOpenURL(const std::string& url) override;
    void OpenURL(const std::string& url) override;
    // Logged. A one-button alert is shown in the game's window as its notice and answers true
    // once the player confirms it (on the next frame where no notice can show); one with a
    // second choice answers false on the next frame, since the choice is never made for them.
    void SystemAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                     const std::string& negativeButton, std::function<void(bool)> callback) override;
    void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                   const std::string& negativeButton, std::function<void(bool)> callback) override {
        SystemAlert(title, message, positiveButton, negativeButton, std::move(callback));
    }

    // A desktop has no background to go to: the app quits, which ends the process.
    void MoveTaskToBack() override;

    static constexpr std::string_view kDeviceIdFile = "device_id";

    // The locale id named by a POSIX locale text, or empty for none ("C", "POSIX", "").
    static std::string LocaleIdOf(std::string_view locale);
    static bool IsOpenableUrl(std::string_view url);

  private:
    std::filesystem::path dataFolder_;
    Launcher launcher_;
    std::string deviceId_;
};

}  // namespace platform

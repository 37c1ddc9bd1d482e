#pragma once
// The store a build is published in, with its label and abbreviation, and the predicates that
// combine the configured store with the operating system the app runs on.

#include <string>
#include <string_view>
#include <utility>

#include "foundation/data/json_record.h"

namespace platform {

enum class StoreType {
    None = 0,
    AppleStore = 1,
    GoogleStore = 2,
    AmazonStore = 3,
    MacAppStore = 4,
    WindowsStore = 5,
    WindowsStandAlone = 6,
    LinuxStandAlone = 7
};

struct StoreTypeExtensions {
    // The table's text, or empty for a value outside it.
    static std::string ToLabel(StoreType storeType);
    static std::string ToAbbr(StoreType storeType);
    // The first kind whose text equals the argument ignoring case; None, with a logged
    // assertion, when there is none.
    static StoreType FromLabel(std::string_view argLabel);
    static StoreType FromAbbr(std::string_view argAbbr);
    static std::string_view Name(StoreType storeType);
};

// The operating system the app runs on.
enum class RuntimePlatform {
    Other = 0,
    Android = 1,
    IPhonePlayer = 2,
    OSXPlayer = 3,
    LinuxPlayer = 4,
    WindowsPlayer = 5
};

// What the predicates read; an app service, so a test can put a device of its own in place.
struct RuntimeInfo {
    RuntimePlatform os = BuildPlatform();
    static RuntimeInfo& Instance();
    static constexpr RuntimePlatform BuildPlatform() {
#if defined(__ANDROID__)
        return RuntimePlatform::Android;
#elif defined(__APPLE__)
        return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
        return RuntimePlatform::WindowsPlayer;
#elif defined(__linux__)
        return RuntimePlatform::LinuxPlayer;
#else
        return RuntimePlatform::Other;
#endif
    }
};

// What kind of build runs: a development build (the debug and sanitizer presets) takes links
// that change the device's developer flags; a release build does not. An app service, so a test
// can play either.
struct BuildInfo {
#ifdef NDEBUG
    bool isDevelopmentBuild = false;
#else
    bool isDevelopmentBuild = true;
#endif
    static BuildInfo& Instance();
};

struct ApplicationUtil {
    static bool HasNotStore();
    static bool IsAppleStore();
    static bool IsGoogleStore();
    static bool IsAmazonStore();
    static bool IsMacAppStore();
    static bool IsWindowsStore();
    static bool IsWindowsStandAlone();
    static bool IsLinuxStandAlone();

    static bool IsRuntimeAndroid();
    static bool IsRuntimeIOS();
    static bool IsRuntimeOSX();
    static bool IsRuntimeLinux();
    static bool IsRuntimeWindows();
    static bool IsRuntimeGoogleStore();
    static bool IsRuntimeAmazonStore();
    static bool IsRuntimeAppleStore();
    static bool IsRuntimeMacAppStore();
    static bool IsRuntimeWindowsStore();

    // The game is built as the phone game on every host: the desktop plays the Android build.
    static constexpr bool IsAndroid = true;
    static constexpr bool IsIOS = false;
    static constexpr bool IsOSX = false;
    static constexpr bool IsWindows = false;
    static constexpr bool IsLinux = false;
};

}  // namespace platform

template <>
struct foundation::JsonEnumNames<platform::StoreType> {
    static constexpr std::pair<std::string_view, platform::StoreType> table[] = {
        {"None", platform::StoreType::None},
        {"AppleStore", platform::StoreType::AppleStore},
        {"GoogleStore", platform::StoreType::GoogleStore},
        {"AmazonStore", platform::StoreType::AmazonStore},
        {"MacAppStore", platform::StoreType::MacAppStore},
        {"WindowsStore", platform::StoreType::WindowsStore},
        {"WindowsStandAlone", platform::StoreType::WindowsStandAlone},
        {"LinuxStandAlone", platform::StoreType::LinuxStandAlone},
    };
};

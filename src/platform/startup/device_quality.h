#pragma once
// The device's rendering quality and frame rate, chosen once just before the main scene shows,
// and the reaction to the system's low-memory warnings. A device counts as low when its model
// matches one of a few known slow models or its memory is 3 GB or less; a low device renders at a
// lower quality level and resolution and runs at 30 frames a second, for the rest of the run. A
// device that started normal switches to the low settings at its first low-memory warning.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/signal.h"

namespace platform {

// What the device reports and the display settings it obeys. A desktop fills the facts at
// start-up; the window reads the resolution factor.
class DeviceDisplay {
  public:
    static DeviceDisplay& Instance();
    // Fills the facts from the desktop: the machine's name, its memory and the screen's DPI.
    void ReadDesktop();

    std::string deviceModel;
    int systemMemoryMegabytes = 0;
    float screenDpi = 160;
    // Raised by the system when memory runs short.
    host::Signal<> onLowMemory;

    // The quality level in force: the index of a level of the project's quality table.
    int qualityLevel = 0;
    // Pixels per point of the fixed-DPI scaling; 0 until set.
    float resolutionScalingFixedDPIFactor = 0;
    int fullScreenToggles = 0;
    void ToggleFullScreen() { ++fullScreenToggles; }
};

enum class QualitySettingOption { Medium = 0, Low = 1 };

class QualitySettingHandler {
  public:
    static constexpr int LowRamMemorySize = 3072;
    // Pieces that a lower-cased model must all contain to match.
    static const std::vector<std::string_view>& CheckDeviceModels();

    static void Initialize();
    static bool IsLowRamMemory();
    static void SetLowSetting();
    static void SetSettingAndDPIFactor(QualitySettingOption option, float targetResolutionScale);
    static bool CheckIsMyDeviceLow(std::string_view deviceModel);

    static bool DidLowSetting();
};

class LowMemoryHandler {
  public:
    // Subscribes to the device's low-memory warning for the rest of the run.
    static void Initialize();
    static void OnLowMemory();
};

}  // namespace platform

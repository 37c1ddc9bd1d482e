/*
 * Decides once, from the device's model and memory, between 60 frames a second and the low
 * settings, and lets a low-memory warning force the low settings later. DeviceDisplay holds the
 * facts and the resulting display values, so it has to be filled before
 * QualitySettingHandler::Initialize reads it. Both handlers share one QualityState, whose
 * didLowSetting flag keeps a warning from applying the low settings a second time.
 */
#include "platform/startup/device_quality.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/core/app.h"
#include "host/core/log.h"
#include "platform/analytics/analytics.h"
#include "platform/native/native_interface.h"

namespace platform {

namespace {

constexpr std::string_view kCategory = "Optimization";

void Verbose(const std::string& message) {
    host::Log(host::LogLevel::Verbose, kCategory, message);
}

// What the two handlers remember for the rest of the run.
struct QualityState {
    bool myDeviceTargetModel = false;
    bool didLowSetting = false;
    bool lastApplyTimeSet = false;
    double lastApplyTime = 0;
    host::Subscription lowMemory;
};
QualityState& State() {
    return host::App::Get().Service<QualityState>();
}

// Heap bytes in use as glibc's allocator counts them. Elsewhere 0 stands for not measured; the
// figure only goes into the log.
std::size_t AllocatedBytes() {
#if defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

}  // namespace

DeviceDisplay& DeviceDisplay::Instance() {
    return host::App::Get().Service<DeviceDisplay>();
}

void DeviceDisplay::ReadDesktop() {
    // Without this file the model keeps its earlier value; an empty one matches no rule.
    if (std::ifstream product("/sys/devices/virtual/dmi/id/product_name"); product)
        std::getline(product, deviceModel);
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream words(line);
        std::string name;
        long long kilobytes = 0;
        // Lines whose second word is not a number fail the extraction and are skipped. The figure
        // is in kilobytes: 8000000 becomes 7812 megabytes, the fraction dropped.
        if (words >> name >> kilobytes && name == "MemTotal:") {
            systemMemoryMegabytes = static_cast<int>(kilobytes / 1024);
            break;
        }
    }
    screenDpi = NativeInterface::GetScreenDPI();
}

const std::vector<std::string_view>& QualitySettingHandler::CheckDeviceModels() {
    static const std::vector<std::string_view> models = {"moto,pure", "redmi,9a", "huawei,y9s",
                                                         "vivo",      "v2065",    "v2029"};
    return models;
}

// Matches by substring, with the case ignored and the pieces in any order. "Moto G Pure" becomes
// "moto g pure" and meets the rule "moto,pure" because it contains both pieces; "Moto G" fails on
// the second.
bool QualitySettingHandler::CheckIsMyDeviceLow(std::string_view deviceModel) {
    std::string model(deviceModel);
    std::transform(model.begin(), model.end(), model.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view rule : CheckDeviceModels()) {
        bool all = true;
        std::size_t start = 0;
        while (all) {
            // For "moto,pure" the first pass finds the comma at 4 and takes "moto"; the next
            // starts at 5, finds no comma and takes the remaining four characters.
            const std::size_t comma = rule.find(',', start);
            const auto piece =
                rule.substr(start, comma == std::string_view::npos ? rule.size() - start : comma - start);
            all = model.find(piece) != std::string::npos;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (all) {
            Verbose("OnANRSuspendedDeviceFound:" + model);
            return true;
        }
    }
    return false;
}

// The limit itself counts as low: 3072 megabytes is low, 3073 is not. A memory figure still at its
// default of 0 counts as low too. The model match is read from the state, so it is false until
// Initialize has stored it.
bool QualitySettingHandler::IsLowRamMemory() {
    return State().myDeviceTargetModel ||
           DeviceDisplay::Instance().systemMemoryMegabytes < LowRamMemorySize + 1;
}

bool QualitySettingHandler::DidLowSetting() {
    return State().didLowSetting;
}

void QualitySettingHandler::Initialize() {
    State().myDeviceTargetModel = CheckIsMyDeviceLow(DeviceDisplay::Instance().deviceModel);
    if (IsLowRamMemory()) {
        SetLowSetting();
    } else {
        host::App::Get().SetTargetFrameRate(60);
    }
}

void QualitySettingHandler::SetLowSetting() {
    SetSettingAndDPIFactor(QualitySettingOption::Low, 0.75f);
    host::App::Get().SetTargetFrameRate(30);
    State().didLowSetting = true;
}

void QualitySettingHandler::SetSettingAndDPIFactor(QualitySettingOption option, float targetResolutionScale) {
    auto& display = DeviceDisplay::Instance();
    display.qualityLevel = static_cast<int>(option);
    // At 160 DPI and a scale of 0.75 this gives 0.12.
    display.resolutionScalingFixedDPIFactor = display.screenDpi * targetResolutionScale / 1000.0f;
    // Off and on again, so that the new resolution takes.
    display.ToggleFullScreen();
    display.ToggleFullScreen();
    analytics::AnalyticsHelper::LogEvent(
        "QualitySettingHandler_SetSettingAndDPIFactor",
        {analytics::ParamValue(display.resolutionScalingFixedDPIFactor),
         analytics::ParamValue(display.screenDpi), analytics::ParamValue(targetResolutionScale)});
}

void LowMemoryHandler::Initialize() {
    auto& state = State();
    // The start time counts as the last report, so warnings in the first ten seconds are not
    // logged. A repeated call keeps the earlier time.
    if (!state.lastApplyTimeSet) {
        state.lastApplyTime = host::App::Get().Time().time;
        state.lastApplyTimeSet = true;
    }
    // The state holds the subscription so that it outlives this call.
    state.lowMemory = DeviceDisplay::Instance().onLowMemory.Connect([] { OnLowMemory(); });
}

void LowMemoryHandler::OnLowMemory() {
    auto& state = State();
    // Comes before the time check, so that even an early warning lowers the settings; the
    // ten-second limit only thins out the log. With a start at 0, a warning at 4 switches
    // silently, one at 12 is logged and one at 15 is not.
    if (!state.didLowSetting) QualitySettingHandler::SetLowSetting();
    const double now = host::App::Get().Time().time;
    if (state.lastApplyTimeSet && now - state.lastApplyTime < 10.0) return;
    state.lastApplyTime = now;
    state.lastApplyTimeSet = true;
    Verbose(fmt::format("LowMemoryHandler: {}", AllocatedBytes()));
}

}  // namespace platform

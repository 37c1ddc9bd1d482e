/*
 * Checks when the low settings are applied to a device: at the start, from its model name and
 * memory, or later, through a low-memory warning. The tests write the device's facts into the
 * shared DeviceDisplay before they call Initialize, because the decision is made from them there.
 * The outcome is read back from the handler, the app's target frame rate and the same
 * DeviceDisplay.
 */
#include "platform/startup/device_quality.h"

#include <gtest/gtest.h>

#include "foundation/support/app_run.h"
#include "platform/analytics/analytics_support.h"
#include "support/log_capture.h"

namespace {

using platform::DeviceDisplay;
using platform::QualitySettingHandler;

TEST(QualitySettingHandler, KnownSlowModelsAndSmallMemoryAreLow) {
    struct Case {
        const char* model;
        int memory;
        bool low;
    };
    // The rows sit on both sides of a limit: 3072 MB is still low and 3073 is not, "HUAWEI Y9s" is
    // low and "huawei y9" is not. The model rows have 8192 MB so that memory cannot be what makes
    // them low.
    const Case cases[] = {
        {"Moto G Pure", 8192, true}, {"motorola moto g power", 8192, false},
        {"Redmi 9A", 8192, true},    {"vivo 1906", 8192, true},
        {"Desktop", 3072, true},     {"Desktop", 3073, false},
        {"HUAWEI Y9s", 8192, true},  {"huawei y9", 8192, false},
    };
    for (const auto& c : cases) {
        test::AppRun run;
        auto& display = DeviceDisplay::Instance();
        display.deviceModel = c.model;
        display.systemMemoryMegabytes = c.memory;
        display.screenDpi = 400;
        display.qualityLevel = 3;  // the project's own default
        QualitySettingHandler::Initialize();
        EXPECT_EQ(QualitySettingHandler::IsLowRamMemory(), c.low) << c.model << " " << c.memory;
        EXPECT_EQ(QualitySettingHandler::DidLowSetting(), c.low) << c.model;
        EXPECT_EQ(run.App().TargetFrameRate(), c.low ? 30 : 60) << c.model;
        EXPECT_EQ(display.qualityLevel, c.low ? 1 : 3) << c.model;
        EXPECT_FLOAT_EQ(display.resolutionScalingFixedDPIFactor, c.low ? 0.3f : 0.0f) << c.model;
    }
}

TEST(LowMemoryHandler, AWarningAppliesTheLowSettingsOnceAndLogsAtMostEveryTenSeconds) {
    test::PlatformApp run;
    auto analytics = std::make_shared<test::RecordingSender>(platform::analytics::ANALYTICS_TYPE::PEMMICK);
    // Added before Initialize, so the single event expected below also shows that a start without
    // the low settings reports nothing.
    platform::analytics::AnalyticsHelper::AddSender(analytics);
    auto& display = DeviceDisplay::Instance();
    display.deviceModel = "Desktop";
    display.systemMemoryMegabytes = 16384;
    display.screenDpi = 400;
    QualitySettingHandler::Initialize();
    platform::LowMemoryHandler::Initialize();
    ASSERT_FALSE(QualitySettingHandler::DidLowSetting());

    test::LogCapture log;
    auto logged = [&log] {
        int count = 0;
        // starts_with gives a bool, which adds 1 for a matching line and 0 for another.
        for (const auto& line : log.Lines())
            count += line.message.starts_with("LowMemoryHandler: ");
        return count;
    };
    run.Frames(60 * 11);
    display.onLowMemory();
    EXPECT_TRUE(QualitySettingHandler::DidLowSetting());
    EXPECT_EQ(run.App().TargetFrameRate(), 30);
    EXPECT_EQ(display.fullScreenToggles, 2);
    EXPECT_EQ(logged(), 1);
    // The setting applied is reported: the factor now in force, the screen's density, the scale.
    ASSERT_EQ(analytics->Names(), std::vector<std::string>{"QualitySettingHandler_SetSettingAndDPIFactor"});
    EXPECT_EQ(analytics->events[0].parameters,
              (platform::analytics::StringDict{{"v1", "0.3"}, {"v2", "400"}, {"v3", "0.75"}}));

    run.Frames(60 * 5);
    display.onLowMemory();
    EXPECT_EQ(logged(), 1);
    EXPECT_EQ(display.fullScreenToggles, 2);  // not applied again
    // The spacing counts from the last logged warning, not from the silent one: 5 + 6 = 11 seconds
    // have passed since that line, though only 6 since the latest warning.
    run.Frames(60 * 6);
    display.onLowMemory();
    EXPECT_EQ(logged(), 2);
}

}  // namespace

/*
 * Checks how the store set in the configuration and the system the app runs on combine into the
 * store predicates, and how store types turn into short texts and back. The predicates take no
 * arguments: they read the loaded configuration table and the RuntimeInfo singleton, so a test
 * changes those two and asks again.
 */
#include "platform/core/store_type.h"

#include <gtest/gtest.h>

#include "platform/config/configuration_table.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::ApplicationUtil;
using platform::RuntimePlatform;
using platform::StoreType;
using platform::StoreTypeExtensions;

// Replaces the whole configuration table as well as the system, so nothing carries over from an
// earlier call. The table belongs to the running app, so a PlatformApp must exist first.
void Configure(std::string_view text, RuntimePlatform os) {
    host::App::Get().Service<platform::LoadedConfigurationTable>().table =
        platform::ConfigurationTable::Parse(text);
    platform::RuntimeInfo::Instance().os = os;
}

TEST(StorePredicates, CombineTheConfiguredStoreWithTheRunningSystem) {
    test::PlatformApp run;
    Configure(R"({"storeType":2})", RuntimePlatform::Android);
    EXPECT_TRUE(ApplicationUtil::IsGoogleStore());
    EXPECT_TRUE(ApplicationUtil::IsRuntimeGoogleStore());
    EXPECT_FALSE(ApplicationUtil::IsRuntimeAmazonStore());

    // Same configured store on another system: the plain predicate looks at the configuration
    // alone and stays true, while the runtime one needs both to agree and turns false.
    Configure(R"({"storeType":2})", RuntimePlatform::LinuxPlayer);
    EXPECT_TRUE(ApplicationUtil::IsGoogleStore());
    EXPECT_FALSE(ApplicationUtil::IsRuntimeGoogleStore());
    EXPECT_TRUE(ApplicationUtil::IsRuntimeLinux());

    // A configuration without a store type means no store. Android alone is not enough to make the
    // runtime Google predicate true.
    Configure("{}", RuntimePlatform::Android);
    EXPECT_TRUE(ApplicationUtil::HasNotStore());
    for (const auto predicate : {ApplicationUtil::IsAppleStore, ApplicationUtil::IsGoogleStore,
                                 ApplicationUtil::IsAmazonStore, ApplicationUtil::IsMacAppStore,
                                 ApplicationUtil::IsWindowsStore, ApplicationUtil::IsWindowsStandAlone,
                                 ApplicationUtil::IsLinuxStandAlone, ApplicationUtil::IsRuntimeGoogleStore})
        EXPECT_FALSE(predicate());
}

TEST(StoreTypeExtensions, LabelsAndAbbreviationsBothWays) {
    test::PlatformApp run;
    EXPECT_EQ(StoreTypeExtensions::ToLabel(StoreType::GoogleStore), "android");
    EXPECT_EQ(StoreTypeExtensions::ToAbbr(StoreType::WindowsStore), "ms");
    // A value outside the known stores gives an empty label and does not throw.
    EXPECT_EQ(StoreTypeExtensions::ToLabel(static_cast<StoreType>(9)), "");
    // Capital letters are accepted on the way back, although the texts written above are in lower
    // case.
    EXPECT_EQ(StoreTypeExtensions::FromAbbr("GO"), StoreType::GoogleStore);
    EXPECT_EQ(StoreTypeExtensions::FromLabel("Linux"), StoreType::LinuxStandAlone);
    test::LogCapture log;
    // An unknown label falls back to None, and the logged assertion is what tells it from a
    // configured None.
    EXPECT_EQ(StoreTypeExtensions::FromLabel("playstore"), StoreType::None);
    EXPECT_TRUE(log.Contains("[ASSERT]_Unknown_StoreLabel:_playstore._It_may_perform"));
}

}  // namespace

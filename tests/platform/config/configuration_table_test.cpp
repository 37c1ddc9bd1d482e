/*
 * Checks how JSON text becomes the bundle and store that PlatformContext reports. One test puts
 * parsed tables into the running app's LoadedConfigurationTable service and reads them back
 * through PlatformContext, one hands broken text straight to the parser, and one reads the table
 * the app comes with. Each test creates its PlatformApp first.
 */
#include "platform/config/configuration_table.h"

#include <gtest/gtest.h>

#include "platform/core/module.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::ConfigurationTable;
using platform::PlatformContext;
using platform::StoreType;

void UseTable(std::string_view text) {
    host::App::Get().Service<platform::LoadedConfigurationTable>().table = ConfigurationTable::Parse(text);
}

TEST(ConfigurationTable, ReadsTheBundleAndStoreInEitherForm) {
    test::PlatformApp run;
    struct Case {
        std::string text;
        std::string appId;
        StoreType store;
    };
    // The app ID is what follows the bundle's last dot: "com.example.puzzle" gives "puzzle", a
    // bundle without a dot stays whole, and "a.b." gives an empty ID. The store may be a number or
    // a name in either case, and unknown keys such as "tooling" are ignored.
    for (const auto& [text, appId, store] :
         {Case{R"({"bundle":"com.example.puzzle","storeType":2})", "puzzle", StoreType::GoogleStore},
          Case{R"({"bundle":"puzzle","storeType":"GoogleStore","tooling":"x"})", "puzzle",
               StoreType::GoogleStore},
          Case{R"({"bundle":"a.b.","storeType":"amazonstore"})", "", StoreType::AmazonStore},
          Case{R"({"pubid":"p"})", "", StoreType::None}}) {
        SCOPED_TRACE(text);
        test::LogCapture log;
        UseTable(text);
        EXPECT_EQ(PlatformContext::AppID(), appId);
        EXPECT_EQ(PlatformContext::storeType(), store);
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST(ConfigurationTable, AnInvalidResourceGivesOneLineAndTheEmptyTable) {
    test::PlatformApp run;
    for (const std::string_view text : {"{\"bundle\":", "[1,2]", R"({"storeType":"Moon"})"}) {
        test::LogCapture log;
        const auto table = ConfigurationTable::Parse(text);
        EXPECT_FALSE(table.bundle);
        EXPECT_EQ(table.storeType, StoreType::None);
        ASSERT_EQ(log.Lines().size(), 1u) << text;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the parser's own wording free.
        EXPECT_EQ(log.Lines()[0].message.rfind("PlatformContext.ConfigurationTable::exception: ", 0), 0u);
    }
}

TEST(ConfigurationTable, TheShippedTableNamesTheGameOnTheGoogleStore) {
    test::PlatformApp run;
    test::LogCapture log;
    const auto& table = PlatformContext::ConfigurationTable();
    EXPECT_EQ(table.bundle, "com.glimmerfall.game");
    EXPECT_EQ(PlatformContext::AppID(), "game");
    EXPECT_EQ(table.storeType, StoreType::GoogleStore);
    EXPECT_TRUE(table.pubid);
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace

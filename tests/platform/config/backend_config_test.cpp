/*
 * Backend settings are read from a JSON text with one section per environment, and these tests
 * check which section is used and what happens when it is absent or malformed. ConfigManager
 * parses the text and picks the environment, while each ServiceConfig holds the record of one
 * service and follows a change of environment. Most tests supply their own text through SetText
 * and read the captured log to tell the failures apart. The last one leaves the text alone and so
 * covers the shipped resource.
 */
#include "platform/config/backend_config.h"

#include <gtest/gtest.h>

#include "foundation/time/server_time.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::ConfigManager;
using platform::Environment;
using platform::EnvironmentsString;

// The sections differ on purpose: production's "orlim" has no time-out and one unknown key,
// staging's has text where a number belongs, "wendrow" exists in staging only, and there is no
// "dev" section at all.
constexpr std::string_view kTwoEnvironments = R"({
  "TargetEnv": "production",
  "configs": {
    "production": {"orlim": {"loginUrl": "/p/login", "extra": 1}, "band": {"bandUrl": "/p/band"},
                   "tibbet": {"url": "/p/tibbet", "timeOutSec": 30}},
    "staging": {"orlim": {"timeOutSec": "soon"}, "wendrow": {"url": "/s/gift"}}
  }
})";

// Matching is case-sensitive, and anything unknown, empty or absent falls back to Staging:
// "Production" with a capital is not Production.
TEST(BackendConfig, EnvironmentTextsAreExact) {
    for (const auto& [text, env] : {std::pair{"staging", Environment::Staging},
                                    {"production", Environment::Production},
                                    {"dev", Environment::Development},
                                    {"Production", Environment::Staging},
                                    {"", Environment::Staging}}) {
        EXPECT_EQ(EnvironmentsString::ToEnv(std::string(text)), env) << text;
    }
    EXPECT_EQ(EnvironmentsString::ToEnv(std::nullopt), Environment::Staging);
    EXPECT_EQ(EnvironmentsString::From(Environment::Development), "dev");
    // The value 3 is outside the named environments and gives an empty text, not one of the known
    // names.
    EXPECT_EQ(EnvironmentsString::From(static_cast<Environment>(3)), "");
}

TEST(BackendConfig, ServicesReadTheTargetSectionWithTheirDefaults) {
    test::PlatformApp run;
    auto& manager = ConfigManager::Instance();
    manager.SetText(std::string(kTwoEnvironments));
    test::LogCapture log;
    EXPECT_EQ(manager.TargetEnvironment(), Environment::Production);
    const auto orlim = manager.GetConfig<platform::OrlimConfig>(platform::ConfigKey::Orlim);
    ASSERT_TRUE(orlim);
    EXPECT_EQ(orlim->loginUrl, "/p/login");  // the staging section, which would not read, is not read
    EXPECT_EQ(orlim->timeOutSec, 15);
    // The band section names no time-out, so the default of 3 applies, while the 30 written for
    // tibbet overrides its default.
    EXPECT_EQ(platform::ServiceConfig<platform::BandConfig>::Instance().TimeOutSec(), 3);
    EXPECT_EQ(platform::ServiceConfig<platform::TibbetConfig>::Instance().TimeOutSec(), 30);
    // The unknown key "extra" in the orlim section is passed over without an error.
    EXPECT_TRUE(log.Errors().empty());

    EXPECT_FALSE(platform::ServiceConfig<platform::WendrowConfig>::Instance().Record());
    EXPECT_TRUE(log.Contains("------- not contains config key : wendrow"));
    // The names come in the order of the text, not sorted, which would put "band" first.
    EXPECT_EQ(manager.TargetServices(), (std::vector<std::string>{"orlim", "band", "tibbet"}));
}

// Both references are taken once and kept through the changes, so the records must be renewed in
// place.
TEST(BackendConfig, AChangeOfEnvironmentReloadsEveryServiceAndABadSectionGivesNoRecord) {
    test::PlatformApp run;
    auto& manager = ConfigManager::Instance();
    manager.SetText(std::string(kTwoEnvironments));
    auto& gifts = platform::ServiceConfig<platform::WendrowConfig>::Instance();
    auto& accounts = platform::ServiceConfig<platform::OrlimConfig>::Instance();
    // Reading the records now makes sure production's state was seen first: gifts absent and
    // accounts present, the reverse of what staging gives.
    EXPECT_FALSE(gifts.Record());
    EXPECT_TRUE(accounts.Record());
    test::LogCapture log;
    manager.SetTargetEnvironment(Environment::Staging);
    ASSERT_TRUE(gifts.Record());
    EXPECT_EQ(gifts.Record()->url, "/s/gift");
    EXPECT_FALSE(accounts.Record());  // a text where the time-out should be
    EXPECT_TRUE(log.Contains("fail_load_config_//_env_:_staging,_key_:_orlim"));
    EXPECT_EQ(manager.TargetEnvironment(), Environment::Production);  // the resource still decides

    // With no "dev" section, the gift record loaded from staging must disappear and not linger.
    manager.SetTargetEnvironment(Environment::Development);
    EXPECT_FALSE(gifts.Record());
    EXPECT_TRUE(log.Contains("------- not contains env key : dev"));
}

TEST(BackendConfig, AMissingOrBrokenResourceIsStagingWithNoRecordsAndIsTriedAgain) {
    test::PlatformApp run;
    auto& manager = ConfigManager::Instance();
    for (const auto& text : {std::optional<std::string>(), std::optional<std::string>("{\"configs\": [")}) {
        // The capture is made anew for each text, so a message from the first case cannot satisfy
        // the second.
        test::LogCapture log;
        manager.SetText(text);
        EXPECT_EQ(manager.TargetEnvironment(), Environment::Staging);
        EXPECT_FALSE(manager.GetConfig<platform::OrlimConfig>(platform::ConfigKey::Orlim));
        EXPECT_TRUE(log.Contains("load zalb.configuration fail"));
        // The "not found" message must appear exactly when there was no text: for the absent one
        // both sides are false, for the broken one both are true.
        EXPECT_EQ(text.has_value(), !log.Contains("zalb.configuration not found - "));
    }
    // A failed load is not kept as the final answer; a good text given afterwards is read
    // normally.
    manager.SetText(std::string(kTwoEnvironments));
    EXPECT_EQ(manager.TargetEnvironment(), Environment::Production);
}

TEST(BackendConfig, TheShippedResourceNamesPathsOnTheServicesAddress) {
    test::PlatformApp run;
    foundation::ServiceEndpoints::Instance().apiBaseUrl = "http://127.0.0.1:4100";
    test::LogCapture log;
    auto& manager = ConfigManager::Instance();
    EXPECT_EQ(manager.TargetEnvironment(), Environment::Production);
    // Each environment must have this section with a path and no host, so that the address of the
    // services decides where requests go.
    for (const auto env : {Environment::Staging, Environment::Production, Environment::Development}) {
        const auto save = manager.GetConfig<platform::PlessaryConfig>(env, platform::ConfigKey::Plessary);
        ASSERT_TRUE(save);
        EXPECT_EQ(save->url.front(), '/');
    }
    const auto save = manager.GetConfig<platform::PlessaryConfig>(platform::ConfigKey::Plessary);
    // A path is joined to the base address, a full address stays as it is, and an empty one stays
    // empty instead of becoming the bare base address.
    EXPECT_EQ(ConfigManager::ResolveUrl(save->url), "http://127.0.0.1:4100/plessary");
    EXPECT_EQ(ConfigManager::ResolveUrl("https://elsewhere/x"), "https://elsewhere/x");
    EXPECT_EQ(ConfigManager::ResolveUrl(""), "");
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace

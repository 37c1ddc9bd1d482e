// The first start of the whole game in three regions, by taps from the splash: each region's
// terms, the consent form where personalised ads need consent, and the "npa" of every ad
// request the game then makes to the services' real process.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/scene/screen_lock.h"
#include "foundation/time/server_time.h"
#include "game/startup/game_startup.h"
#include "host/prefab/driver.h"
#include "host/scene/scene.h"
#include "local_services/local_services.h"
#include "platform/core/platform.h"
#include "platform/native/native_interface.h"
#include "platform/promotion/ad_manager.h"
#include "platform/startup/director.h"
#include "platform/startup/splash.h"
#include "support/country_device.h"
#include "support/game_app.h"
#include "support/temp_folder.h"

namespace {

struct Region {
    const char* country;
    const char* window;  // the terms window the first start shows
    std::vector<const char*> toggles;
    bool form;  // the consent form follows
    int npa;    // of every ad request, targeted ads refused
};

class FirstStartConsent : public ::testing::TestWithParam<Region> {
  protected:
    FirstStartConsent() {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                    {"--data-dir", servicesData.String(), "--developer"}))
            << error;
        app = test::AppOnFolder(data.Path());
        auto& endpoints = foundation::ServiceEndpoints::Instance();
        endpoints.apiBaseUrl = services.BaseUrl();
        endpoints.cloudFunctionBaseUrl = services.BaseUrl();
        platform::NativeInterface::Use(
            std::make_unique<test::CountryDevice>(data.Path(), GetParam().country));
        game::InstallGame(*app);
        app->RunStartup();
        test::CacheBoardMasks();
        driver = std::make_unique<host::drive::Driver>(*app);
        app->Service<host::SceneManager>().Load(platform::SplashHandler::kSceneName);
    }
    template <class Condition>
    bool FramesUntil(Condition done, double seconds = 20) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
            driver->Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    nlohmann::json Requests() {
        httplib::Client client(services.BaseUrl());
        auto answer = client.Post("/developer/AdRequests", "", "application/json");
        return answer ? nlohmann::json::parse(answer->body)["requests"] : nlohmann::json();
    }

    test::TempFolder data{"gf-first-start"};
    test::TempFolder servicesData{"gf-first-start-services"};
    local_services::ChildProcess services;
    std::unique_ptr<host::App> app;
    std::unique_ptr<host::drive::Driver> driver;
};

TEST_P(FirstStartConsent, EachRegionShowsItsConsentAndARefusedFormAsksForNonPersonalisedAds) {
    const Region& region = GetParam();
    const std::string window = std::string("QLConsent/") + region.window + "/Root/";
    ASSERT_TRUE(driver->WaitFor(window + "Start", 10)) << driver->Error();
    EXPECT_FALSE(platform::Director::IsDirectorInitialized());  // the start waits for the player
    for (const char* toggle : region.toggles)
        ASSERT_TRUE(driver->Tap(window + toggle)) << driver->Error();
    ASSERT_TRUE(driver->Tap(window + "Start")) << driver->Error();
    if (region.form) {
        ASSERT_TRUE(driver->WaitFor("ConsentForm/Root/DoNotConsent", 5)) << driver->Error();
        ASSERT_TRUE(driver->Tap("ConsentForm/Root/DoNotConsent")) << driver->Error();
    }
    EXPECT_TRUE(FramesUntil([] { return platform::Director::IsDirectorInitialized(); }));
    EXPECT_TRUE(platform::Platform::Instance().IsTOSAgreed());

    // The ads start with the director; the rewarded video's first load reaches the network.
    ASSERT_TRUE(FramesUntil([this] { return !Requests().empty(); }, 10));
    for (const auto& request : Requests())
        EXPECT_EQ(request["npa"], region.npa) << request;
    EXPECT_NE(platform::promotion::AdManager::Instance(), nullptr);
    EXPECT_TRUE(platform::promotion::AdManager::Instance()->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Regions, FirstStartConsent,
    ::testing::Values(
        // Korea's window asks for targeted ads too; left off, the ads are not personalised.
        Region{"KR", "ConsentKR", {"TermsRow/TermsToggle", "PrivacyRow/PrivacyToggle"}, false, 1},
        Region{"DE", "ConsentWorld", {"TermsRow/TermsToggle"}, true, 1},
        Region{"US", "ConsentWorld", {"TermsRow/TermsToggle"}, false, 0}),
    [](const ::testing::TestParamInfo<Region>& info) { return std::string(info.param.country); });

}  // namespace

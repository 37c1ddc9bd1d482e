// The level's analytics records as the services' in-house sink keeps them, from the whole game
// played through the pointer: a won level's "Clearinfo", a lost level's continue paid in coins,
// and a level cut short by a kill in the background, reported at the next level start.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "foundation/utility/text.h"
#include "game/play/popups/continue_popup.h"
#include "game/road/road_run.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "support/temp_folder.h"

namespace {

using kestrova::GameStateIndex;
using road_test::RoadRun;

class LevelLogsTest : public RoadRun {
  protected:
    LevelLogsTest() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        servicesUrl = services.BaseUrl();
    }
    // The in-house records kept so far, each as its query fields.
    std::vector<nlohmann::json> Records() const {
        std::vector<nlohmann::json> records;
        std::ifstream file(data.Path() / "analytics" / "fastlog.jsonl");
        for (std::string line; std::getline(file, line);)
            records.push_back(nlohmann::json::parse(line)["record"]);
        return records;
    }
    std::vector<nlohmann::json> Named(const std::string& event) const {
        std::vector<nlohmann::json> named;
        for (auto& record : Records())
            if (record.value("event", "") == event) named.push_back(record);
        return named;
    }
    // Frames (with a moment of real time each, for the services) until a record named so arrives.
    bool WaitForRecord(const std::string& event, std::size_t count = 1) {
        for (int frame = 0; frame < 2400; ++frame) {
            if (Named(event).size() >= count) return true;
            Driver().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static std::vector<std::string> Values(const nlohmann::json& record) {
        std::vector<std::string> values;
        for (int i = 1; record.contains("v" + std::to_string(i)); ++i)
            values.push_back(record["v" + std::to_string(i)]);
        return values;
    }

    test::TempFolder data{"gf-level-logs"};
    local_services::ChildProcess services;
};

TEST_F(LevelLogsTest, AWonLevelSendsItsFifteenValuesAndALostOnePaidOnSendsItsSpend) {
    Launch();
    ASSERT_TRUE(WaitForTaps());
    // The start-up funnel's first steps, in order and counted up, after the consent steps' own
    // record.
    ASSERT_TRUE(WaitForRecord("connection_step", 3));
    const auto steps = Named("connection_step");
    int previous = 0;
    for (const char* place : {"session_start", "TOS_Agreed", "LoadCompleteTime"}) {
        const auto step = std::find_if(steps.begin(), steps.end(), [&](const nlohmann::json& record) {
            return record.value("v1", "") == place;
        });
        ASSERT_NE(step, steps.end()) << place;
        const int count = std::stoi(step->value("v3", "0"));
        EXPECT_GT(count, previous) << place;
        previous = count;
    }
    EXPECT_EQ(Named("completed_gdpr").size(), 1u);
    ASSERT_TRUE(PlayToEnd(true));
    ASSERT_TRUE(WaitForPopup("ClearPopup", 30));
    ASSERT_TRUE(WaitForRecord("Clearinfo"));
    const auto won = Values(Named("Clearinfo").front());
    ASSERT_EQ(won.size(), 15u);
    EXPECT_EQ(won[0], "1");                                      // won
    EXPECT_EQ(won[2].rfind("000_NORMAL/000_NORMAL/1@", 0), 0u);  // the stage of level 1
    EXPECT_NE(won[2].find('&'), std::string::npos);              // with the attempt's id
    EXPECT_EQ(won[6], "일반블럭: RED_30_0");                     // level 1's one goal, met
    EXPECT_EQ(won[7], "0");                                      // no continue
    EXPECT_EQ(won[8], "");                                       // no fail reason
    EXPECT_FALSE(Named("level_start").empty() && Named("enter_level1").empty() &&
                 Named("level0_enter").empty());

    // Level 2, lost and played on for coins.
    ASSERT_TRUE(TapPopup("ClearPopup", "Root/Next"));
    ASSERT_TRUE(
        FramesUntil([&] { return MainPageReady() || (Controller() && Play()->CurrentLevelIndex() == 1); }));
    if (MainPageReady()) ASSERT_TRUE(PlayFromMainPage(1));
    ASSERT_TRUE(WaitForTaps());
    Controller()->SetAllowedMove(2);
    ASSERT_TRUE(PlayToEnd(false));
    ASSERT_TRUE(WaitForPopup(game::ContinuePopup::kName));
    ASSERT_TRUE(TapPopup(game::ContinuePopup::kName, "Root/First/Play/Button"));
    ASSERT_TRUE(WaitForTaps());
    ASSERT_TRUE(WaitForRecord("Ombrick_Use"));
    const auto spends = Named("Ombrick");
    const auto coinUse = std::find_if(spends.begin(), spends.end(), [](const nlohmann::json& record) {
        return record.value("v2", "") == "Use" && record.value("v5", "") == "coin";
    });
    ASSERT_NE(coinUse, spends.end());
    EXPECT_EQ((*coinUse)["v3"], "continue_1");
    EXPECT_EQ(Named("Ombrick_Use").back()["v1"], "coin");
    ASSERT_TRUE(WaitForRecord("AEO_CONT"));
    ASSERT_TRUE(PlayToEnd(false));
    ASSERT_TRUE(TapPopup(game::ContinuePopup::kName, "Root/Close"));
    Driver().Seconds(0.8);
    if (TopPopup() == game::ContinuePopup::kName)
        ASSERT_TRUE(TapPopup(game::ContinuePopup::kName, "Root/Close"));
    if (WaitForPopup("BundlePopup", 3)) ASSERT_TRUE(TapPopup("BundlePopup", "Root/Close"));
    ASSERT_TRUE(WaitForPopup("FailPopup")) << TopPopup();
    ASSERT_TRUE(WaitForRecord("Clearinfo", 2));
    const auto lost = Values(Named("Clearinfo").back());
    ASSERT_EQ(lost.size(), 15u);
    EXPECT_EQ(lost[0], "0");
    EXPECT_EQ(lost[7], "1");  // one continue
    EXPECT_EQ(lost[8], "MOVE");
    // Level 2's two goals, each under its own colour and no other's.
    const auto goals = foundation::SplitList(lost[6], '/');
    ASSERT_EQ(goals.size(), 2u) << lost[6];
    EXPECT_EQ(goals[0].rfind("일반블럭: RED_22_", 0), 0u) << lost[6];
    EXPECT_EQ(goals[1].rfind("일반블럭: BLUE_22_", 0), 0u) << lost[6];
    // Nothing of the player's sign-in reaches a log line, at any level.
    const auto& account = platform::orlim::OrlimHelper::Instance();
    ASSERT_FALSE(account.SessionKey().empty());
    ASSERT_FALSE(log.Lines().empty());
    for (const auto& line : log.Lines())
        for (const std::string& secret : {account.SessionKey(), account.ServerSessionKey()})
            if (!secret.empty() && (line.message.find(secret) != std::string::npos ||
                                    line.category.find(secret) != std::string::npos))
                ADD_FAILURE() << "a session key is logged: " << line.category << ": " << line.message;
    ExpectNoErrorsButSlowness();
}

// A level cut short, as a phone leaves it (killed in the background) and as a desktop does (its
// window closed in play, or under the continue offer): reported at the next level start.
TEST_F(LevelLogsTest, ALevelCutShortIsReportedAsForceQuitAtTheNextLevelStart) {
    enum class Cut { KilledInTheBackground, WindowClosed, WindowClosedUnderTheOffer };
    for (const Cut way : {Cut::KilledInTheBackground, Cut::WindowClosed, Cut::WindowClosedUnderTheOffer}) {
        SCOPED_TRACE(static_cast<int>(way));
        FreshInstall();
        Launch();
        ASSERT_TRUE(WaitForTaps());
        if (way == Cut::WindowClosedUnderTheOffer) {
            Controller()->SetAllowedMove(2);
            ASSERT_TRUE(PlayToEnd(false));
            ASSERT_TRUE(WaitForPopup(game::ContinuePopup::kName));
        } else {
            ASSERT_TRUE(TapTile(*ChooseTile(true)));
        }
        Driver().Frames(30);
        const std::size_t before = Named("Clearinfo").size();
        if (way == Cut::KilledInTheBackground) {
            App().SetPaused(true);
            Driver().Frames(2);
        } else {
            App().Quit();
        }
        Kill();
        EXPECT_EQ(Named("Clearinfo").size(), before);

        Launch();
        ASSERT_TRUE(FramesUntil([this] { return MainPageReady() || TakesTaps(); }, 30));
        if (MainPageReady()) ASSERT_TRUE(PlayFromMainPage(0));
        ASSERT_TRUE(WaitForRecord("Clearinfo", before + 1));
        const auto cut = Values(Named("Clearinfo")[before]);
        ASSERT_EQ(cut.size(), 15u);
        EXPECT_EQ(cut[0], way == Cut::WindowClosedUnderTheOffer ? "0" : "-1");  // moves left or none
        EXPECT_EQ(cut[8], "FORCEQUIT");
        EXPECT_NE(cut[1], "0.00");  // the time played up to the cut
        EXPECT_EQ(Named("Clearinfo").size(), before + 1);
        Kill();
    }
}

}  // namespace

#pragma once
// The whole game with the developer tools installed, against the services' real process: the
// fixture of the solver runner and the play records. The sheets the tools write are read back as
// CSV with the signed-in player's key, as a tester would download them.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "devtools/cheats/cheat_pad.h"
#include "devtools/solver/solver_setup.h"
#include "game/road/road_run.h"
#include "host/prefab/prefab.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/core/module.h"
#include "platform/core/player_prefs_util.h"
#include "support/temp_folder.h"

namespace devtools_test {

class ToolsRun : public road_test::RoadRun {
  protected:
    ToolsRun() {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String()})) << error;
        servicesUrl = services.BaseUrl();
    }

    // Starts the game with the tools and waits for the account; with `laterRun` the first run
    // (level 1) counts as played, so the main page opens.
    ::testing::AssertionResult LaunchWithTools(bool laterRun) {
        Launch();
        if (laterRun)
            platform::PlayerPrefsUtil::SetDateTime(std::string(platform::PlatformContext::kLastPlayedKey),
                                                   host::DateTime::UtcNow());
        // The panel elements' tags, for the solver's tabs; the panel itself stays away.
        devtools::RegisterCheatPad(App().Service<host::prefab::PrefabLibrary>().GetRegistry());
        devtools::InstallSolverTools(App());
        const bool ready = FramesUntilAnswered(
            [&] {
                return platform::orlim::OrlimHelper::Instance().IsReady() && (!laterRun || MainPageReady());
            },
            60);
        if (!ready)
            return ::testing::AssertionFailure() << "the game never signed in; popup '" << TopPopup() << "'";
        return ::testing::AssertionSuccess();
    }

    // Frames until `done`, letting real time pass for the services' answers.
    template <class F>
    bool FramesUntilAnswered(F done, double maxSeconds = 30) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            Driver().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // GET of the services with the signed-in player's key; empty text on any failure.
    std::string Get(const std::string& pathAndQuery) {
        httplib::Client client("127.0.0.1", services.Port());
        client.set_read_timeout(10);
        const auto answer = client.Get(pathAndQuery.c_str(),
                                       {{"apiKey", platform::orlim::OrlimHelper::Instance().SessionKey()}});
        return answer && answer->status == 200 ? answer->body : std::string();
    }
    std::string SheetCsv(const std::string& document, const std::string& sheet) {
        return Get("/sheets/csv?sheetId=" + httplib::detail::encode_query_param(document) +
                   "&sheetName=" + httplib::detail::encode_query_param(sheet));
    }
    // The sheet's lines that hold a value. Rows are sent each to its own place and the services
    // may answer them in any order, so a row still on its way is a blank line above the last one.
    static int Lines(const std::string& csv) {
        int lines = 0;
        std::size_t start = 0;
        for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", start)) {
            if (csv.find_first_not_of(',', start) < at) ++lines;
            start = at + 2;
        }
        return lines;
    }
    // The CSV without its first line.
    static std::string Body(const std::string& csv) {
        const auto first = csv.find("\r\n");
        return first == std::string::npos ? std::string() : csv.substr(first + 2);
    }

    test::TempFolder data{"gf-tools-services"};
    local_services::ChildProcess services;
};

}  // namespace devtools_test

// Unattended solver runs: the arguments, the report's address, and the game's own process run
// with key=value arguments against the services, whole and split over two processes.

#include "devtools/solver/unattended_run.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "local_services/local_services.h"
#include "support/temp_folder.h"

namespace {

using devtools::EnvironmentArgumentHelper;

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UnattendedArguments : public testing::Test {
  protected:
    UnattendedArguments() { EnvironmentArgumentHelper::Reset(); }
    ~UnattendedArguments() override { EnvironmentArgumentHelper::Reset(); }
    host::App app{{.virtualClock = true}};
    test::TempFolder folder{"gf-unattended"};
};

TEST_F(UnattendedArguments, PairsArmTheRunWithKeysInAnyCaseAndTheLogStartsInTheRunGroupsFolder) {
    EXPECT_FALSE(EnvironmentArgumentHelper::ParseArguments({"glimmerfall", "--offscreen", "RunGroup=a=b"}));
    EXPECT_FALSE(EnvironmentArgumentHelper::HasArgument());

    const std::string group = (folder / "night").string();
    ASSERT_TRUE(EnvironmentArgumentHelper::ParseArguments(
        {"RunGroup=" + group, "levels=1-3", "ExtraParameter=EASY", "PlayCount=2", "playcount=4", "x=y=z"}));
    EXPECT_EQ(EnvironmentArgumentHelper::RunGroup(), group);
    EXPECT_EQ(EnvironmentArgumentHelper::Value("Levels", "1"), "1-3");
    EXPECT_EQ(EnvironmentArgumentHelper::Value("PLAYCOUNT", "1"), "4");  // the later pair wins
    EXPECT_EQ(EnvironmentArgumentHelper::ExtraParameter(), "EASY");
    EXPECT_EQ(EnvironmentArgumentHelper::Value("MoveMultiplier", "3"), "3");

    const std::filesystem::path log = EnvironmentArgumentHelper::LogFileName();
    EXPECT_EQ(log.parent_path(), std::filesystem::path(group));
    EXPECT_EQ(log.filename().string().size(), 36u + 4u);
    const std::string text = ReadText(log);
    EXPECT_EQ(text.rfind("StartApplication: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nParameter: levels: 1-3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nParameter: rungroup: " + group + "\n"), std::string::npos) << text;
}

TEST_F(UnattendedArguments, TheReportsAddressEncodesEveryValueSoNoneCutsOrForgesAField) {
    foundation::ServiceEndpoints::Instance().apiBaseUrl = "http://127.0.0.1:9";
    devtools::DefaultSolverWebRequestParameter report;
    report.RunGroup = "night & day #2";
    report.LevelIndex = 4;
    report.ExecutionTime = std::chrono::milliseconds(65500);
    report.EndResult = "WIN";
    report.InitialMoveCount = 60;
    report.UsedMoveCount = 13;
    report.Values = std::vector<std::string>{"a&v2=forged", "NORMAL_PIECE:3,BOX:2", ""};
    const std::string url = devtools::SolverWebRequest::BuildUrl(report);
    const auto query = url.find('?');
    ASSERT_EQ(url.substr(0, query), "http://127.0.0.1:9/log.xlg");
    httplib::Params fields;
    httplib::detail::parse_query_text(url.substr(query + 1), fields);
    EXPECT_EQ(fields.count("v2"), 1u);
    const auto field = [&](const char* name) { return fields.find(name)->second; };
    EXPECT_EQ(field("RunGroup"), "night & day #2");
    EXPECT_EQ(field("LevelIndex"), "4");
    EXPECT_EQ(field("ExecutionTime"), "00:01:05.5000000");
    EXPECT_EQ(field("EndResult"), "WIN");
    EXPECT_EQ(field("InitialMoveCount"), "60");
    EXPECT_EQ(field("UsedMoveCount"), "13");
    EXPECT_EQ(field("v1"), "a&v2=forged");
    EXPECT_EQ(field("v2"), "NORMAL_PIECE:3,BOX:2");
    EXPECT_EQ(field("v3"), "");
    EXPECT_EQ(fields.count("v4"), 0u);

    // The total has no cells.
    report.Values.reset();
    EXPECT_EQ(devtools::SolverWebRequest::BuildUrl(report).find("&v1="), std::string::npos);
}

TEST(UnattendedTimeSpan, TheFormKeepsDaysHoursAndAFractionOnlyWhenThereIsOne) {
    using namespace std::chrono;
    EXPECT_EQ(devtools::FormatTimeSpan(milliseconds(65500)), "00:01:05.5000000");
    EXPECT_EQ(devtools::FormatTimeSpan(seconds(3)), "00:00:03");
    EXPECT_EQ(devtools::FormatTimeSpan(hours(26) + nanoseconds(100)), "1.02:00:00.0000001");
    EXPECT_EQ(devtools::FormatTimeSpan(nanoseconds(0)), "00:00:00");
}

// The game itself, started as a script would, each process on a data folder of its own.
class UnattendedProcesses : public testing::Test {
  protected:
    UnattendedProcesses() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", (folder / "services").string()}))
            << error;
        httplib::Client client("127.0.0.1", services.Port());
        const auto made = client.Post("/orlim/login/CreateId", "", "application/json");
        if (made) key = nlohmann::json::parse(made->body, nullptr, false).value("session", "");
    }
    // The command of one game process; its output goes to <name>.out.
    std::string Game(const std::string& name, const std::string& arguments) const {
        return std::string(GF_GAME_PROGRAM) + " --data-dir " + (folder / name).string() + " --services " +
               services.BaseUrl() + " " + arguments + " > " + (folder / (name + ".out")).string() + " 2>&1";
    }
    // Runs the commands at once in the test folder; true when every one ended by itself and well.
    // The folder is entered before the first command goes to the background, so that every
    // process (not only the first) writes its run group's logs there.
    bool RunAll(const std::vector<std::string>& commands) const {
        std::string script = "cd " + folder.String() + " || exit 1; ";
        for (std::size_t i = 0; i < commands.size(); ++i)
            script += "timeout 600 " + commands[i] + " & p" + std::to_string(i) + "=$!; ";
        script += "ok=0; ";
        for (std::size_t i = 0; i < commands.size(); ++i)
            script += "wait $p" + std::to_string(i) + "; s=$?; echo \"command " + std::to_string(i) +
                      " ended with $s\" >> ended.txt; [ $s -eq 0 ] || ok=1; ";
        script += "exit $ok";
        return std::system(("bash -c '" + script + "'").c_str()) == 0;
    }
    // How each command of the runs so far ended, and what a game printed: from a sanitizer's
    // report on where there is one, else the end of it when long.
    std::string Output(const std::string& name) const {
        const std::string text = ReadText(folder / (name + ".out"));
        constexpr std::size_t kShown = 6000;
        std::size_t from = text.find("==ERROR: ");
        if (from == std::string::npos) from = text.size() > kShown ? text.size() - kShown : 0;
        return ReadText(folder / "ended.txt") + name + ".out:\n" + (from > 0 ? "[...]" : "") +
               text.substr(from);
    }
    std::string LevelRows(const std::string& group) {
        httplib::Client client("127.0.0.1", services.Port());
        const auto answer = client.Get(("/log.xlg/csv?RunGroup=" + group).c_str(), {{"apiKey", key}});
        return answer && answer->status == 200 ? answer->body : std::string("(no answer)");
    }
    // The run group's log files, joined.
    std::string Logs(const std::string& group) const {
        std::string text;
        for (const auto& entry : std::filesystem::directory_iterator(folder / group))
            text += ReadText(entry.path());
        return text;
    }

    test::TempFolder folder{"gf-unattended-runs"};
    local_services::ChildProcess services;
    std::string key;
};

TEST_F(UnattendedProcesses, ARunPlaysItsListReportsEachPlayAndEndsAndASplitRunGivesTheSameRows) {
    ASSERT_FALSE(key.empty());
    // Level index 60 asks for the file 61, which the game does not have: reported, and the run ends.
    ASSERT_TRUE(RunAll({Game("whole", "RunGroup=whole Levels=0-5,60 PlayCount=2 MoveMultiplier=1 Seed=3")}))
        << Output("whole");
    ASSERT_TRUE(RunAll({Game("first", "RunGroup=split Levels=0-2 PlayCount=2 MoveMultiplier=1 Seed=3"),
                        Game("second", "RunGroup=split Levels=3-5,60 PlayCount=2 MoveMultiplier=1 Seed=3")}))
        << Output("first") << "\n"
        << Output("second");

    const std::string whole = LevelRows("whole");
    int rows = 0;
    for (char c : whole)
        rows += c == '\n';
    EXPECT_EQ(rows, 12) << whole << "\n" << Output("whole");
    EXPECT_EQ(whole.rfind("glimmerfall,", 0), 0u) << whole;
    EXPECT_EQ(LevelRows("split"), whole);
    // Both halves log into the run group's folder under the test's own folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "split"),
                            std::filesystem::directory_iterator()),
              2);

    const std::string log = Logs("whole");
    EXPECT_NE(log.find("level 60 cannot be played: the level file 61 of the master set is missing"),
              std::string::npos)
        << log;
    int plays = 0;
    for (std::size_t at = log.find("OnEndGame: "); at != std::string::npos;
         at = log.find("OnEndGame: ", at + 1))
        ++plays;
    EXPECT_EQ(plays, 12);
    EXPECT_NE(log.find("OnEndSolver: "), std::string::npos);
}

TEST_F(UnattendedProcesses, APlayCountThatIsNotANumberPlaysNothingAndEndsTheProcess) {
    ASSERT_TRUE(RunAll({Game("bad", "RunGroup=bad Levels=0-3 PlayCount=many")})) << Output("bad");
    EXPECT_NE(Logs("bad").find("PlayCount \"many\" is not a whole number"), std::string::npos) << Logs("bad");
    EXPECT_EQ(LevelRows("bad"), "");
}

}  // namespace

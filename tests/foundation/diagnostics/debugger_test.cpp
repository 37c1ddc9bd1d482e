/*
 * Drives the logging facade through a recording writer and a forwarding listener, and checks where
 * each line ends up. A line at or above the current level goes to the writer; one below it goes to
 * the forwarding listeners, provided an initializer is set and not blocked. An assertion is
 * forwarded even when it is also written. The facade's state is static, so the fixture resets it
 * around each test and puts the host's former sink back. Later tests swap the recorder for the
 * console and the log file, which have echo rules of their own.
 */
#include "foundation/diagnostics/debugger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "foundation/diagnostics/log_file.h"
#include "host/core/app.h"
#include "support/temp_folder.h"

namespace {

using foundation::Debugger;
using foundation::LogLevel;

struct RecordingWriter : foundation::IDebuggerWriter {
    std::vector<std::pair<LogLevel, std::string>> lines;
    void Log(LogLevel level, std::string_view message) override { lines.emplace_back(level, message); }
    void SetStackTraceLogType(LogLevel, foundation::StackTraceMode) override {}
};

struct Gate : foundation::IDebuggerInitializer {
    bool blocked = false;
    bool IsDebuggerBlocked() override { return blocked; }
};

// The facade as the game sets it up: installed as the host's sink, an initializer, a writer that
// records, and a listener on forwarding.
class DebuggerTest : public testing::Test {
  protected:
    // Reset comes first so that state left by an earlier test cannot reach this one. Install hands
    // back the sink it replaced, which TearDown needs.
    void SetUp() override {
        Debugger::Reset();
        previous_ = Debugger::Install();
        Debugger::SetWriter(writer);
        Debugger::SetInitializer(gate);
        forwarding_ = Debugger::OnSendAllowedLog(
            [this](LogLevel level, std::string_view text) { forwarded.emplace_back(level, text); });
    }
    void TearDown() override {
        // The listener captures this fixture, so its subscription ends before the fixture's
        // members go.
        forwarding_.Reset();
        Debugger::Reset();
        host::SetLogSink(std::move(previous_));
    }

    std::shared_ptr<RecordingWriter> writer = std::make_shared<RecordingWriter>();
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::vector<std::pair<LogLevel, std::string>> forwarded;

  private:
    host::LogSink previous_;
    host::Subscription forwarding_;
};

TEST_F(DebuggerTest, BelowTheLevelIsForwardedWithTheFrameMarkAndNotWritten) {
    host::App app({.virtualClock = true});
    Debugger::RecordMainThread();
    for (int i = 0; i < 12; ++i)
        app.RunFrame();
    ASSERT_EQ(Debugger::CurrentLogLevel(), LogLevel::Info);

    // Debug is below Info, so the writer gets nothing. The forwarded text is M for the recorded
    // main thread, 12 for the frames run above, then the message.
    Debugger::Debug("x");
    EXPECT_TRUE(writer->lines.empty());
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0], std::pair(LogLevel::Debug, std::string("M|12|x")));

    Debugger::Warning("w");
    ASSERT_EQ(writer->lines.size(), 1u);
    EXPECT_EQ(writer->lines[0], std::pair(LogLevel::Warning, std::string("M|12|w")));
    EXPECT_EQ(forwarded.size(), 1u);  // written lines are forwarded by the console, not here
}

TEST_F(DebuggerTest, ALineALoggingListenerLogsIsNotForwardedAgain) {
    Debugger::SetCurrentLogLevel(LogLevel::Warning);
    // As the crash reports' listener does off the main thread: queueing the line logs a note.
    int heard = 0;
    // Two listeners now hear each forwarded line: the fixture's and this one, which logs a note
    // from inside the callback. Without a guard the note would be forwarded too and call this
    // listener again, without end.
    host::Subscription noting = Debugger::OnSendAllowedLog([&](LogLevel, std::string_view) {
        ++heard;
        Debugger::Verbose("queued");
    });
    std::thread worker([] { Debugger::Debug("from a worker"); });
    worker.join();
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(forwarded.size(), 1u) << "the note is below the level too, but not forwarded";
    EXPECT_NE(forwarded[0].second.find("from a worker"), std::string::npos);

    Debugger::Debug("next");
    EXPECT_EQ(heard, 2) << "the guard ends with the line it was set for";
}

TEST_F(DebuggerTest, SilentForwardsEveryLevelAndAssertLinesStillForward) {
    Debugger::SetCurrentLogLevel(LogLevel::Silent);
    // Seven forwarded lines come from six levels in this loop plus the LogAssert after it.
    for (int level = 0; level <= static_cast<int>(LogLevel::Assert); ++level)
        Debugger::Log(static_cast<LogLevel>(level), "line");
    Debugger::LogAssert("boom");
    EXPECT_TRUE(writer->lines.empty());
    ASSERT_EQ(forwarded.size(), 7u);
    EXPECT_EQ(forwarded.back(), std::pair(LogLevel::Assert, std::string("boom")));  // no thread mark
}

TEST_F(DebuggerTest, BlockedOrMissingInitializerForwardsNothing) {
    gate->blocked = true;
    // Verbose is below the starting Info level, so the blocked gate is what holds this line back.
    Debugger::Verbose("hidden");
    Debugger::Reset();
    Debugger::SetWriter(writer);
    Debugger::SetCurrentLogLevel(LogLevel::Error);
    Debugger::Info("no initializer");
    EXPECT_TRUE(forwarded.empty());
}

TEST_F(DebuggerTest, FailedAssertionWritesPrefixUnderscoredMessageAndStack) {
    Debugger::Assert(true, "never");
    EXPECT_TRUE(writer->lines.empty());
    EXPECT_TRUE(forwarded.empty());

    Debugger::Assert(false, "a b");
    ASSERT_EQ(writer->lines.size(), 1u);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].first, LogLevel::Assert);
    // Spaces become underscores, so "a b" gives [ASSERT]_a_b, and the length check that follows
    // demands some stack text after the line break.
    EXPECT_TRUE(forwarded[0].second.starts_with("[ASSERT]_a_b\n")) << forwarded[0].second;
    EXPECT_GT(forwarded[0].second.size(), std::string("[ASSERT]_a_b\n").size());
}

TEST_F(DebuggerTest, CategoriesAreClosedOnceInitialised) {
    for (int level = 0; level <= static_cast<int>(LogLevel::Assert); ++level)
        Debugger::LogWithCategory("anything", static_cast<LogLevel>(level), "line");
    EXPECT_TRUE(writer->lines.empty());
    EXPECT_TRUE(forwarded.empty());
}

TEST_F(DebuggerTest, LocalLogSwitchResetsTheLevel) {
    Debugger::SetCurrentLogLevel(LogLevel::Error);
    Debugger::SetEnableLocalLog(false);
    // Switching off gives Info, not the Error set before, and switching on gives Verbose: the
    // earlier level is not restored.
    EXPECT_EQ(Debugger::CurrentLogLevel(), LogLevel::Info);
    Debugger::SetEnableLocalLog(true);
    EXPECT_EQ(Debugger::CurrentLogLevel(), LogLevel::Verbose);
}

TEST_F(DebuggerTest, OtherThreadsAndAnUnrecordedMainThreadGetAThreadMark) {
    Debugger::Warning("early");  // main thread not recorded yet
    Debugger::RecordMainThread();
    std::thread([] { Debugger::Warning("worker"); }).join();
    ASSERT_EQ(writer->lines.size(), 2u);
    // Each text must be T, then digits, then the bar: in T42|early the bar is at index 3, and the
    // first non-digit from index 1 is at 3 too. The two marks must differ, because one line came
    // from the main thread and the other from the worker.
    for (const auto& [level, text] : writer->lines) {
        ASSERT_EQ(text[0], 'T') << text;
        const auto bar = text.find('|');
        ASSERT_NE(bar, std::string::npos);
        EXPECT_GT(bar, 1u);
        EXPECT_EQ(text.find_first_not_of("0123456789", 1), bar) << text;
    }
    EXPECT_NE(writer->lines[0].second.substr(0, writer->lines[0].second.find('|')),
              writer->lines[1].second.substr(0, writer->lines[1].second.find('|')));
}

TEST_F(DebuggerTest, HostLinesNameTheirCategory) {
    Debugger::RecordMainThread();
    // This goes through the host's log and reaches the writer because SetUp installed the facade
    // as the sink. No app has run a frame here, hence the 0.
    host::LogError("TaskScope::Start", "task failed: {}", "x");
    ASSERT_EQ(writer->lines.size(), 1u);
    EXPECT_EQ(writer->lines[0].second, "M|0|TaskScope::Start - task failed: x");
}

TEST_F(DebuggerTest, ConsoleEchoesWhatItShowsBackToForwarding) {
    auto console = std::make_shared<foundation::ConsoleLogWriter>();
    Debugger::SetWriter(console);
    // With ShowAll off the Info line is neither shown nor echoed, so the first two entries both
    // come from the one assertion, and the third from the Info line logged after ShowAll(true).
    console->ShowAll(false);
    Debugger::Info("not shown");
    Debugger::LogAssert("fatal");
    console->ShowAll(true);
    Debugger::Info("shown");
    // The assertion is shown as an error, which the console forwards, then forwarded directly.
    ASSERT_EQ(forwarded.size(), 3u);
    EXPECT_EQ(forwarded[0], std::pair(LogLevel::Error, std::string("fatal")));
    EXPECT_EQ(forwarded[1], std::pair(LogLevel::Assert, std::string("fatal")));
    EXPECT_EQ(forwarded[2].first, LogLevel::Info);
    EXPECT_TRUE(forwarded[2].second.ends_with("shown"));
}

// The run's log keeps every written line; the terminal shows warnings and errors, every line in
// developer mode; a second launch keeps the first run's log beside its own.
TEST_F(DebuggerTest, TheLogFileKeepsEveryLineAndTheTerminalOnlyWarningsAndErrors) {
    Debugger::RecordMainThread();
    test::TempFolder folder{"run-log"};
    // A missing file reads as an empty string, so the check on the previous log also proves that
    // the file exists.
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Both rounds use one folder, so the second must start a fresh log and move the first aside; a
    // leftover line would fail the whole-file match.
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer" : "player");
        // The log is read while this writer is still held, so the lines must be readable from disk
        // without waiting for it to go.
        auto file = foundation::LogFileWriter::Install(folder.Path(), developer);
        ASSERT_TRUE(file->IsOpen());
        testing::internal::CaptureStderr();
        Debugger::Info("loading the main page");
        Debugger::Warning("slow frame");
        Debugger::Error("no level 0");
        const std::string terminal = testing::internal::GetCapturedStderr();
        EXPECT_EQ(terminal.find("loading the main page") != std::string::npos, developer);
        EXPECT_NE(terminal.find("[W] M|0|slow frame"), std::string::npos);
        EXPECT_NE(terminal.find("[E] M|0|no level 0"), std::string::npos);
        const std::string log = read(folder.Path() / "glimmerfall.log");
        // Each line: its level, the seconds since the file was opened, the message.
        EXPECT_TRUE(std::regex_match(log, std::regex("\\[I\\] \\d+\\.\\d{3} M\\|0\\|loading the main page\n"
                                                     "\\[W\\] \\d+\\.\\d{3} M\\|0\\|slow frame\n"
                                                     "\\[E\\] \\d+\\.\\d{3} M\\|0\\|no level 0\n")))
            << log;
    }
    EXPECT_FALSE(read(folder.Path() / "glimmerfall.log.previous").empty());
    // Only errors come back as what the console reported, as before.
    EXPECT_EQ(std::count_if(forwarded.begin(), forwarded.end(),
                            [](const auto& line) { return line.first == LogLevel::Warning; }),
              1);
}

TEST(LogLevelMapping, ConsoleTypesRoundTripAsTheConsoleSeesThem) {
    using foundation::ConsoleType;
    EXPECT_EQ(foundation::FromLogType(ConsoleType::Exception), LogLevel::Assert);
    EXPECT_EQ(foundation::FromLogType(ConsoleType::Log), LogLevel::Info);
    // The mapping is not one to one: Debug goes to Log, and Log comes back as Info. A value
    // outside the named types, such as 9, falls to Verbose.
    EXPECT_EQ(foundation::FromLogType(static_cast<ConsoleType>(9)), LogLevel::Verbose);
    EXPECT_EQ(foundation::ToLogType(LogLevel::Debug), ConsoleType::Log);
    EXPECT_EQ(foundation::ToLogType(LogLevel::Assert), ConsoleType::Assert);
    EXPECT_EQ(foundation::ToPrefix(LogLevel::Silent), "S");
}

TEST(GlobalLogWrapper, WrapsAndClearsWhenAsked) {
    host::App app({.virtualClock = true});
    auto& wrapper = app.Service<foundation::GlobalLogWrapper>();
    wrapper.prefix = "[";
    wrapper.postfix = "]";
    EXPECT_EQ(foundation::WrapLog("a"), "[a]");
    // The true clears the wrapper after use: b is still wrapped, c is not.
    EXPECT_EQ(foundation::WrapLog("b", true), "[b]");
    EXPECT_EQ(foundation::WrapLog("c"), "c");
}

}  // namespace

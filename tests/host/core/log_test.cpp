/*
 * Checks which log lines reach a sink, and that dropped lines cost no formatting. The fixture
 * installs a sink that records lines in heard, while Costly counts formatting through a shared
 * counter.
 */
#include "host/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts how often a line that holds it is formatted.
struct Costly {
    // A pointer, so copies of the argument share one count.
    int* formatted;
};

}  // namespace

template <>
struct fmt::formatter<Costly> : fmt::formatter<int> {
    // Raises the count before printing it, so the first line formatted reads "kept 1".
    auto format(const Costly& costly, fmt::format_context& context) const {
        return fmt::formatter<int>::format(++*costly.formatted, context);
    }
};

namespace {

struct Heard {
    host::LogLevel level;
    std::string message;
};

class LogLevels : public ::testing::Test {
  protected:
    host::LogSink Sink() {
        // The sink holds this and must not outlive the fixture.
        return [this](host::LogLevel level, std::string_view, std::string_view message) {
            heard.push_back({level, std::string(message)});
        };
    }
    void Listen(host::LogLevel lowest) { previous_ = host::SetLogSink(Sink(), lowest); }
    void Listen() { previous_ = host::SetLogSink(Sink()); }
    // The body runs before the members are destroyed, so heard still exists while the old sink
    // goes back.
    ~LogLevels() override { host::SetLogSink(std::move(previous_)); }

    std::vector<Heard> heard;
    int formatted = 0;

  private:
    host::LogSink previous_;
};

TEST_F(LogLevels, LinesBelowTheSinksLowestLevelAreNeitherFormattedNorHandedOn) {
    Listen(host::LogLevel::Warning);
    EXPECT_FALSE(host::LogWanted(host::LogLevel::Info));
    EXPECT_TRUE(host::LogWanted(host::LogLevel::Warning));
    host::LogVerbose("test", "dropped {}", Costly{&formatted});
    host::LogInfo("test", "dropped {}", Costly{&formatted});
    host::Log(host::LogLevel::Debug, "test", "dropped");
    host::LogWarning("test", "kept {}", Costly{&formatted});
    host::LogError("test", "kept {}", Costly{&formatted});
    EXPECT_EQ(formatted, 2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].message, "kept 1");
    EXPECT_EQ(heard[1].level, host::LogLevel::Error);
}

TEST_F(LogLevels, ASinkSetWithoutALevelHearsEveryLevelAndNoSinkWritesFromInfoUp) {
    Listen();
    host::LogVerbose("test", "heard {}", Costly{&formatted});
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(heard.size(), 1u);

    // An empty sink removes the current one and returns it. Its level is not kept with it, so
    // setting it again without one opens all levels.
    const host::LogSink mine = host::SetLogSink({});
    EXPECT_FALSE(host::LogWanted(host::LogLevel::Debug));
    EXPECT_TRUE(host::LogWanted(host::LogLevel::Info));
    host::SetLogSink(mine);  // as a test restores the sink it replaced: every level again
    EXPECT_TRUE(host::LogWanted(host::LogLevel::Verbose));
}

}  // namespace

/*
 * Checks that DisposeGuard runs its opening action on construction and its closing action on scope
 * exit, including during exception unwinding, unless Dispose was called by hand.
 */
#include "platform/core/dispose_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DisposeGuard, TheClosingActionRunsOnEveryWayOut) {
    std::vector<std::string> steps;
    const auto start = [&] { steps.push_back("start"); };
    const auto end = [&] { steps.push_back("end"); };
    try {
        platform::DisposeGuard guard(start, end);
        throw std::runtime_error("purchase failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "end"}));
    steps.clear();
    {
        // An empty opening action is allowed and skipped, so the steps hold closings alone.
        platform::DisposeGuard guard({}, end);
        guard.Dispose();
        guard.Dispose();  // each call closes again; leaving the scope does not
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"end", "end"}));
}

}  // namespace

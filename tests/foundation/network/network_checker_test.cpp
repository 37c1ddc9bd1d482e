/*
 * Checks two ways of watching reachability: a global checker that follows the device's state, and
 * keyed checkers that probe a URL with HEAD requests. Results arrive through callbacks as the app
 * runs frames, so the tests advance the app and then look at what was collected.
 */
#include "foundation/network/network_checker.h"

#include <gtest/gtest.h>

#include "foundation/support/app_run.h"
#include "foundation/support/loopback_server.h"

namespace {

using foundation::DeviceNetwork;
using foundation::GlobalNetworkChecker;
using foundation::NetworkChecker;

TEST(GlobalNetworkChecker, ReportsChangesAndReplaysToLateSubscribers) {
    test::AppRun run;
    auto& global = GlobalNetworkChecker::Instance();
    std::vector<bool> early, late;
    auto first = global.OnNetworkStateChanged([&](bool reachable) { early.push_back(reachable); });
    global.SetCheckerWithEngineDefault();
    EXPECT_TRUE(early.empty());  // nothing before the first frame
    run.Frames(2);
    EXPECT_EQ(early, std::vector<bool>{true});
    auto second = global.OnNetworkStateChanged([&](bool reachable) { late.push_back(reachable); });
    // Subscribing replays the current state at once, with no frame in between.
    EXPECT_EQ(late, std::vector<bool>{true});

    run.Frames(120);
    EXPECT_EQ(early.size(), 1u);  // reports only changes
    DeviceNetwork::Instance().isAvailable = [] { return false; };
    run.Frames(1);
    EXPECT_EQ(early, (std::vector<bool>{true, false}));
    DeviceNetwork::Instance().isAvailable = [] { return true; };
    run.Frames(2);
    EXPECT_EQ(early, (std::vector<bool>{true, false, true}));

    // A new routine reports its first success again.
    global.SetCheckerWithEngineDefault();
    run.Frames(2);
    // The late list holds the replayed true, the false and true of the outage, then the new
    // routine's first success.
    EXPECT_EQ(late, (std::vector<bool>{true, false, true, true}));
}

TEST(NetworkChecker, RefusedProbesReportAfterTheLastTry) {
    test::AppRun run;
    auto& checker = NetworkChecker::Instance();
    std::vector<std::pair<bool, double>> reports;
    // The first key is 1. Four gaps of two seconds lie between five probes, so the single report
    // is due near second 8.
    const int key = checker.AddCheckerWithHttpHead(
        "http://127.0.0.1:1/entry", 5, 2.0f, 600.0f,
        [&](bool reachable) { reports.emplace_back(reachable, run.App().Time().realTime); });
    EXPECT_EQ(key, 1);
    EXPECT_TRUE(test::Pump(run.App(), [&] { return !reports.empty(); }, 900));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].first);
    EXPECT_NEAR(reports[0].second, 8.0, 0.5);  // five probes, two seconds apart

    checker.RemoveChecker(42);  // never issued
    EXPECT_EQ(checker.Count(), 1u);
    checker.RemoveChecker(key);
    EXPECT_EQ(checker.Count(), 0u);
}

TEST(NetworkChecker, AnErrorStatusIsAnAnswer) {
    // Declared first, the server is destroyed last and outlives the app that calls it.
    test::LoopbackServer server;
    test::AppRun run;
    std::vector<bool> reports;
    NetworkChecker::Instance().AddCheckerWithHttpHead(server.Url("/broken"), 5, 1.0f, 300.0f,
                                                      [&](bool reachable) { reports.push_back(reachable); });
    EXPECT_TRUE(test::Pump(run.App(), [&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<bool>{true});
}

}  // namespace

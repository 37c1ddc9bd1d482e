#pragma once
// The services' process of a test that cuts a flow at each of its commits (support/commit_cuts.h):
// its store is kept as a stage once the flow is ready to begin and put back before each run; the
// process is taken away at the cut, since a killed app sends nothing more, and brought back for
// the next start. It always listens on the port it had, so the app keeps its address.
//
//     test::ServicesStage stage(services, data.Path());
//     stage.Keep();                                   // the flow is ready to begin
//     test::ExpectEachCutWholeOrNotBegun({..., .drop = [&] { Drop(); stage.BringBack(); },
//         .reset = [&] { stage.PutBack(); }, .cutOff = [&] { stage.TakeAway(); },
//         .ignored = test::StampedEachStart()});

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "local_services/local_services.h"
#include "support/temp_folder.h"

namespace test {

class ServicesStage {
  public:
    ServicesStage(local_services::ChildProcess& services, std::filesystem::path data)
        : services_(services), data_(std::move(data)), port_(services.Port()) {}

    // The store as it stands becomes the stage.
    void Keep() { CopyStore(data_, stage_.Path()); }
    // The store goes back to the stage.
    void PutBack() { CopyStore(stage_.Path(), data_); }
    void TakeAway() {
        services_.Terminate();
        away_ = true;
    }
    void BringBack() {
        if (away_) Start();
    }

  private:
    void Start() {
        std::string error;
        ASSERT_TRUE(
            services_.Launch(GF_SERVICES_PROGRAM, &error, 10,
                             {"--port", std::to_string(port_), "--data-dir", data_.string(), "--developer"}))
            << error;
        away_ = false;
    }
    void CopyStore(const std::filesystem::path& from, const std::filesystem::path& to) {
        services_.Terminate();
        std::filesystem::remove_all(to);
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
        Start();
    }

    local_services::ChildProcess& services_;
    std::filesystem::path data_;
    int port_ = 0;
    TempFolder stage_{"gf-services-stage"};
    bool away_ = false;
};

// The stored keys each start of the game stamps with the services' clock, which runs on between
// the runs of a cut flow: no part of what a flow pays or marks.
inline std::set<std::string> StampedEachStart() {
    return {"CollectBlockManager_DATE_CHECK_KEY",
            "CollectBlockManager_TIMER_KEY",
            "CollectBlockManager_TIMER_KEY_START",
            "DAILY_GIFT_LAST_RECEIVED_DATE",
            "GAP_TOTAL_SECONDS",
            "LAST_WEEKEND_BUNDLE_KEY",
            "LUCKY_BUNDLE_NEXT_SHOW_TIME_KEY",
            "LUCKY_BUNDLE_TIMER_KEY",
            "LUCKY_BUNDLE_TIMER_KEY_START",
            "MOST_RECENT_START_SERVER_TIME",
            "SeasonPassController_TIMER_KEY_START",
            "TIMER_HEART_START",
            "lastPlayed"};
}

}  // namespace test

#pragma once
// For a flow the services take part in, cut at each commit (`support/commit_cuts.h`): the
// services' data copied aside at the flow's stage and put back before each start from it, what
// they keep of the flow read as text, and a device whose alerts are shown and never answered, so
// that a start reaches the flow's stage without taking it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "local_services/local_services.h"
#include "platform/native/native_interface.h"
#include "support/commit_cuts.h"
#include "support/country_device.h"
#include "support/temp_folder.h"

namespace test {

class UnansweredAlerts : public CountryDevice {
  public:
    using CountryDevice::CountryDevice;
    void SystemAlert(const std::string&, const std::string&, const std::string&, const std::string&,
                     std::function<void(bool)>) override {}
};

// The services' process on `data`, with its data copied aside (`Stage`) and put back (`PutBack`),
// each time stopped and started again with the same arguments.
class StagedServices {
  public:
    StagedServices(local_services::ChildProcess& services, const TempFolder& data,
                   std::vector<std::string> arguments)
        : services_(services), data_(data.Path()), arguments_(std::move(arguments)) {}

    ::testing::AssertionResult Stage() { return Copy(data_, staged_.Path()); }
    ::testing::AssertionResult PutBack() { return Copy(staged_.Path(), data_); }
    // Started again on the data as it stands (after a test stopped them).
    ::testing::AssertionResult Restart() { return Launch(); }

    // The first column of each row of `query` on the services' database, joined by spaces.
    std::string Rows(const char* query) const {
        std::string kept;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((data_ / "services.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            if (sqlite3_prepare_v2(db, query, -1, &select, nullptr) == SQLITE_OK) {
                while (sqlite3_step(select) == SQLITE_ROW) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
                    kept += std::string(text ? text : "") + " ";
                }
            }
            sqlite3_finalize(select);
        }
        sqlite3_close(db);
        return kept;
    }

  private:
    ::testing::AssertionResult Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
        services_.Terminate();
        std::filesystem::remove_all(to);
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
        return Launch();
    }
    ::testing::AssertionResult Launch() {
        std::vector<std::string> arguments{"--data-dir", data_.string()};
        arguments.insert(arguments.end(), arguments_.begin(), arguments_.end());
        std::string error;
        if (!services_.Launch(GF_SERVICES_PROGRAM, &error, 10, arguments))
            return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }

    local_services::ChildProcess& services_;
    std::filesystem::path data_;
    std::vector<std::string> arguments_;
    TempFolder staged_{"gf-services-stage"};
};

// Cuts a flow the services take part in at each of its commits: `launch` starts the app on
// `folder` at the flow's stage (on a device whose alerts go unanswered, so it does not take the
// flow), the flow runs `call` on a device that answers them, each start from the stage puts the
// services' data back, and what the services keep of the flow is read by `query`.
inline void ExpectEachCutWholeOrNotBegun(StagedServices& staged, const std::filesystem::path& folder,
                                         std::function<void()> drop, std::function<void()> launch,
                                         std::function<void()> call, const char* query) {
    ExpectEachCutWholeOrNotBegun({
        .file = folder / "preferences.sqlite",
        .drop = std::move(drop),
        .launch = std::move(launch),
        .flow =
            [&] {
                platform::NativeInterface::Use(std::make_unique<CountryDevice>(folder, "US"));
                call();
            },
        .reset = [&] { ASSERT_TRUE(staged.PutBack()); },
        .outside = [&] { return staged.Rows(query); },
    });
}

}  // namespace test

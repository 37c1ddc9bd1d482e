// The analytics sinks: what each keeps in its file, once per record, and what it refuses.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "local_services/services_process.h"

namespace {

using nlohmann::json;

std::vector<json> Lines(const test::ServicesProcess& services, const std::string& sink) {
    std::vector<json> lines;
    std::ifstream file(services.Data().Path() / "analytics" / (sink + ".jsonl"));
    for (std::string line; std::getline(file, line);)
        lines.push_back(json::parse(line));
    return lines;
}

int Get(test::ServicesProcess& services, const std::string& target) {
    httplib::Client client("127.0.0.1", services.Process().Port());
    const auto answer = client.Get(target.c_str());
    return answer ? answer->status : 0;
}

constexpr const char* kGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(AnalyticsSinkTest, ALogIsKeptOnceAndBadQueriesAreRefused) {
    test::ServicesProcess services;
    const std::string good = std::string("/fastlog/?event=Clearinfo&log_guid=") + kGuid + "&v1=a%20b&v2=";
    EXPECT_EQ(Get(services, good), 204);
    EXPECT_EQ(Get(services, good), 204);  // sent again after a lost answer: taken, not written twice
    const struct {
        std::string target;
        const char* why;
    } refused[] = {
        {"/fastlog/?log_guid=" + std::string(kGuid), "no event"},
        {"/fastlog/?event=a-b&log_guid=" + std::string(kGuid), "an illegal name"},
        {"/fastlog/?event=e&log_guid=not-an-id", "no record id"},
        {"/fastlog/?event=e&log_guid=" + std::string(kGuid) + "&bad%20key=1", "an illegal field"},
        {"/fastlog/?event=e&log_guid=" + std::string(kGuid) + "&v1=" + std::string(3000, 'x'),
         "a long value"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(Get(services, c.target), 400) << c.why;

    const auto lines = Lines(services, "fastlog");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["sink"], "fastlog");
    EXPECT_EQ(lines[0]["record"],
              json({{"event", "Clearinfo"}, {"log_guid", kGuid}, {"v1", "a b"}, {"v2", ""}}));

    // The same id in another sink is another record.
    const json cloud = {
        {"id", kGuid}, {"appInstanceId", "d"}, {"name", "level_start"}, {"values", {{"n", 2.5}, {"t", "x"}}}};
    EXPECT_EQ(services.Post("/analytics/cloud/log", cloud).status, 200);
    EXPECT_EQ(services.Post("/analytics/cloud/log", cloud).status, 200);
    ASSERT_EQ(Lines(services, "cloud").size(), 1u);
    EXPECT_EQ(Lines(services, "cloud")[0]["record"]["values"]["n"], 2.5);
}

// One client sending records without end fills no disk: past the bound a sink's oldest lines
// make room for the newest, every answer still says taken (so a sender moves on), and a record
// sent again after a lost answer is still kept once.
TEST(AnalyticsSinkTest, ASinkPastItsBoundDropsItsOldestLines) {
    constexpr std::uintmax_t kBound = 64 << 10;
    test::ServicesProcess services(true, {"--kept-open-record-bytes", std::to_string(kBound)});
    const std::string value(2000, 'v');
    const auto record = [&](int i) {
        return json{{"id", "flood-" + std::to_string(i)},
                    {"appInstanceId", "d"},
                    {"name", "level_start"},
                    {"values", {{"a", value}, {"b", value}, {"n", i}}}};
    };
    constexpr int kSent = 60;  // about 240 KB
    for (int i = 0; i < kSent; ++i)
        ASSERT_EQ(services.Post("/analytics/cloud/log", record(i)).status, 200) << i;
    EXPECT_LE(std::filesystem::file_size(services.Data().Path() / "analytics" / "cloud.jsonl"), kBound);

    const auto lines = Lines(services, "cloud");  // each line whole
    ASSERT_GE(lines.size() * 2 * value.size(), kBound / 2 - 2 * value.size()) << "the newest half at least";
    for (std::size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k]["record"]["values"]["n"], kSent - static_cast<int>(lines.size() - k)) << k;
    EXPECT_EQ(services.Post("/analytics/cloud/log", record(kSent - 1)).status, 200);
    EXPECT_EQ(Lines(services, "cloud").size(), lines.size());
}

}  // namespace

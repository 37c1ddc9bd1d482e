// The analytics sinks: what each keeps in its file, once per record, and what it refuses.

#include <gtest/gtest.h>
#include <httplib.h>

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

}  // namespace

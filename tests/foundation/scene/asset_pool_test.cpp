/*
 * Checks the life of pooled nodes: a template makes an instance, GetItem hands it out as occupied,
 * Abandon queues it, and the recycle step of the next frame makes it prepared and reusable. Names
 * are matched without regard to case, and a name not yet registered is looked up through the
 * sources set on PoolManager. The user holds a lease that turns empty when the item is given back
 * or destroyed. The last tests cover the recorders, which turn usage into counts for warming up.
 */
#include "foundation/scene/asset_pool.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/scene/pool_recorder.h"
#include "foundation/scene/scene_fixture.h"
#include "host/prefab/prefab.h"

namespace {

using foundation::Pool;
using foundation::PoolManager;
using foundation::PoolTemplate;
using foundation::Recycler;
using foundation::RecycleState;
using foundation::WarmUpInfo;

struct Sparkle : host::Component {};

// A template that arrives a frame after it is asked for, as a resource load does.
host::Task<std::optional<PoolTemplate>> LoadNextFrame(std::string path) {
    // The wait keeps the load unfinished when the caller gets its task back, which lets two
    // requests overlap.
    co_await host::NextFrame();
    co_return PoolTemplate{path, [] { return host::Node::Create("Loaded"); }};
}

class AssetPoolTest : public test::SceneFixture {
  protected:
    PoolTemplate Template(std::string name) {
        // The maker counts what it builds, so a test can tell a reused instance from a new one. It
        // captures the fixture and must not run after the fixture is gone.
        return {std::move(name), [this] {
                    ++made;
                    host::Ref<host::Node> node = host::Node::Create("Effect");
                    node->AddComponent<Sparkle>();
                    return node;
                }};
    }
    int made = 0;
};

TEST_F(AssetPoolTest, AnAbandonedItemIsReusedOnlyAfterTheRecycleStep) {
    ASSERT_TRUE(Pool::RegisterPool("Coin", Template("Coin")));
    auto first = Pool::GetItem("Coin");
    ASSERT_TRUE(first);
    // A plain pointer is kept because the lease turns empty on Abandon, while the node lives on in
    // the pool.
    host::Node* firstNode = &first->GetNode();
    EXPECT_TRUE(firstNode->IsActiveSelf());
    EXPECT_TRUE(Pool::IsOccupied(*firstNode));
    EXPECT_EQ(first->itemName, "Coin");

    Pool::Abandon(*firstNode);
    EXPECT_FALSE(first) << "the user's lease ends with the give-back";
    EXPECT_EQ(firstNode->GetComponent<Recycler>()->state, RecycleState::Abandoned);
    // Same frame: the abandoned one waits for the recycle step, so a second is made ("coin"
    // reaches the same entry and names its own instance).
    auto second = Pool::GetItem("coin");
    EXPECT_NE(&second->GetNode(), firstNode);
    EXPECT_EQ(second->itemName, "coin");
    EXPECT_EQ(made, 2);

    Frames();
    EXPECT_EQ(firstNode->GetComponent<Recycler>()->state, RecycleState::Prepared);
    EXPECT_EQ(firstNode->Parent(), &PoolManager::Instance().GetNode());
    auto third = Pool::GetItem("COIN");
    EXPECT_EQ(&third->GetNode(), firstNode) << "the earliest-made free instance is reused first";

    // AbandonImmediate: reusable at once.
    Pool::AbandonImmediate(*firstNode);
    EXPECT_EQ(&Pool::GetItem("Coin")->GetNode(), firstNode);
    EXPECT_EQ(made, 2);
}

TEST_F(AssetPoolTest, HandingOutUnderAParentAndListingWhatIsInUse) {
    Pool::RegisterPool("Coin", Template("Coin"));
    host::Ref<host::Node> holder = host::Node::Create("Holder");
    scene->AddRoot(*holder);
    holder->SetLocalPosition({3, 0, 0});
    auto item = Pool::GetItem("Coin", holder.Get());
    EXPECT_EQ(item->GetNode().Parent(), holder.Get());
    // With the holder at x = 3, a world x of 0 means the item's local x became -3.
    EXPECT_FLOAT_EQ(item->GetNode().WorldPosition().x, 0) << "the world placement is kept";

    EXPECT_EQ(Pool::GetItem<Sparkle>("Coin"), Pool::GetUsingItems("Coin")[1]->GetComponent<Sparkle>());
    EXPECT_EQ(Pool::GetItem<Recycler>("Coin")->state, RecycleState::Occupied);
    // Three are out: the plain item, the one asked for by Sparkle and the one asked for by
    // Recycler.
    EXPECT_EQ(Pool::GetUsingItems().size(), 3u);
    EXPECT_TRUE(Pool::GetUsingItems("Unknown").empty());

    // A prepared instance switched on by other code is not handed out and counts as in use.
    host::Node& given = item->GetNode();
    Pool::AbandonImmediate(given);
    EXPECT_EQ(Pool::GetPreparedItemCount("Coin"), 1);
    // Activating the node by hand changes both counts: prepared drops from 1 to 0, and in use goes
    // from 2 back to 3.
    given.SetActive(true);
    EXPECT_EQ(Pool::GetPreparedItemCount("Coin"), 0);
    EXPECT_EQ(Pool::GetUsingItems("Coin").size(), 3u);
    EXPECT_NE(&Pool::GetItem("Coin")->GetNode(), &given);
}

TEST_F(AssetPoolTest, LookupFailuresAreAssertionsAndNothingIsHandedOut) {
    std::vector<std::string> asked;
    PoolManager::SetSources([] { return foundation::PoolSetting{{}, "Effects", {}}; },
                            [&](std::string_view path) -> std::optional<PoolTemplate> {
                                asked.emplace_back(path);
                                if (path == "Bare") return Template("Bare");
                                if (path == "Effects/Renamed") return Template("OtherName");
                                return std::nullopt;
                            });
    // The folder first, then the bare name.
    EXPECT_TRUE(Pool::GetItem("Bare"));
    EXPECT_EQ(asked, (std::vector<std::string>{"Effects/Bare", "Bare"}));
    // The asynchronous lookup tries only the folder.
    auto task = Pool::GetItemAsync("bare2");
    // Both texts are logged before a frame runs, as assertions, which is why their spaces are
    // underscores.
    EXPECT_TRUE(log->Contains("Effects/bare2_is_not_located"));
    EXPECT_TRUE(log->Contains("Can't_find_item_-_bare2"));
    EXPECT_FALSE(task.Result());
    // A template named otherwise is filed under its own name, so the request finds no entry.
    EXPECT_FALSE(Pool::GetItem("Renamed"));
    EXPECT_TRUE(Pool::Contains("othername"));
    EXPECT_TRUE(log->Contains("Can't_find_item_-_Renamed"));

    EXPECT_FALSE(Pool::RegisterPool("bare", Template("Bare")));  // already there, any case
    EXPECT_FALSE(Pool::RegisterPool("Empty", PoolTemplate{}));
    host::Ref<host::Node> stray = host::Node::Create("Stray");
    scene->AddRoot(*stray);
    Pool::Abandon(*stray);
    EXPECT_TRUE(log->Contains("Stray_is_not_'QLRecycler'_item"));
    EXPECT_FALSE(Pool::IsOccupied(*stray));
}

TEST_F(AssetPoolTest, ItemsLostBeforeTheRecycleStepAreWarnedAboutAndClearing) {
    Pool::RegisterPool("Cell", Template("Cell"));
    host::Ref<host::Node> popup = host::Node::Create("Popup");
    scene->AddRoot(*popup);
    host::Node& a = Pool::GetItem("Cell", popup.Get())->GetNode();
    host::Node& b = Pool::GetItem("Cell", popup.Get())->GetNode();
    Pool::Abandon(a);
    Pool::Abandon(a);  // twice: queued twice, harmless
    Pool::Abandon(b);
    // Destroying the popup takes a and b with it, so both references are dead from here on. The
    // queue still has three entries, a twice and b once, hence three warnings.
    popup->Destroy();  // the popup closes with its cells still under it
    Frames();
    EXPECT_EQ(log->Count("There is a null in prepareQueue ! Please check the life cycle of Pool !"), 3);

    auto c = Pool::GetItem("Cell");
    EXPECT_EQ(made, 3);
    // DontClear holds off a plain Clear; passing true overrides it.
    Pool::SetClearFlag(Pool::ClearFlag::DontClear);
    Pool::Clear();
    EXPECT_TRUE(Pool::Contains("Cell"));
    Pool::Clear(true);
    EXPECT_FALSE(Pool::Contains("Cell"));
    EXPECT_FALSE(c) << "cleared instances are destroyed";
}

TEST_F(AssetPoolTest, WarmingUp) {
    Pool::RegisterPool("Toast", Template("Toast"));
    Pool::WarmUpItem("Toast", 3);
    Pool::WarmUpItem("Toast", 2);  // already holds 3
    EXPECT_EQ(Pool::GetPreparedItemCount("Toast"), 3);
    EXPECT_TRUE(Pool::GetUsingItems("Toast").empty());

    std::vector<std::pair<int, int>> reports;
    auto task = Pool::WarmUpByRecordAsync({{"Toast", 2}},
                                          [&](int done, int total) { reports.emplace_back(done, total); });
    Frames(3);
    EXPECT_TRUE(task.IsDone());
    // The first report is 0 of 2, before an instance is made, then one follows per instance. The
    // list adds to the three already there: 3 + 2 = 5.
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(Pool::GetPreparedItemCount("Toast"), 5) << "a list adds its counts whatever the pool holds";
    EXPECT_EQ(made, 5);
}

TEST_F(AssetPoolTest, OverlappingAsynchronousLoadsRegisterOnce) {
    PoolManager::SetSources([] { return foundation::PoolSetting{}; }, {}, LoadNextFrame);
    auto first = Pool::GetItemAsync("Burst");
    auto second = Pool::GetItemAsync("Burst");
    // Both requests have started before either load arrives, so the one that finishes second must
    // use the entry the other registered.
    EXPECT_FALSE(first.IsDone());
    Frames(2);
    ASSERT_TRUE(first.IsDone() && second.IsDone());
    auto a = first.Result(), b = second.Result();
    ASSERT_TRUE(a && b);
    EXPECT_NE(&a->GetNode(), &b->GetNode());
    EXPECT_EQ(Pool::GetUsingItems("Burst").size(), 2u) << "both instances belong to the one entry";
}

TEST_F(AssetPoolTest, TemplatesComeFromThePrefabFolder) {
    const auto folder = run.Folder() / "prefabs";
    std::filesystem::create_directories(folder / "effects");
    // Each unnamed stream closes at the end of its statement, so the file is complete before the
    // pool reads it.
    std::ofstream(folder / "effects" / "Spark.xml") << R"(<prefab><node name="Spark"/></prefab>)";
    std::ofstream(folder / "Broken.xml") << R"(<prefab><NoSuchTag/></prefab>)";
    run.App().Service<host::prefab::PrefabLibrary>().SetFolder(folder.string());
    PoolManager::SetSources([] { return foundation::PoolSetting{{}, "effects", {}}; }, {});

    auto spark = Pool::GetItem("Spark");
    ASSERT_TRUE(spark);
    EXPECT_EQ(spark->GetNode().name, "Spark(Clone)");
    EXPECT_FALSE(Pool::GetItem("../Spark")) << "paths stay inside the prefab folder";
    // A prefab that fails to build hands out nothing and warms up nothing, without looping.
    EXPECT_FALSE(Pool::GetItem("Broken"));
    Pool::WarmUpItem("Broken", 3);
    EXPECT_EQ(Pool::GetPreparedItemCount("Broken"), 0);
}

// ---- usage recording

TEST_F(AssetPoolTest, TheDetailedRecorderFollowsActiveAndInactiveCounts) {
    auto& manager = PoolManager::Instance();
    manager.ApplyRecordMode();
    auto* recorder = dynamic_cast<foundation::PoolRecorder*>(Pool::GetRecorder());
    ASSERT_NE(recorder, nullptr);
    Pool::RegisterPool("Coin", Template("Coin"));
    auto coin = Pool::GetItem("Coin");
    Pool::GetItem("coin");
    Pool::Abandon(coin->GetNode());
    recorder->OnAbandon("Ghost");
    Pool::ClearPool();

    // Collects the active and inactive pairs of one name in the order recorded. Coin and coin
    // share a pool entry but have separate series.
    auto counts = [&](const std::string& name) {
        std::vector<std::pair<int, int>> result;
        for (const auto& [item, series] : recorder->recordsDictionary) {
            if (item != name) continue;
            for (const auto& r : series)
                result.emplace_back(r.activeCount, r.inactiveCount);
        }
        return result;
    };
    // Coin is made (0,1), handed out (1,0), abandoned (0,1) and cleared (0,0); coin lacks the
    // abandon step.
    EXPECT_EQ(counts("Coin"), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {0, 1}, {0, 0}}));
    EXPECT_EQ(counts("coin"), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {0, 0}}));
    EXPECT_EQ(counts("Ghost"), (std::vector<std::pair<int, int>>{{0, -1}, {0, 0}}));
    // The counts match the highest sum in each series: Coin's 1, 1, 1, 0 gives 1 and Ghost's -1, 0
    // gives 0.
    EXPECT_EQ(recorder->WarmUpList(), (std::vector<WarmUpInfo>{{"Coin", 1}, {"coin", 1}, {"Ghost", 0}}));
    // The header with its line break is 40 characters; the rows after it carry the time and are
    // not compared.
    EXPECT_EQ(recorder->ProfileText().substr(0, 40), "date,itemName,activeCount,inactiveCount\n");
}

TEST_F(AssetPoolTest, TheSimpleRecorderAndTheDaysNumberedFiles) {
    // The clock stands at three in the afternoon, so file names and times stay the same throughout
    // the test.
    host::Clock::Override clock({[] { return host::DateTime(2026, 12, 18, 15, 0, 0).Ticks(); }, {}});
    foundation::PoolSimpleRecorder recorder;
    recorder.OnGetItem("Coin");
    recorder.OnGetItem("Coin");
    recorder.OnAbandon("Coin");
    recorder.OnAbandon("Bubble");
    // Totals start at 0. Coin goes 1, 2, 1, so its range is 0 to 2; Bubble goes to -1 and does not
    // rise above 0, which also keeps it out of the warm-up list.
    EXPECT_EQ(recorder.ProfileText(), "itemName,minTotal,maxTotal\nCoin,0,2\nBubble,-1,0\n");
    EXPECT_EQ(recorder.WarmUpList(), (std::vector<WarmUpInfo>{{"Coin", 2}}));

    // The detailed profile writes the time of day on the 12-hour clock, without a marker.
    foundation::PoolRecorder detailed;
    detailed.OnInstantiate("Coin", foundation::InstantiateReason::WarmUp);
    const auto now = host::DateTime::Now();
    // 15 % 12 = 3 gives 03, while hours 0 and 12 both give 12.
    const int hour12 = now.Hour() % 12 == 0 ? 12 : now.Hour() % 12;
    EXPECT_EQ(detailed.ProfileText(),
              fmt::format("date,itemName,activeCount,inactiveCount\n{:02}:{:02}:{:02},Coin,0,1\n", hour12,
                          now.Minute(), now.Second()));

    using foundation::PoolRecordManager;
    const std::string day = host::DateTime::Now().Format("yyyyMMdd");
    // Reading throws while there is no summary; WriteProfile below also writes the summary that is
    // read afterwards.
    EXPECT_THROW(PoolRecordManager::ReadLatestSummary(), std::runtime_error);
    recorder.WriteProfile();
    recorder.OnGetItem("Coin");
    recorder.OnGetItem("Coin");
    // Coin stood at 1, so two more make 3. The day's first profile has no number and this one gets
    // _1, and the summary read back is the later one.
    recorder.WriteProfile();
    EXPECT_TRUE(std::filesystem::exists(run.Folder() / ("pool_simple_profile_" + day + ".csv")));
    EXPECT_TRUE(std::filesystem::exists(run.Folder() / ("pool_simple_profile_" + day + "_1.csv")));
    EXPECT_EQ(PoolRecordManager::ReadLatestSummary(), (std::vector<WarmUpInfo>{{"Coin", 3}}));
    // A gap ends the search.
    std::ofstream(PoolRecordManager::GetPath(PoolRecordManager::kSummaryPrefix, 3)) << "[]";
    // Number 3 exists but 2 does not, so the search stops at the second summary and the empty list
    // is not read.
    EXPECT_EQ(PoolRecordManager::ReadLatestSummary(), (std::vector<WarmUpInfo>{{"Coin", 3}}));
}

}  // namespace

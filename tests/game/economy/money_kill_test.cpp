// Purchases in the shop killed at each commit of the saved data inside them: the next start finds
// the purchase whole (paid for, its goods, stamps and counts) or not made at all.
#include <gtest/gtest.h>

#include "game/economy/economy_run.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/store_system.h"
#include "support/commit_cuts.h"

namespace {

using game::StoreData;
using game::StoreSystem;

TEST(MoneyKillTest, APurchaseOfEachKindOfShopRowIsWholeOrNotMadeWhereverItIsKilled) {
    std::vector<std::string> ids;
    {
        test::EconomyRun run;
        StoreData::Initialize();
        // A coin pack and every kind of bundle.
        for (const auto* table :
             {&StoreData::CoinItems(), &StoreData::BundleItems(), &StoreData::SpecialBundleItems(),
              &StoreData::ConditionalBundleItems(), &StoreData::CustomBundleItems()}) {
            if (!table->empty()) ids.push_back(table->front()->itemId);
        }
    }
    ASSERT_GE(ids.size(), 4u);
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        test::EconomyRun run;
        auto start = [&] {
            run.Start();
            StoreData::Initialize();
            run.Frames(3);  // the store connection opens
        };
        StoreData::Initialize();
        test::ExpectEachCutWholeOrNotBegun({
            .file = run.PrefsFile(),
            .drop = [&] { run.Drop(); },
            .launch = start,
            .flow =
                [&] {
                    StoreSystem::Tasks().Start(
                        StoreSystem::BuyItemAsync(StoreData::FindShopItem(id), "test", {}, false));
                    run.Frames(10);
                },
        });
    }
}

}  // namespace

/*
 * Checks the shop from catalogue to purchase: lookups, prices, what may still be sold, the parsing
 * of action entries, buying, refunding and the addresses of store pages. Tests on the StoreTest
 * fixture share one running game, whose catalogue they read and change in place, and they restart
 * it to see what was stored. Buying and granting are separate steps, so the purchase test hands
 * out the goods itself once the store has answered. The module test runs its own app instead,
 * because it watches the wallet before and after start-up.
 */
#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "game/economy/economy_run.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "platform/core/module.h"
#include "support/log_capture.h"

namespace {

using game::Ombrick;
using game::OmbrickInstance;
using game::ShopItem;
using game::Wallet;

// Gives each test its own run of the game, so changes to catalogue entries, such as enabled or
// parentId, are made on that run.
class StoreTest : public testing::Test {
  protected:
    // Looks the context up at each call. After a restart, entries should be fetched again through
    // this instead of through an earlier pointer.
    OmbrickInstance& Catalogue() { return OmbrickInstance::Context(); }
    test::EconomyRun run;
};

TEST_F(StoreTest, TheCatalogueNamesEveryItemTheGameUses) {
    for (const char* id : {"coin", "heart", "infinite_heart", "star", "magicpower", "glimmerpass",
                           "reward_video", "spell_book", "bomb", "rocket", "fire_ball", "ice_arrow",
                           "thunder_bolt", "tornado", "rocket_timer", "bomb_timer", "spell_book_timer"})
        EXPECT_NE(Catalogue().GetInventoryItemByID(id), nullptr) << id;
    // Every package of the shop delivers an item of the catalogue.
    for (const auto& shopItem : Catalogue().shopItems()) {
        EXPECT_FALSE(shopItem.rewards.empty()) << shopItem.id;
        for (const auto& package : shopItem.rewards)
            EXPECT_NE(Catalogue().GetInventoryItemByID(package.itemId), nullptr) << shopItem.id;
        // Compares addresses, not contents, so this also proves product ids are unique: if two
        // entries shared one, the lookup could return only one of them and the other would fail
        // here.
        EXPECT_EQ(Catalogue().GetShopItemByProductID(shopItem.productId), &shopItem);
    }
}

TEST_F(StoreTest, APriceShowsTheCatalogueValueUntilTheStoreReportsOneAndKeepsThatAcrossARestart) {
    auto* coins = Catalogue().GetShopItemByID("coin1000");
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->GetPriceString(), "$ " + coins->price);
    // The store's text is shown exactly as given, currency and decimal comma included, and
    // replaces the built price.
    coins->SetServerPrice("1,99 €");
    EXPECT_EQ(coins->GetPriceString(), "1,99 €");
    run.Relaunch();
    // The entry is looked up anew after the relaunch, so the price must come from storage and not
    // from the object changed above.
    EXPECT_EQ(Catalogue().GetShopItemByID("coin1000")->GetPriceString(), "1,99 €");
}

TEST_F(StoreTest, AnOwnedNonConsumableIsNoLongerSellable) {
    auto* pass = Catalogue().GetShopItemByID("glimmerpass");
    auto* coins = Catalogue().GetShopItemByID("coin1000");
    EXPECT_TRUE(pass->IsSellable());
    // Gaining the pass is enough to end its sale. The coin pack stays sellable after the same step
    // because it can be bought repeatedly, until its enabled flag is cleared.
    Wallet::Gain(*pass, "iap");
    EXPECT_FALSE(pass->IsSellable());
    Wallet::Gain(*coins, "iap");
    EXPECT_TRUE(coins->IsSellable());
    coins->enabled = false;
    EXPECT_FALSE(coins->IsSellable());
}

TEST_F(StoreTest, AnActionEntryReadsItsButtonTargetAndMessageFromItsProductId) {
    // The three expected parts of one product id, and whether reading them logs the message about
    // the valid form.
    struct Case {
        game::ItemType type;
        std::string productId;
        std::string button, target, method;
        bool malformed;
    };
    const Case cases[] = {
        {game::ItemType::Action2Item, "watch@VideoShop.Play", "watch", "VideoShop", "Play", false},
        {game::ItemType::Action2Item, "VideoShop.Play", "", "", "Play", true},
        {game::ItemType::Action2Item, "watch@VideoShop", "watch", "", "", true},
        {game::ItemType::Cash2Item, "glimmerfall.coin1000", "buy", "buy", "buy", false},
    };
    for (const auto& c : cases) {
        ShopItem entry;
        entry.id = "entry";
        entry.type = c.type;
        entry.productId = c.productId;
        // A fresh capture for each row, so that a message logged for one id cannot count for the
        // next.
        test::LogCapture log;
        EXPECT_EQ(entry.GetBuyButtonName(), c.button) << c.productId;
        EXPECT_EQ(entry.GetActionTarget(), c.target) << c.productId;
        EXPECT_EQ(entry.GetActionMethod(), c.method) << c.productId;
        EXPECT_EQ(log.Contains("Action ShopItem \"entry\" PriceID is mal formrmed \n"
                               "the valid form is <button name>@<object name>.<message name>"),
                  c.malformed)
            << c.productId;
    }
}

TEST_F(StoreTest, ChildProductsAreListedInCatalogueOrder) {
    auto& items = Catalogue().shopItems();
    // Children name their parent by its id, while the lookup below takes the parent's product id.
    // Entries 1 and 3 are used with a gap between them, so the answer must be picked by parent and
    // not by position.
    items[1].parentId = items[0].id;
    items[3].parentId = items[0].id;
    EXPECT_EQ(Catalogue().GetChildProductIDs(items[0].productId),
              (std::vector<std::string>{items[1].productId, items[3].productId}));
    EXPECT_TRUE(Catalogue().GetChildProductIDs("no.such.product").empty());
}

TEST_F(StoreTest, TheStoreAnswersOnceConnectedAndABoughtProductMarksThePlayerAsPaying) {
    // The store is not ready at launch; the game has to run some frames first.
    EXPECT_FALSE(Ombrick::IsInitialized());
    run.Frames(2);  // the connection starts in the background after a frame
    ASSERT_TRUE(Ombrick::IsInitialized());
    EXPECT_FALSE(Ombrick::IsRich());

    // An unknown product finishes at once with a refusal instead of staying pending, and it must
    // not mark the player as paying.
    auto unknown = Ombrick::Purchase("no.such.product");
    ASSERT_TRUE(unknown.IsDone());
    EXPECT_FALSE(unknown.Result().ok);
    EXPECT_FALSE(Ombrick::IsRich());

    auto purchase = Ombrick::Purchase("glimmerfall.coin5000");
    ASSERT_TRUE(purchase.IsDone());
    const auto bought = purchase.Result();
    EXPECT_TRUE(bought.ok);
    EXPECT_FALSE(bought.transactionId.empty());
    // The purchase flow grants the goods of a bought product.
    game::RewardManager::WalletGainAllRewardFrom(*Catalogue().GetShopItemByProductID("glimmerfall.coin5000"),
                                                 "iap");
    // Exactly 5000 shows the goods were granted once. Had Purchase granted them as well, there
    // would be 10000.
    EXPECT_EQ(Wallet::GetItemCount("coin"), 5000);
    EXPECT_TRUE(Ombrick::IsRich());

    // Both the paying mark and the coins must survive the restart without any further call to save
    // them.
    run.Kill();
    EXPECT_TRUE(Ombrick::IsRich());
    EXPECT_EQ(Wallet::GetItemCount("coin"), 5000);
    auto restored = Ombrick::Restore();
    ASSERT_TRUE(restored.IsDone());
    EXPECT_EQ(Wallet::GetItemCount("coin"), 5000);  // the local store owns nothing to restore
}

TEST_F(StoreTest, ARefundTakesTheProductsGoodsBack) {
    // The catalogue id finds the bundle, but Refund takes the product id, as the store does.
    auto* bundle = Catalogue().GetShopItemByID("beginnerbundle");
    Wallet::Gain(*bundle, "iap");
    Ombrick::Refund(bundle->productId);
    // The player held none of these items before, so taking the goods back must leave every count
    // at 0.
    for (const auto& package : bundle->rewards)
        EXPECT_EQ(Wallet::GetItemCount(package.itemId), 0) << package.itemId;
    test::LogCapture log;
    Ombrick::Refund("no.such.product");
    // An unknown product is reported and nothing else. The logged text has underscores where
    // spaces would be expected, and the match depends on them.
    EXPECT_TRUE(log.Contains("IAPHelper.Refund::sitem_is_null_-_productId:_no.such.product"));
}

TEST(StoreModuleTest, ThePlatformsModuleStartUpLoadsTheWallet) {
    test::DeviceClock clock;
    std::string pattern = (std::filesystem::temp_directory_path() / "gf-store-XXXXXX").string();
    // mkdtemp replaces the trailing X's in place, so from here on pattern holds the name of the
    // real directory. That is why it is a writable string and not a constant.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    {
        // The inner block destroys this app before the second one opens the same data directory.
        host::App app(host::AppOptions{.dataDir = pattern, .virtualClock = true});
        OmbrickInstance::Register();
        EXPECT_FALSE(Wallet::IsValid());
        // No wallet is valid until this start-up has run, which is what ties loading to the module
        // start. Ten frames are the limit given for it to finish.
        auto start = platform::Module::InitAsync({});
        for (int i = 0; i < 10 && !start.IsDone(); ++i)
            app.RunFrame();
        ASSERT_TRUE(start.IsDone());
        EXPECT_TRUE(Wallet::IsValid());
        EXPECT_EQ(OmbrickInstance::Instance(), &OmbrickInstance::Context());
        Wallet::Gain("coin", 10, "test");
        app.Quit();
    }
    {
        host::App app(host::AppOptions{.dataDir = pattern, .virtualClock = true});
        // The second launch initializes the catalogue directly, without the module start, and must
        // still find the 10 coins written by the first.
        OmbrickInstance::Context().Initialize();
        EXPECT_EQ(Wallet::GetItemCount("coin"), 10);
    }
    // The error_code overload keeps a failed clean-up from throwing and failing the test.
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

TEST(StoreAddressTest, EachStoreOpensItsOwnPage) {
    using platform::StoreType;
    // param is optional so that both "not given" and "given but empty" can be tested, and address
    // is optional because a platform may have no store page.
    struct Case {
        StoreType store;
        std::optional<std::string> param;
        bool review;
        std::optional<std::string> address;
    };
    // The review flag changes the address on Apple and Windows but not on Google. On Google a
    // given param replaces the app's own package, so "com.other" opens that page, while Amazon
    // keeps com.game whatever param says. Linux has no address at all.
    const Case cases[] = {
        {StoreType::GoogleStore, std::nullopt, true, "market://details?id=com.game"},
        {StoreType::GoogleStore, "", false, "market://details?id=com.game"},  // an empty one is none
        {StoreType::AppleStore, "", false, "https://apps.apple.com/app/id123?mt=8"},
        {StoreType::GoogleStore, "com.other", false, "market://details?id=com.other"},
        {StoreType::AppleStore, std::nullopt, true,
         "https://apps.apple.com/app/id123?mt=8&action=write-review"},
        {StoreType::AmazonStore, "other", false, "amzn://apps/android?p=com.game"},
        {StoreType::WindowsStore, std::nullopt, true, "ms-windows-store://review/?ProductId=123"},
        {StoreType::WindowsStore, std::nullopt, false, "ms-windows-store://pdp/?ProductId=123"},
        {StoreType::LinuxStandAlone, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::StorePageAddress(c.store, c.param, c.review, "com.game", "123"), c.address)
            << platform::StoreTypeExtensions::Name(c.store);
    EXPECT_EQ(game::StoreSearchAddress(StoreType::GoogleStore, "tiles"), "market://search?c=apps&q=tiles");
    // Amazon has a page address but no search address, so the answer is nullopt and not an empty
    // string.
    EXPECT_EQ(game::StoreSearchAddress(StoreType::AmazonStore, "tiles"), std::nullopt);
}

}  // namespace

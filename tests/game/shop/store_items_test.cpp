// The store cells from their real prefabs, filled with catalogue products and shop rows as the
// shop table fills them; a tap on a cell's buy button reaches its listener.
#include "game/economy/store/store_items.h"

#include <gtest/gtest.h>

#include "game/economy/status_fixture.h"
#include "game/economy/store/store_data.h"
#include "game/shop/shop_setup.h"
#include "host/text/label.h"

namespace {

using game::StoreData;

class StoreItemsTest : public test::StatusFixture, public game::IStoreItemListener {
  protected:
    StoreItemsTest() {
        game::RegisterShopComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
        StoreData::Initialize();
    }
    template <class Cell>
    Cell& Show(const std::string& prefab) {
        host::Node* node = driver.Show(prefab);
        EXPECT_NE(node, nullptr) << driver.Error();
        return *node->GetComponent<Cell>();
    }
    static game::ShopItem& Item(const std::string& id) { return *StoreData::FindShopItem(id); }
    void Buy(game::ShopItem& item) override { bought.push_back(item.id); }

    std::vector<std::string> bought;
};

TEST_F(StoreItemsTest, ABundleCellShowsItsBadgesContentsAndPrice) {
    auto& cell = Show<game::StoreItemBundle>("shop/store_item_bundle");
    game::StoreBundleInfo info("expertbundle", game::BundleBackgroundSprite::LUCKY, std::nullopt,
                               "no such treasure", game::BundleBadgeSprite::BEST_VALUE, std::nullopt, 25,
                               true);
    cell.InitStoreItem(Item("expertbundle"), info, this);
    driver.Frame();
    const std::string root = "Canvas/StoreItemBundle/";
    EXPECT_EQ(Text(root + "Buy/Label"), "$ 19.99");
    EXPECT_EQ(Text(root + "Title"), "Expert's Chest");
    EXPECT_EQ(Text(root + "Bonus/Text"), "25%\n<size=80%>OFF!</size>");
    EXPECT_EQ(Text(root + "Badge/Text"), "Best\n<size=70%>Value</size>");
    EXPECT_TRUE(Shown(root + "OneChance"));
    EXPECT_EQ(cell.backgroundImage->sprite->name, "ui_shop_bg_lucky");
    EXPECT_EQ(cell.treasureImage->sprite->name, "icon_bundle_dizurivevs");  // an unknown treasure
    // Contents: counts, periods in hours, and no line for what the bundle lacks.
    EXPECT_EQ(Text(root + "Contents/Bomb/Count"), "x3");
    EXPECT_EQ(Text(root + "Contents/Infiniteline/Count"), "1h");
    EXPECT_EQ(Text(root + "Contents/Infiniteheart/Count"), "6h");
    EXPECT_FALSE(Shown(root + "Contents/Tornado"));
    EXPECT_FALSE(Shown(root + "Contents/Infinitebomb"));
    EXPECT_FALSE(Shown(root + "Timer"));  // no offer runs against a clock
    // The counts are drawn at their full size, which the cell's three rows leave room for.
    for (const char* line : {"Bomb", "Infiniteline", "Infiniteheart"}) {
        auto* count = driver.Find(root + "Contents/" + line + "/Count")->GetComponent<host::text::Label>();
        EXPECT_GE(count->Layout().usedSize, 27.0f) << line;
    }

    // Filled again as a plain row of another bundle, the badges it lacks go.
    game::StoreBundleInfo plain(*StoreData::FindInfo("dizurivevbundle"));
    cell.InitStoreItem(Item("dizurivevbundle"), plain, this);
    driver.Frame();
    EXPECT_FALSE(Shown(root + "Bonus"));
    EXPECT_FALSE(Shown(root + "Badge"));
    EXPECT_FALSE(Shown(root + "OneChance"));
    EXPECT_TRUE(Shown(root + "Contents/Infiniteheart"));
    EXPECT_FALSE(Shown(root + "Contents/Fireball"));
    EXPECT_TRUE(Shown(root + "Title"));
    EXPECT_FALSE(Shown(root + "TitleImage"));

    // A title picture stands in for the title and its backing: neither shows round its edges.
    game::StoreBundleInfo weekend(*StoreData::FindInfo("weekendbundle"));
    ASSERT_TRUE(weekend.customTitle);
    cell.InitStoreItem(Item("weekendbundle"), weekend, this);
    driver.Frame();
    EXPECT_TRUE(Shown(root + "TitleImage"));
    EXPECT_FALSE(Shown(root + "Title"));
    EXPECT_FALSE(Shown(root + "TitleBG"));
    cell.InitStoreItem(Item("dizurivevbundle"), plain, this);
    driver.Frame();
    EXPECT_TRUE(Shown(root + "Title"));

    ASSERT_TRUE(driver.Tap(root + "Buy"));
    EXPECT_EQ(bought, std::vector<std::string>{"dizurivevbundle"});
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(StoreItemsTest, ABannerWithNoPlaceForATitlePictureKeepsItsTitle) {
    auto& banner = Show<game::StoreItemBundle>("bundles/weekendbundle_banner");
    game::StoreBundleInfo weekend(*StoreData::FindInfo("weekendbundle"));
    ASSERT_TRUE(weekend.customTitle);
    banner.InitStoreItem(Item("weekendbundle"), weekend, this);
    driver.Frame();
    EXPECT_TRUE(Shown("Canvas/WeekendBundleBanner/Title"));
    EXPECT_EQ(Text("Canvas/WeekendBundleBanner/Title"), Item("weekendbundle").name);
}

TEST_F(StoreItemsTest, ContentLinesCountByKind) {
    host::Ref<host::Node> node = host::Node::Create("Line");
    auto& line = node->AddComponent<game::StoreItemCount>();
    host::Ref<host::Node> text = host::Node::Create("Count", node.Get());
    line.countText = &text->AddComponent<host::text::Label>();
    struct Case {
        game::StoreItemCountType type;
        int count;
        std::string shown;
    };
    using T = game::StoreItemCountType;
    for (const Case& c : {Case{T::INFINITEBOMB, 90, "1.5h"}, Case{T::INFINITEHEART, 45, "0.75h"},
                          Case{T::BOMB, 3, "x3"}, Case{T::COIN, 2500, "2500"}}) {
        line.type = c.type;
        line.UpdateCountText(c.count);
        EXPECT_EQ(line.countText->GetText(), c.shown);
    }
}

TEST_F(StoreItemsTest, ACoinCellShowsItsPackAndRefusesABundleRow) {
    auto& cell = Show<game::StoreItemCoin>("shop/store_item_coin");
    game::StoreBundleInfo bundle(*StoreData::FindInfo("advancedbundle"));
    EXPECT_THROW(cell.InitStoreItem(Item("coin5000"), bundle, this), std::invalid_argument);
    EXPECT_EQ(cell.shopItem, nullptr);  // left uninitialised

    auto& row = static_cast<game::StoreCoinInfo&>(*StoreData::FindInfo("coin5000"));
    cell.InitStoreItem(Item("coin5000"), row, this);
    EXPECT_EQ(row.coin, 5000);
    EXPECT_EQ(Text("Canvas/StoreItemCoin/Count"), "5000");
    EXPECT_EQ(cell.iconImage->sprite->name, "shop_coin_2");
}

}  // namespace

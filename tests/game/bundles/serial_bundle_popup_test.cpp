// The bases of a popup that sells bundles one after another: the popup finds its cells, hidden
// ones too, and refreshes them in order; a cell locks behind its curtain; a cell's purchase goes
// through the store without the thank-you's reward popup and shows what was bought in the reward
// popup, granted once.

#include "game/bundles/serial_bundle_popup.h"

#include "game/economy/reward_popup/reward_popup.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/main_page/main_page_run.h"
#include "game/shop/store_popups.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"

namespace {

std::vector<std::string> refreshed;

class StepPopup : public game::SerialBundlePopup {
  public:
    std::string ClassName() const override { return "StepPopup"; }
};

// Locked until the cell before it is bought: here, simply by a flag.
class StepCell : public game::SerialBundlePopupItem {
  public:
    bool locked = false;
    void Refresh() override {
        refreshed.push_back(ItemId);
        locked ? Lock() : UnLock();
    }
};

class SerialBundlePopupTest : public main_page_test::MainPageRun {};

TEST_F(SerialBundlePopupTest, CellsRefreshInOrderAndABoughtCellShowsItsGoodsOnce) {
    Launch(5);
    refreshed.clear();
    host::Ref<host::Node> root = App().Service<host::SceneManager>().ActiveScene()->CreateRoot("StepPopup");
    auto& popup = root->AddComponent<StepPopup>();
    host::Ref<host::Node> items = host::Node::Create("Items", root.Get());
    StepCell* cells[2] = {};
    host::Node* curtains[2] = {};
    for (int i = 0; i < 2; ++i) {
        host::Ref<host::Node> cell = host::Node::Create("Cell" + std::to_string(i), items.Get());
        cells[i] = &cell->AddComponent<StepCell>();
        curtains[i] = host::Node::Create("Curtain", cell.Get()).Get();
        cells[i]->curtain = host::Handle<host::Node>(curtains[i]);
        if (i == 1) cell->SetActive(false);  // the next step, not shown yet
    }
    popup.popupItemsRoot = host::Handle<host::Node>(items.Get());
    popup.OnWillEnter({});
    ASSERT_EQ(popup.popupItems.size(), 2u) << "hidden cells are found too";

    cells[0]->Init(popup, "weekendbundle");
    cells[1]->Init(popup, "luckybundle");
    EXPECT_EQ(cells[0]->PopupName(), "StepPopup");
    cells[1]->locked = true;
    popup.RefreshBundles();
    EXPECT_EQ(refreshed, (std::vector<std::string>{"weekendbundle", "luckybundle"}));
    EXPECT_FALSE(curtains[0]->IsActiveSelf());
    EXPECT_TRUE(curtains[1]->IsActiveSelf());
    cells[1]->UnlockManually();
    EXPECT_FALSE(curtains[1]->IsActiveSelf());

    const int coins = game::Wallet::GetItemCount("coin");
    int packed = 0;
    for (const auto& package : cells[0]->GetShopItem()->rewards)
        if (package.itemId == "coin") packed += package.count;
    ASSERT_GT(packed, 0);
    cells[0]->OnClickBuy();
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << TopPopup();
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + packed) << "granted before any popup";
    ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
    ASSERT_TRUE(WaitForPopup(game::RewardPopup::kName)) << TopPopup();
    Driver().Back();  // claims: shows the goods, grants nothing more
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); }, 6)) << TopPopup();
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + packed);
    root->Destroy();
}

}  // namespace

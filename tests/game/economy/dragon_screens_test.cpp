// The nest and the dragon popups in the running game, by the pointer: the list of dragons,
// choosing and putting back, the locked cells' answers, the new badges, the selection popup's
// pending choice, the hatching of a newly unlocked dragon, and a chosen dragon's start booster.

#include "game/economy/dragon/dragon_screens.h"

#include <cstdlib>

#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/dragon/dragon_selection_table.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/main_page/main_page_run.h"
#include "game/main_page/main_page_tabs.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/ready_popup.h"
#include "host/prefab/prefab.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "ui/list/table_view.h"
#include "ui/page/page_utility.h"
#include "ui/toast/toast.h"

namespace {

using game::DragonSystemHelper;
using game::DragonType;

constexpr const char* kNest = "PageParent/MainPage/Swiper/Tabs/Nest";
constexpr const char* kNestButton = "PageParent/MainPage/TabsRoot/Buttons/Nest";
constexpr const char* kHomeButton = "PageParent/MainPage/TabsRoot/Buttons/Home";

class DragonScreensTest : public main_page_test::MainPageRun {
  protected:
    // A cell's node name carries both its row and its dragon, so Cell(1, "Zavuvudi") ends in
    // "/Open/List/Content/Dragon_1_Zavuvudi". A check that such a cell is shown therefore checks
    // the order of the list as well.
    std::string Cell(int index, const char* type) const {
        return std::string(kNest) + "/Open/List/Content/Dragon_" + std::to_string(index) + "_" + type;
    }
    bool OpenNest() {
        if (!Tap(kNestButton)) return false;
        // The wait ends as soon as the tab type is Nest, and 0.6 seconds more run before a test
        // touches the cells. The comma expression yields true whatever Seconds does, so only the
        // tap or the wait can make the result false.
        return FramesUntil([] { return game::MainPage::GetTabType() == game::MainPageTabType::Nest; }, 3) &&
               (Driver().Seconds(0.6), true);
    }
    // Reads the text the label holds, without asking whether the toast is still on screen. No
    // toast system or no label gives an empty string, which fails a comparison with an expected
    // message.
    std::string Toast() {
        auto* toast = ui::ToastMessageSystem::Instance();
        return toast && toast->messageText ? toast->messageText->GetText() : std::string();
    }
    // Saves a picture of the screen when GF_SCREENSHOT_DIR is set.
    void Picture(const std::string& name) {
        if (const char* dir = std::getenv("GF_SCREENSHOT_DIR"))
            Driver().Screenshot(std::string(dir) + "/" + name);
    }
};

TEST_F(DragonScreensTest, TheNestListsTheDragonsAndTapsChooseAndPutBack) {
    Launch(20);  // Dovurid and Zavuvudi are open, Vodevivo opens at 50
    if (std::getenv("GF_SCREENSHOT_DIR")) ASSERT_TRUE(Driver().OpenWindow({.offscreen = true}));
    ASSERT_TRUE(OpenNest());
    // With 20 levels cleared the rows cover each kind of cell: 0 and 1 are open, 2 is locked, and
    // 3, of type NONE, closes the list as coming soon.
    for (const auto& [index, type] : std::vector<std::pair<int, const char*>>{
             {0, "Dovurid"}, {1, "Zavuvudi"}, {2, "Vodevivo"}, {3, "NONE"}})
        EXPECT_TRUE(Shown(Cell(index, type))) << type;
    EXPECT_TRUE(Shown(Cell(2, "Vodevivo") + "/Lock"));
    EXPECT_TRUE(Shown(Cell(3, "NONE") + "/ComingSoon"));
    EXPECT_EQ(Text(std::string(kNest) + "/Open/Name"), "NONE");
    // The first look at the nest marks each open dragon new, once.
    EXPECT_TRUE(Shown(Cell(0, "Dovurid") + "/New"));
    EXPECT_TRUE(Shown(Cell(1, "Zavuvudi") + "/New"));
    EXPECT_FALSE(Shown(Cell(2, "Vodevivo") + "/New"));

    ASSERT_TRUE(Tap(Cell(1, "Zavuvudi")));
    Driver().Seconds(0.5);
    EXPECT_EQ(DragonSystemHelper::SelectedDragon().Type, DragonType::Zavuvudi);
    EXPECT_TRUE(Shown(Cell(1, "Zavuvudi") + "/Frame"));
    EXPECT_FALSE(Shown(Cell(0, "Dovurid") + "/Frame"));
    EXPECT_EQ(Text(std::string(kNest) + "/Open/Name"), "Zavuvudi");
    EXPECT_EQ(Text(std::string(kNest) + "/Open/Gift/Text"), "Add 1 Rocket");
    EXPECT_TRUE(Driver().Find(std::string(kNest) + "/Open/Nest/Dragon/DragonZavuvudi"));
    Picture("nest.png");

    ASSERT_TRUE(Tap(Cell(1, "Zavuvudi")));  // the chosen one again puts it back
    Driver().Seconds(0.2);
    EXPECT_TRUE(DragonSystemHelper::IsDragonDeselected());
    EXPECT_FALSE(Shown(Cell(1, "Zavuvudi") + "/Frame"));
    EXPECT_FALSE(Driver().Find(std::string(kNest) + "/Open/Nest/Dragon/DragonZavuvudi"));

    // Neither of these cells can be chosen. Each answers with its own toast, and the choice stays
    // empty, as the second tap on Zavuvudi left it.
    ASSERT_TRUE(Tap(Cell(2, "Vodevivo")));
    EXPECT_EQ(Toast(), "Clear level 50\nto Unlock!");
    ASSERT_TRUE(Tap(Cell(3, "NONE")));
    EXPECT_EQ(Toast(), "Which dragon will be next?");
    EXPECT_TRUE(DragonSystemHelper::IsDragonDeselected());

    // Home and back: the badges have been seen.
    ASSERT_TRUE(Tap(kHomeButton));
    Driver().Seconds(0.8);
    ASSERT_TRUE(OpenNest());
    EXPECT_FALSE(Shown(Cell(0, "Dovurid") + "/New"));
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(DragonScreensTest, BeforeTheSeventhLevelTheNestSaysWhatOpensIt) {
    // One level short of the seven that open the nest. The tab can still be visited, but shows
    // Locked in place of Open.
    Launch(6);
    ASSERT_TRUE(OpenNest());
    EXPECT_TRUE(Shown(std::string(kNest) + "/Locked"));
    EXPECT_FALSE(Shown(std::string(kNest) + "/Open"));
    EXPECT_EQ(Text(std::string(kNest) + "/Locked/Desc"), "Clear level 7 to unlock the Dragon!");
}

TEST_F(DragonScreensTest, TheSelectionPopupChoosesOnlyOnOk) {
    Launch(20);
    // SelectDragon ignores a dragon that is not unlocked, so the list of open dragons is brought
    // up to the 20 cleared levels before Dovurid is chosen.
    DragonSystemHelper::UpdateDragonInfo();
    DragonSystemHelper::SelectDragon(*DragonSystemHelper::GetDragonInfo(DragonType::Dovurid));
    ui::PopupManager::Instance().Show(game::DragonSelectionPopup::kName);
    ASSERT_TRUE(WaitForPopup(game::DragonSelectionPopup::kName));
    const std::string list = "PopupParent/DragonSelectionPopup/Root/List";
    auto* table = Driver().Find(list)->GetComponent<ui::TableView>();
    // Three dragons and the NONE row. A wrong count stops the test here, since the next line reads
    // element 0.
    ASSERT_EQ(table->ItemSizes().size(), 4u);
    EXPECT_EQ(table->ItemSizes()[0], glm::vec2(160, 160)) << "the popup's cells are the small ones";
    const std::string cell = list + "/Content/Dragon_";
    EXPECT_TRUE(Shown(cell + "0_Dovurid/Frame"));

    // A choice not confirmed changes nothing.
    ASSERT_TRUE(Tap(cell + "1_Zavuvudi"));
    Driver().Seconds(0.2);
    // The frame follows the pending choice inside the popup while SelectedDragon still gives
    // Dovurid. Close drops the pending choice, and OK hands it over.
    EXPECT_TRUE(Shown(cell + "1_Zavuvudi/Frame"));
    EXPECT_FALSE(Shown(cell + "0_Dovurid/Frame"));
    EXPECT_EQ(DragonSystemHelper::SelectedDragon().Type, DragonType::Dovurid);
    ASSERT_TRUE(TapPopup("DragonSelectionPopup/Root/Close"));
    Settle();
    EXPECT_EQ(TopPopup(), "");
    EXPECT_EQ(DragonSystemHelper::SelectedDragon().Type, DragonType::Dovurid);

    // The nil row and OK: no dragon.
    ui::PopupManager::Instance().Show(game::DragonSelectionPopup::kName);
    ASSERT_TRUE(WaitForPopup(game::DragonSelectionPopup::kName));
    ASSERT_TRUE(Tap(cell + "3_NONE"));
    EXPECT_EQ(DragonSystemHelper::SelectedDragon().Type, DragonType::Dovurid) << "the nil row only answers";
    // The nil row leaves the popup usable: a dragon tapped after it becomes the pending choice,
    // and that is what OK stores.
    ASSERT_TRUE(Tap(cell + "1_Zavuvudi"));
    ASSERT_TRUE(TapPopup("DragonSelectionPopup/Root/Ok"));
    Settle();
    EXPECT_EQ(DragonSystemHelper::SelectedDragon().Type, DragonType::Zavuvudi);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(DragonScreensTest, ANewDragonHatchesOnceAndTheScreenIsFreeAfterwards) {
    Launch(5);  // below the second dragon, so that the entry popups leave its hatching to the test
    game::PlayerInfo::SetHighestClearedLevelIndex(20);
    // The update opens Dovurid, due at 7 levels, and Zavuvudi, due at 20. IsDue asks about the
    // last one opened, here Zavuvudi, so marking Dovurid as seen does not change its answer.
    DragonSystemHelper::UpdateDragonInfo();
    EXPECT_TRUE(game::DragonUnlockPopup::IsDue());
    game::DragonUnlockPopup::SetDragonUnlockPopupShow(DragonType::Dovurid, true);
    EXPECT_TRUE(game::DragonUnlockPopup::IsDue()) << "another dragon's key leaves the last one's alone";

    ui::PopupManager::Instance().Show(game::DragonUnlockPopup::kName);
    ASSERT_TRUE(WaitForPopup(game::DragonUnlockPopup::kName));
    EXPECT_FALSE(game::DragonUnlockPopup::IsDue()) << "seen as it opens";
    Driver().Seconds(1);
    EXPECT_TRUE(foundation::ScreenMultiLock::IsLock());
    EXPECT_EQ(Text("PopupParent/DragonUnlockPopup/Root/Name/Title"), "<color=#FF517A>Zavuvudi</color>");
    Driver().Back();  // the hatching cannot be sent away
    EXPECT_EQ(TopPopup(), game::DragonUnlockPopup::kName);
    // No tap closes the popup: it leaves by itself when the hatching is done, and must have given
    // the screen lock back by then.
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); }, 6));
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
    ASSERT_TRUE(WaitForPage());

    // Stored 0 still counts as seen; only deleting the key makes it due again.
    game::DragonUnlockPopup::SetHasSeenLastDragonPopup(false);
    EXPECT_FALSE(game::DragonUnlockPopup::IsDue());
    game::DragonUnlockPopup::DeleteDragonUnlockPopupShown(DragonType::Zavuvudi);
    EXPECT_TRUE(game::DragonUnlockPopup::IsDue());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// The popup goes before its hatching ends, so the release of the lock cannot depend on the
// animation reaching its end: destroying the node has to bring it about.
TEST_F(DragonScreensTest, APopupDestroyedWhileHatchingStillFreesTheScreen) {
    Launch(5);  // below the second dragon, so that the entry popups leave its hatching to the test
    game::PlayerInfo::SetHighestClearedLevelIndex(20);
    DragonSystemHelper::UpdateDragonInfo();
    ui::PopupManager::Instance().Show(game::DragonUnlockPopup::kName);
    ASSERT_TRUE(WaitForPopup(game::DragonUnlockPopup::kName));
    Driver().Seconds(1.5);
    // Without this check the last one would also pass if the lock had never been taken or the
    // hatching were already over.
    ASSERT_TRUE(foundation::ScreenMultiLock::IsLock());
    Driver().Find("PopupParent/DragonUnlockPopup")->Destroy();
    Driver().Seconds(0.5);
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
}

TEST_F(DragonScreensTest, TheDragonChosenInTheNestStartsTheNextLevelWithItsRocket) {
    // Counts the tiles that hold a line piece, the form the dragon's rocket takes on the board.
    // dynamic_cast gives null for a null piece as for one of another kind, so both are passed
    // over. The page and its controller must exist, so this is called only after playNextLevel has
    // succeeded.
    const auto linePieces = [] {
        int count = 0;
        for (const auto& tile : game::PlayPage::Instance()->GetGameController()->Tiles())
            if (dynamic_cast<const kestrova::LinePiece*>(tile->Piece())) ++count;
        return count;
    };
    const auto playNextLevel = [this]() -> bool {
        if (!Tap(main_page_test::kPlayButton) || !WaitForPopup(game::ReadyPopup::kName)) return false;
        // A ready popup that brings a booster's note first.
        if (Shown("PopupParent/ReadyPopup/Tutorial") && !TapPopup("ReadyPopup/Tutorial/Card/Ok"))
            return false;
        if (!TapPopup("ReadyPopup/Root/Play")) return false;
        // The pointers are tested first because the page and its controller may not exist in the
        // first frames. The lock and the popup stack are then asked too, so that the board is
        // counted with nothing left over it.
        return FramesUntil([] {
            auto* page = game::PlayPage::Instance();
            return page && page->GetGameController() && page->GetGameController()->CanPlay() &&
                   !foundation::ScreenMultiLock::IsLock() &&
                   ui::PopupManager::Instance().GetPopupStackCount() == 0;
        });
    };
    Launch(20);
    ASSERT_TRUE(playNextLevel());
    // The level may have line pieces of its own, so the count without a dragon is the base: from 2
    // the later start must reach 3. The level is left uncleared, which keeps the player's progress
    // the same for both starts.
    const int plain = linePieces();
    ui::PageUtility::Change(game::MainPage::kName);
    ASSERT_TRUE(WaitForPage()) << Why();

    ASSERT_TRUE(OpenNest());
    ASSERT_TRUE(Tap(Cell(1, "Zavuvudi")));
    ASSERT_EQ(DragonSystemHelper::SelectedDragon().Type, DragonType::Zavuvudi);
    ASSERT_TRUE(Tap(kHomeButton));
    Driver().Seconds(0.8);
    ASSERT_TRUE(playNextLevel());
    ASSERT_TRUE(FramesUntil([&] { return linePieces() == plain + 1; }, 5)) << linePieces() << " line pieces";
}

}  // namespace

namespace {

TEST_F(DragonScreensTest, EveryDragonPrefabLoads) {
    Launch(0, 5, false);
    auto& library = App().Service<host::prefab::PrefabLibrary>();
    int checked = 0;
    for (const auto& name : library.List()) {
        if (!name.starts_with("dragon/")) continue;
        std::vector<host::prefab::PrefabError> errors;
        // Instantiate reports its errors apart from the node it returns, so both are checked. The
        // node is given no parent and is destroyed before the next prefab is made.
        host::Ref<host::Node> node = library.Instantiate(name, nullptr, &errors);
        EXPECT_TRUE(node && errors.empty())
            << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        if (node) node->DestroyImmediate();
        ++checked;
    }
    // Without a lower bound the test would pass with nothing checked if no listed name began with
    // "dragon/".
    EXPECT_GE(checked, 8);
}

}  // namespace

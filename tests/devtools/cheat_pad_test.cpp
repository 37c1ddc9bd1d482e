// The cheat panel's own rules in the running game: it exists only once cheats are enabled, and
// once; tabs come and go by key; the first opening selects the oldest tab; the held gestures open
// it once per hold; the Cheat tab shows each registered object's buttons in order, never twice;
// and its elements keep their values under their keys.
#include "devtools/cheats/cheat_pad.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "devtools/cheats/cheat_views.h"
#include "devtools/support/dev_game.h"
#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "host/controls/selectable.h"
#include "host/core/preferences.h"
#include "host/text/label.h"
#include "support/log_capture.h"

namespace {

using devtools::CheatPadObject;

class CheatPadTest : public devtools_test::DevGame {
  protected:
    CheatPadObject* Pad() {
        auto* scenes = host::SceneManager::Current();
        return scenes ? scenes->FindComponent<CheatPadObject>() : nullptr;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (const auto& info : Pad()->cheatViewInfos)
            titles.push_back(info.tab ? info.tab->titleText->GetText() : "?");
        return titles;
    }
    // Holds `fingers` fingers (or the right mouse button for 0) for `seconds`.
    void Hold(int fingers, double seconds) {
        for (int finger = 0; finger < fingers; ++finger)
            driver->Finger(finger, true, {10.0f + 6.0f * static_cast<float>(finger), 10});
        if (fingers == 0) driver->MouseButton(3, true, {10, 10});
        driver->Seconds(seconds);
    }
    void Release(int fingers) {
        for (int finger = 0; finger < fingers; ++finger)
            driver->Finger(finger, false, {10.0f + 6.0f * static_cast<float>(finger), 10});
        if (fingers == 0) driver->MouseButton(3, false, {10, 10});
        driver->Frame();
    }
    static bool Open() { return ui::CheatPadManager::Instance().IsActive(); }
    // Where each tab sits in the row, by title, as the grid lays them out.
    std::map<std::string, glm::vec2> TabPlaces() {
        std::map<std::string, glm::vec2> places;
        for (const auto& info : Pad()->cheatViewInfos) {
            auto& node = info.tab->GetNode();
            places[info.tab->titleText->GetText()] = node.EnsureRect().anchoredPosition;
        }
        return places;
    }
};

// An object with two cheats, as a screen declares them.
struct Screen {
    std::vector<std::string>* calls = nullptr;
    void First() { calls->push_back("first"); }
    void Second() { calls->push_back("second"); }
    static const std::vector<ui::DeveloperCommand<Screen>>& DeveloperCommands() {
        static const std::vector<ui::DeveloperCommand<Screen>> commands{
            {"First", {}, &Screen::First},
            {"", {ui::KeyCode::K, {}, "key only"}, &Screen::Second},
            {"Second", {}, &Screen::Second}};
        return commands;
    }
};
struct Quiet {
    static const std::vector<ui::DeveloperCommand<Quiet>>& DeveloperCommands() {
        static const std::vector<ui::DeveloperCommand<Quiet>> none;
        return none;
    }
};

TEST_F(CheatPadTest, WithoutCheatsThereIsNoPanelAndItsCallsOnlyWarn) {
    Launch(false);
    driver->Frames(5);
    EXPECT_EQ(Pad(), nullptr);
    test::LogCapture log;
    ui::CheatPadManager::Instance().AddCheatPadView(ui::kMainPageCheatPadViewCreator, "MainPage");
    ui::CheatPadManager::Instance().AddCheatPadView(ui::kTimeUtilityCreator, "MainPage");
    int warnings = 0;
    for (const auto& line : log.Lines())
        warnings += line.message.find("CheatPadObject is null") != std::string::npos;
    EXPECT_EQ(warnings, 2);
    // A level with the cheat bit later in the run makes it, once.
    auto& profile = foundation::Profile::Instance();
    profile.SetUserLv(profile.UserLv() | foundation::Profile::kEnableCheat);
    profile.SetUserLv(profile.UserLv() | foundation::Profile::kEnableCheat);
    driver->Frame();
    ASSERT_NE(Pad(), nullptr);
    int pads = 0;
    for (auto* root : host::SceneManager::Current()->PersistentScene().Roots())
        pads += root->GetComponent<CheatPadObject>() != nullptr;
    EXPECT_EQ(pads, 1);
    EXPECT_EQ(ui::CheatPadManager::Instance().HasCheatPad(), true);
}

TEST_F(CheatPadTest, TabsGoByKeyAndTheOldestIsSelectedOnTheFirstOpening) {
    Launch(true);
    driver->Frames(5);
    ASSERT_NE(Pad(), nullptr);
    auto& pad = ui::CheatPadManager::Instance();
    pad.AddCheatPadView(ui::kTimeUtilityCreator, "MainPage");
    pad.AddCheatPadView(ui::kMainPageCheatPadViewCreator, "MainPage");
    pad.AddCheatPadView(ui::CheatPadViewCreator{"Renovation", "CheatView"}, "RenovationPage");
    pad.OpenCheatPad();
    driver->Frame();
    EXPECT_TRUE(Open());
    // The pages' tabs, then the default ones (the cheat buttons first).
    const auto titles = Titles();
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(std::vector(titles.begin(), titles.begin() + 4),
              (std::vector<std::string>{"Time Utility", "MainPage", "Renovation", "Cheat"}));
    ASSERT_NE(Pad()->SelectedTab(), nullptr);
    EXPECT_EQ(Pad()->SelectedTab()->tab->titleText->GetText(), "Time Utility");
    // Opening an open panel or closing a closed one changes nothing.
    pad.OpenCheatPad();
    EXPECT_EQ(Titles(), titles);
    pad.RemoveCheatPadView(std::string("MainPage"));
    driver->Frame();
    auto left = titles;
    left.erase(left.begin(), left.begin() + 2);
    EXPECT_EQ(Titles(), left);
    // The shown tab went with its page: the oldest left is shown instead of none.
    ASSERT_NE(Pad()->SelectedTab(), nullptr);
    EXPECT_EQ(Pad()->SelectedTab()->tab->titleText->GetText(), "Renovation");
    pad.CloseCheatPad();
    pad.CloseCheatPad();
    EXPECT_FALSE(Open());
}

TEST_F(CheatPadTest, APageThatLeavesAndComesBackFindsEveryTabWhereItWas) {
    Launch(true);
    driver->Frames(5);
    ASSERT_NE(Pad(), nullptr);
    auto& pad = ui::CheatPadManager::Instance();
    const auto enter = [&pad] {
        pad.AddCheatPadView(ui::kTimeUtilityCreator, "MainPage");
        pad.AddCheatPadView(ui::kMainPageCheatPadViewCreator, "MainPage");
    };
    enter();
    pad.OpenCheatPad();
    driver->Frames(2);
    const auto titles = Titles();
    const auto places = TabPlaces();
    ASSERT_GE(titles.size(), 3u);
    pad.CloseCheatPad();
    // Off to a level and back, twice, with another page's tab coming and going between.
    for (int round = 0; round < 2; ++round) {
        pad.RemoveCheatPadView(std::string("MainPage"));
        pad.AddCheatPadView(ui::CheatPadViewCreator{"Level", "CheatView"}, "PlayPage");
        driver->Frame();
        pad.RemoveCheatPadView(std::string("PlayPage"));
        enter();
        pad.OpenCheatPad();
        driver->Frames(2);
        EXPECT_EQ(Titles(), titles) << "round " << round;
        EXPECT_EQ(TabPlaces(), places) << "round " << round;
        pad.CloseCheatPad();
    }
}

TEST_F(CheatPadTest, HeldGesturesOpenThePanelOncePerHold) {
    Launch(true);
    ASSERT_TRUE(WaitForLevel());
    struct Case {
        int fingers;  // 0: the right mouse button
        double seconds;
        bool opens;
    };
    const Case cases[] = {
        {2, 1.0, false}, {3, 0.45, false}, {3, 0.6, true}, {0, 0.45, false}, {0, 0.6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fingers) + " for " + std::to_string(c.seconds));
        Hold(c.fingers, c.seconds);
        EXPECT_EQ(Open(), c.opens);
        if (c.opens) {
            // Closed while still held, it does not open again until the hold starts anew.
            ui::CheatPadManager::Instance().CloseCheatPad();
            driver->Seconds(1);
            EXPECT_FALSE(Open());
        }
        Release(c.fingers);
    }
}

TEST_F(CheatPadTest, TheCheatTabShowsEachObjectsButtonsInOrderAndEachClickOnce) {
    Launch(true);
    driver->Frames(5);
    std::vector<std::string> calls;
    Screen screen{&calls};
    Quiet quiet;
    auto& cheats = ui::CheatManager::Instance();
    // Only this test's objects: the game's own cheat buttons step aside.
    for (const auto& info : cheats.GetCheatInfos())
        cheats.RemoveCheatButtons(info.caller);
    cheats.AddCheatButtons(quiet);
    cheats.AddCheatButtons(screen);
    cheats.AddCheatButtons(screen);
    const auto labels = [&cheats] {
        std::vector<std::string> names;
        for (const auto& info : cheats.GetCheatInfos())
            names.push_back(info.buttonName);
        return names;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_TRUE(cheats.IsRegistered(&quiet));

    auto& pad = ui::CheatPadManager::Instance();
    pad.OpenCheatPad();
    driver->Frame();
    // Shown three times, then one click: one call.
    for (int i = 0; i < 2; ++i) {
        pad.CloseCheatPad();
        driver->Frame();
        pad.OpenCheatPad();
        driver->Frame();
    }
    auto* grid = driver->Find("CheatPadObject/Canvas/Card/Views/CheatView/Viewport/Buttons");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Children().size(), 2u);
    ASSERT_TRUE(driver->TapAt(driver->ScreenPoint(*grid->Children()[1])));
    EXPECT_EQ(calls, std::vector<std::string>{"second"});

    // Removed while shown, its buttons stay until the tab shows again.
    cheats.RemoveCheatButtons(&screen);
    EXPECT_EQ(grid->Children().size(), 2u);
    pad.CloseCheatPad();
    driver->Frame();
    pad.OpenCheatPad();
    driver->Frames(2);
    EXPECT_TRUE(grid->Children().empty());
}

TEST_F(CheatPadTest, ElementsKeepTheirValuesUnderTheirKeysOnly) {
    Launch(true);
    driver->Frames(5);
    auto& canvas = driver->Stage();
    auto& node = *host::Node::Create("Field", &canvas);
    auto& field = node.AddComponent<host::controls::TextField>();
    auto& element = node.AddComponent<devtools::CheatPadInputField>();
    element.inputField = &field;
    auto& prefs = foundation::StoredPreferences();

    field.SetText("15");
    element.Save();  // no key: nothing stored
    element.key = "DevTest_Field";
    EXPECT_FALSE(prefs.HasKey("DevTest_Field"));
    element.Save();
    EXPECT_EQ(prefs.GetString("DevTest_Field"), "15");
    field.SetText("");
    element.Load();
    EXPECT_EQ(field.Text(), "15");

    auto& box = host::Node::Create("Toggle", &canvas)->AddComponent<host::controls::Toggle>();
    auto& toggle = box.GetNode().AddComponent<devtools::CheatPadToggle>();
    toggle.toggle = &box;
    toggle.key = "DevTest_Toggle";
    box.SetIsOn(true);
    toggle.Save();
    EXPECT_EQ(prefs.GetInt("DevTest_Toggle"), 1);
    box.SetIsOn(false);
    toggle.Load();
    EXPECT_TRUE(box.IsOn());
}

}  // namespace

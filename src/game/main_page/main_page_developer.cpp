// The main page's developer commands: its own (time speed, the store update's popup), then the
// features' cheats from the developer seam. The page registers them as cheat buttons and hot keys,
// with its tabs of the cheat panel, in developer mode (main_page.cpp).
#include "foundation/config/game_constants.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/progress/player_info.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_widgets.h"
#include "game/main_page/main_play_button.h"
#include "game/main_page/page_tutorial.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"

namespace game {

using ui::KeyCode;

namespace {

host::Scheduler& Clock() {
    return host::App::Get().GetScheduler();
}

void ShowIfAvailable(const std::string& popup) {
    if (PopupAvailable(popup)) ui::PopupManager::Instance().Show(popup);
}

}  // namespace

const std::vector<ui::DeveloperCommand<MainPage>>& MainPage::DeveloperCommands() {
    static const std::vector<ui::DeveloperCommand<MainPage>> commands{
        {"Set Faster", {KeyCode::RightBracket, {}, "빠르게"}, &MainPage::SetFaster},
        {"Set Slower", {KeyCode::LeftBracket, {}, "느리게"}, &MainPage::SetSlower},
        {"Show Store Update", {}, &MainPage::ShowStoreUpdate},
    };
    return commands;
}

void MainPage::AddCheats() {
    // The page's own rows, then the features', each a button, a shortcut or both.
    ui::HotKeyHelper& keys = ui::HotKeyHelper::Instance();
    keys.AddKeyBindings(*this);
    std::vector<ui::CheatInfo> buttons;
    for (const auto& command : DeveloperCommands())
        if (!command.buttonName.empty())
            buttons.push_back({this, command.buttonName, ui::detail::BindCommand(*this, command.method)});
    const host::Handle<MainPage> self(this);
    for (const Cheat& cheat : DeveloperSeam::Get().cheats.Entries()) {
        std::function<void()> run = [self, run = cheat.run] {
            if (MainPage* page = self.Get(); page && run) run(*page);
        };
        if (cheat.hotKey.keyCode != KeyCode::Unknown)
            keys.AddKeyBinding(this,
                               {cheat.hotKey.keyCode, cheat.hotKey.subKeyCodes, cheat.hotKey.comment, run});
        if (!cheat.button.empty()) buttons.push_back({this, cheat.button, std::move(run)});
    }
    ui::CheatManager::Instance().AddCheatButtons(this, std::move(buttons));
}

void MainPage::SetFaster() {
    Clock().SetTimeScale(Clock().Time().timeScale < 1 ? 1 : 10);
}

void MainPage::SetSlower() {
    Clock().SetTimeScale(Clock().Time().timeScale > 1 ? 1 : 0.1);
}

void MainPage::ShowStoreUpdate() {
    ShowIfAvailable("StoreUpdatePopup");
}

host::Task<> MainPage::ReplayPageTutorial() {
    DragonSystemHelper::DeselectDragon();
    MainPageTutorialHelper::SetClearTutorial(false);
    // The panel sorts above the tutorial's overlay, which would play unseen behind it.
    ui::CheatPadManager::Instance().CloseCheatPad();
    co_await MainPageTutorialHelper::ShowTutorial();
    MainPageTutorialHelper::SetClearTutorial(false);
}

void MainPage::RedrawAfterCheat() {
    // The panel would hide the page's new entry, and its buttons would still call the page left.
    ui::CheatPadManager::Instance().CloseCheatPad();
    StartRoutine(RedrawScene());
}

host::Task<> MainPage::RedrawScene() {
    SetPageEnterCount(PageEnterCount() - 1);
    ui::PageUtility::Change(EmptyPage::kName, std::string(kName));
    co_await host::Delay(kRedrawSeconds);
}

void MainPage::RedrawSideBars() {
    for (const auto& handler : PageBannerHandlers())
        if (handler) handler->Redraw();
    RedrawTabBadges();
}

void MainPage::RedrawPlayButton() {
    if (auto* play = GetNode().GetComponentInChildren<MainPlayButtonHolder>())
        play->Init(PlayerInfo::HighestClearedLevelIndex());
}

}  // namespace game

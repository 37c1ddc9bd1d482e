/*
 * Backs three developer tabs whose views switch with the tab: showing one builds or connects its
 * controls, and hiding it takes them down. The cheat tab turns registered cheats into buttons,
 * while the main page tab changes lives, coins, progress, the data set and the log level through
 * static methods that need no view. Its dropdowns are filled and connected in Start, apart from
 * the buttons and the toggle, which follow OnEnable and OnDisable. The clock tab shifts the shared
 * client clock and then tells a listener list kept by the app. RegisterCheatViews ties the prefab
 * names to these members.
 */
#include "devtools/cheats/cheat_views.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "devtools/cheats/cheat_pad.h"
#include "foundation/config/game_constants.h"
#include "foundation/data/data_sets.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_play_button.h"
#include "game/play/page/level_data_loader.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/window.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "platform/accounts/orlim_helper.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"
#include "ui/popup/base_popup.h"
#include "ui/toast/toast.h"

namespace devtools {

using foundation::Debugger;

namespace {

const std::string kCoin(foundation::catalog::kCoinItemId);

// Accepts the text only when the parser consumes all of it. "25" and "-5" pass, while "12a" stops
// early, "+5" and " 5" do not start a number, and a value too large for int reports an error. Each
// of those gives nullopt, so callers can tell bad input from a real 0.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || text.empty()) return std::nullopt;
    return value;
}

void Toast(std::string_view message) {
    // Without a message system the text is dropped, so callers need no check of their own.
    if (auto* toast = ui::ToastMessageSystem::Instance()) toast->ShowMessage(message, 0);
}

}  // namespace

// ---- CheatView

void CheatView::OnEnable() {
    host::Node* parent = cheatParent.Get();
    if (!parent) return;
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    // The cheat list is read anew on every show, so cheats registered since the last one get a
    // button. Each button is kept by handle, because OnDisable destroys exactly what is in
    // `buttons`.
    for (const auto& info : ui::CheatManager::Instance().GetCheatInfos()) {
        auto node = library.Instantiate(kButtonPrefab, parent);
        auto* button = node ? node->GetComponent<CheatPadButton>() : nullptr;
        if (!button) continue;
        button->Initialize(info);
        buttons.emplace_back(button);
    }
}

void CheatView::OnDisable() {
    for (const auto& button : buttons) {
        // A button can be gone before the tab hides; its handle then gives null and is passed
        // over. The list is cleared afterwards so the next show starts from an empty one.
        if (auto* shown = button.Get()) shown->GetNode().Destroy();
    }
    buttons.clear();
}

// ---- MainPageCheatView

bool MainPageCheatView::UseSkipPopupTutorial() {
    return foundation::StoredPreferences().GetInt(kUseSkipPopupTutorialKey, 0) != 0;
}

void MainPageCheatView::SetUseSkipPopupTutorial(bool on) {
    foundation::StoredPreferences().SetInt(kUseSkipPopupTutorialKey, on ? 1 : 0);
}

std::vector<std::string> MainPageCheatView::DataSetOptions() {
    std::vector<std::string> options;
    for (const auto& set : foundation::DataSetManager::Instance().Sets())
        options.push_back(set.postfix);
    // "Default" must stay last: ChooseDataSet and Start both find it by position, not by its text.
    // It also keeps the list from ever being empty.
    options.emplace_back("Default");
    return options;
}

std::string MainPageCheatView::ChooseDataSet(int index) {
    auto& sets = foundation::DataSetManager::Instance();
    const auto options = DataSetOptions();
    // The comparison leaves out the last entry. With three data sets there are four options: 0 to
    // 2 pick a set by hand and 3 is "Default". An index outside the list changes no choice, but
    // the booster data is still refreshed and the current postfix returned.
    if (index >= 0 && index + 1 < static_cast<int>(options.size())) {
        sets.SetManualPostfix(options[static_cast<std::size_t>(index)]);
    } else if (index + 1 == static_cast<int>(options.size())) {
        // "Default": the hand-picked set goes and the player's share decides again.
        sets.SetManualPostfix("");
        sets.CalculateDataSet();
    }
    // Runs after the set has been chosen, so the refresh works from the new choice.
    game::BoosterData::RefreshBoosterData();
    return sets.GetPostfix();
}

const std::vector<std::string>& MainPageCheatView::LogLevelOptions() {
    // The position in this list is cast straight to host::LogLevel in ChooseLogLevel and back
    // again in Start. Reordering or inserting a name would therefore shift which level a choice
    // sets.
    static const std::vector<std::string> levels{"Verbose", "Debug",  "Info",  "Warning",
                                                 "Error",   "Assert", "Silent"};
    return levels;
}

bool MainPageCheatView::ChooseLogLevel(int index) {
    // The range check has to come before the cast, since a cast to the enum does not check the
    // number.
    if (index < 0 || index >= static_cast<int>(LogLevelOptions().size())) {
        Debugger::Error("Error : Out Of Range Of Log Level");
        return false;
    }
    Debugger::SetCurrentLogLevel(static_cast<host::LogLevel>(index));
    return true;
}

void MainPageCheatView::ShowDataSet() {
    if (auto* label = dataSetDisplay.Get())
        label->SetText(foundation::DataSetManager::Instance().GetPostfix());
}

void MainPageCheatView::Start() {
    if (auto* dropdown = dataSetDropdown.Get()) {
        dropdown->options = DataSetOptions();
        const auto current = foundation::DataSetManager::Instance().GetPostfix();
        const auto found = std::find(dropdown->options.begin(), dropdown->options.end(), current);
        // A postfix that is not in the list selects the last entry, "Default". The value is set
        // before the handler is connected, so filling the dropdown does not run ChooseDataSet.
        dropdown->SetValue(found == dropdown->options.end()
                               ? static_cast<int>(dropdown->options.size()) - 1
                               : static_cast<int>(found - dropdown->options.begin()),
                           false);
        // Held in `choices_`, which OnDisable leaves alone: Start makes these connections, and
        // OnEnable would not restore them.
        choices_ += dropdown->onValueChanged.Connect([this](int index) {
            ChooseDataSet(index);
            ShowDataSet();
        });
    }
    ShowDataSet();
    if (auto* dropdown = logDropdown.Get()) {
        dropdown->options = LogLevelOptions();
        dropdown->SetValue(static_cast<int>(Debugger::CurrentLogLevel()), false);
        choices_ += dropdown->onValueChanged.Connect([](int index) { ChooseLogLevel(index); });
    }
}

void MainPageCheatView::OnClickPlusHeart() {
    auto& hearts = game::HeartManager::Instance();
    // Full lives: the life waits in the inbox.
    if (hearts.IsFull())
        game::InboxSystem::AddHeartMail(1, "cheat");
    else
        hearts.AddHeart(1, "cheat");
}

void MainPageCheatView::OnClickMinusHeart() {
    auto& hearts = game::HeartManager::Instance();
    // Mail counts as well as hearts in hand, so a press still goes through at zero hearts while
    // the inbox holds something. With both at zero nothing is used.
    if (hearts.GetCurrentHeartCount() > 0 || game::InboxSystem::MailCount() > 0) hearts.UseHeart(1, "cheat");
}

void MainPageCheatView::OnClickPlusCoin() {
    game::Wallet::Gain(kCoin, kCoinStep, "cheat");
    game::Wallet::Save();
}

void MainPageCheatView::OnClickMinusCoin() {
    // Takes no more than the wallet holds: with 3500 coins and a step of 10000, 3500 are taken and
    // the count ends at zero. An empty wallet skips the use altogether.
    const int taken = std::min(kCoinStep, game::Wallet::GetItemCount(kCoin));
    if (taken > 0) game::Wallet::Use(kCoin, taken, "cheat");
    game::Wallet::Save();
}

void MainPageCheatView::OnClickPlusInfiniteHeart() {
    game::HeartManager::Instance().AddInfiniteHeartTime(kInfiniteHeartMinutes);
}

void MainPageCheatView::OnClickMinusInfiniteHeart() {
    auto& hearts = game::HeartManager::Instance();
    // Time is only taken off while unlimited lives are running; otherwise the press does nothing.
    if (hearts.IsInfiniteHeart()) hearts.AddInfiniteHeartTime(-kInfiniteHeartMinutes);
}

bool MainPageCheatView::JumpToLevel(const std::string& text) {
    // Checked before the text is parsed, so on another page the call returns false without logging
    // or touching progress.
    if (!dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage())) return false;
    auto level = WholeNumber(text);
    if (!level) {
        Debugger::Error("잘못된 레벨인덱스(정수) 입력입니다. 최근 레벨을 부릅니다");
        return false;
    }
    const int maxLevel = game::LevelDataLoader::MaxLevel();
    // Too high a level is lowered to the last one rather than refused. With 100 levels, "250"
    // becomes 100, 99 is stored as cleared, and the result is true.
    if (*level > maxLevel) {
        Debugger::Error(fmt::format("레벨범위를 넘어셨습니다. 레벨 {}을 로드합니다", maxLevel));
        level = maxLevel;
    }
    // Level 1 is the lowest that can be played next.
    const int cleared = std::max(*level - 1, 0);
    game::PlayerInfo::SetHighestClearedLevelIndex(cleared);
    // The progress is already stored here. The play button is initialised again with the same
    // number so that it matches; without a scene or a button the jump still counts.
    if (auto* scenes = host::SceneManager::Current()) {
        if (auto* play = scenes->FindComponent<game::MainPlayButtonHolder>()) play->Init(cleared);
    }
    return true;
}

void MainPageCheatView::OnClickSelectLevel() {
    if (auto* field = levelInputField.Get()) JumpToLevel(field->Text());
}

void MainPageCheatView::OnCopyOrlimIdToClipboard() {
    host::render::SetClipboardText(platform::orlim::OrlimHelper::Instance().UserId().value_or(""));
    Toast("copy success");
}

void MainPageCheatView::OnEnable() {
    if (auto* label = orlim_id.Get())
        label->SetText("user id: " + platform::orlim::OrlimHelper::Instance().UserId().value_or("") +
                       " (Tap to copy)");
    // Shows the next level to play, the inverse of the subtraction in JumpToLevel. With 24 cleared
    // the field reads 25, and submitting it unchanged stores 24 again.
    if (auto* field = levelInputField.Get())
        field->SetText(std::to_string(game::PlayerInfo::HighestClearedLevelIndex() + 1));
    if (auto* toggle = useSkipTutorial.Get()) {
        // The stored switch is put into the toggle before the handler is connected, so showing the
        // tab does not write the preference back.
        toggle->SetIsOn(UseSkipPopupTutorial(), false);
        bound_ += toggle->onValueChanged.Connect([](bool on) { SetUseSkipPopupTutorial(on); });
    }
    // Bound while shown only, so that one press acts once however often the tab was shown.
    const auto bind = [this](const host::Handle<host::controls::Button>& button,
                             std::function<void()> action) {
        // A button the prefab leaves unset is skipped, and the others still work.
        if (auto* shown = button.Get()) bound_ += shown->onClick.Connect(std::move(action));
    };
    bind(plusHeart, &OnClickPlusHeart);
    bind(minusHeart, &OnClickMinusHeart);
    bind(plusCoin, &OnClickPlusCoin);
    bind(minusCoin, &OnClickMinusCoin);
    bind(plusInfiniteHeart, &OnClickPlusInfiniteHeart);
    bind(minusInfiniteHeart, &OnClickMinusInfiniteHeart);
    bind(selectLevel, [this] { OnClickSelectLevel(); });
    bind(copyOrlimId, [this] { OnCopyOrlimIdToClipboard(); });
}

void MainPageCheatView::OnDisable() {
    // Drops the toggle and button connections together; without this, each new show would add a
    // second set beside the old one.
    bound_.Clear();
}

// ---- TimeUtilityCheatView

std::vector<std::shared_ptr<ITimeCheatListener>>& TimeUtilityCheatView::Listeners() {
    // The list belongs to the app, not to a view, so listeners remain registered while the tab is
    // hidden and the static click methods can reach them.
    return host::App::Get().Service<std::vector<std::shared_ptr<ITimeCheatListener>>>();
}

void TimeUtilityCheatView::OnClickJumpTime(int minutes) {
    auto& clock = foundation::ClientTime::Instance();
    // Jumps add up: 10 minutes and then 60 give 600 and then 4200 seconds. A negative number typed
    // into the field moves the clock back by the same sum.
    clock.SetJumpSec(clock.JumpSec() + minutes * 60);
    // Walks a copy, so a listener may add or remove entries during the call without upsetting the
    // loop, and the copied pointers keep each one alive until its turn. The clock has already
    // moved, so listeners read the new time.
    for (const auto& listener : std::vector(Listeners()))
        listener->OnChangeTime();
}

void TimeUtilityCheatView::OnClickJumpTimeOnInput() {
    if (auto* field = jumpMinutesInput.Get()) {
        if (const auto minutes = WholeNumber(field->Text())) OnClickJumpTime(*minutes);
    }
}

void TimeUtilityCheatView::OnClickReset() {
    foundation::ClientTime::Instance().SetJumpSec(0);
    // Same order as in a jump: the offset is cleared first, then a copy of the list is told.
    for (const auto& listener : std::vector(Listeners()))
        listener->OnResetTime();
}

std::string TimeUtilityCheatView::DateLine() {
    const auto local = foundation::ClientTime::Instance().GetClientTime().ToLocalTime();
    return local.Format("yyyy-MM-dd ddd") + " " + local.Format("HH:mm:ss");
}

void TimeUtilityCheatView::OnEnable() {
    // The clock routine runs in the view's own task scope, which OnDisable closes so that a hidden
    // tab does not go on updating its label.
    tasks_.Start(Clock(host::Handle<TimeUtilityCheatView>(this)));
}

void TimeUtilityCheatView::OnDisable() {
    tasks_.Close();
}

host::Task<> TimeUtilityCheatView::Clock(host::Handle<TimeUtilityCheatView> view) {
    // The view owns this routine, so it holds the view by a weak link only.
    while (view) {
        // The text is set before the wait, so the label is filled at once rather than a second
        // later. A jump shows at the next pass.
        if (auto* label = view->dateText.Get()) label->SetText(DateLine());
        co_await host::Delay(1, host::TimeKind::Real);
    }
}

void RegisterCheatViews(host::prefab::Registry& registry) {
    // The quoted names are lookup keys separate from the C++ members, so renaming one side does
    // not rename the other.
    registry.Add<CheatView>("CheatView").Reference("cheatParent", &CheatView::cheatParent);
    registry.Add<MainPageCheatView>("MainPageCheatView")
        .Reference("orlim_id", &MainPageCheatView::orlim_id)
        .Reference("useSkipTutorial", &MainPageCheatView::useSkipTutorial)
        .Reference("plusHeart", &MainPageCheatView::plusHeart)
        .Reference("minusHeart", &MainPageCheatView::minusHeart)
        .Reference("plusCoin", &MainPageCheatView::plusCoin)
        .Reference("minusCoin", &MainPageCheatView::minusCoin)
        .Reference("plusInfiniteHeart", &MainPageCheatView::plusInfiniteHeart)
        .Reference("minusInfiniteHeart", &MainPageCheatView::minusInfiniteHeart)
        .Reference("selectLevel", &MainPageCheatView::selectLevel)
        .Reference("copyOrlimId", &MainPageCheatView::copyOrlimId)
        .Reference("levelInputField", &MainPageCheatView::levelInputField)
        .Reference("dataSetDropdown", &MainPageCheatView::dataSetDropdown)
        .Reference("dataSetDisplay", &MainPageCheatView::dataSetDisplay)
        .Reference("logDropdown", &MainPageCheatView::logDropdown);
    // These buttons are wired by action name instead of in OnEnable. The fixed jumps are in
    // minutes, so 1440 is 24 * 60, one day.
    registry.Add<TimeUtilityCheatView>("TimeUtilityCheatView")
        .Reference("dateText", &TimeUtilityCheatView::dateText)
        .Reference("jumpMinutesInput", &TimeUtilityCheatView::jumpMinutesInput)
        .Action("OnClickJump10", [](TimeUtilityCheatView&) { TimeUtilityCheatView::OnClickJumpTime(10); })
        .Action("OnClickJump60", [](TimeUtilityCheatView&) { TimeUtilityCheatView::OnClickJumpTime(60); })
        .Action("OnClickJump1440", [](TimeUtilityCheatView&) { TimeUtilityCheatView::OnClickJumpTime(1440); })
        .Action("OnClickJumpTimeOnInput", [](TimeUtilityCheatView& view) { view.OnClickJumpTimeOnInput(); })
        .Action("OnClickReset", [](TimeUtilityCheatView&) { TimeUtilityCheatView::OnClickReset(); });
}

}  // namespace devtools

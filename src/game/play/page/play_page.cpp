#include "game/play/page/play_page.h"

#include <stdexcept>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/steps/booster_steps.h"
#include "foundation/config/game_constants.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/utility/random.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/booster/double_score.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/store/store_system.h"
#include "game/logs/log_helper.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/current_game_data.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/touch_handler.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/ready_ribbon_popup.h"
#include "game/play/settings/setting_play_scene.h"
#include "game/play/tutorial/tutorial_data.h"
#include "game/play/tutorial/tutorial_popup.h"
#include "game/seams/level_end.h"
#include "game/seams/level_start.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova_view/util/view_tasks.h"
#include "platform/promotion/guidelines.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/theme/theme.h"

namespace game {

using custom::view::GameEndReason;
using custom::view::GameEndResult;
using kestrova::GameStateIndex;

namespace {

constexpr std::string_view kCategory = "PlayPage";

constexpr glm::vec2 kTopBarHidden{0, 260};
constexpr glm::vec2 kBottomBarHidden{0, -190};
constexpr double kBarDelay = 0.3;
constexpr double kBarSeconds = 0.2;
constexpr double kBoardDelay = 0.4;
constexpr double kBoardSeconds = 0.4;

struct CurrentPlayPage {
    host::Handle<PlayPage> page;
};

// The board's slide distance: the game canvas's width in board units.
float SlideDistance(const host::Node* gameCanvas) {
    if (gameCanvas)
        if (const auto* canvas = gameCanvas->GetComponent<host::render::Canvas>())
            return canvas->ScreenSize().x;
    return host::render::kReferenceWidth;
}

}  // namespace

PlayPageHooks& PlayPageHooks::Get() {
    return host::App::Get().Service<PlayPageHooks>();
}

namespace {
struct LevelPurchases {
    bool bought = false;
};
}  // namespace

bool PlayPage::BoughtDuringLevel() {
    return host::App::Get().Service<LevelPurchases>().bought;
}

void PlayPage::SetBoughtDuringLevel(bool bought) {
    host::App::Get().Service<LevelPurchases>().bought = bought;
}

PlayPage::PlayPage() = default;

PlayPage::~PlayPage() = default;

PlayPage* PlayPage::Instance() {
    if (!host::App::Exists()) return nullptr;
    auto* current = host::App::Get().FindService<CurrentPlayPage>();
    return current ? current->page.Get() : nullptr;
}

bool PlayPage::IsProcessingSolver() {
    const PlayPage* page = Instance();
    return page && page->param.isSolver;
}

kestrova::IPlayGameController* PlayPage::Controller() const {
    return controller.Get();
}

// ---- the page object

void PlayPage::Awake() {
    host::App& app = host::App::Get();
    app.Service<CurrentPlayPage>().page = this;
    app.Service<custom::PlayServices>().playPage = this;
    CurrentGameData::Get().Reset();
    appEvents_ += app.onFocus.Connect([this](bool focused) { OnFocus(focused); });
    appEvents_ += app.onQuit.Connect([this] { OnQuit(); });
    // Something bought during a level: the main page offers to keep the progress with a social
    // account when the player is back.
    appEvents_ += StoreSystem::OnShopItemStatusChanged().Connect([this](const std::string&) {
        if (ui::PageManager::Instance().CurrentPage() == this) SetBoughtDuringLevel(true);
    });
    appEvents_ += app.onPause.Connect([this](bool paused) { OnPause(paused); });
}

void PlayPage::OnEnable() {
    PlaceBoardInWorld();
    if (host::Node* world = board.Get()) world->SetActive(true);
}

void PlayPage::PlaceBoardInWorld() {
    // The board is a world object: out of the interface canvas, with the place and scale that
    // the scene gives it.
    host::Node* world = board.Get();
    if (!world || !world->Parent()) return;
    host::Scene* scene = GetNode().GetScene();
    if (!scene) scene = host::SceneManager::Current()->ActiveScene();
    if (!scene) return;
    const glm::vec3 position = world->LocalPosition();
    const glm::vec3 scale = world->LocalScale();
    scene->AddRoot(*world);
    world->SetLocalPosition(position);
    world->SetLocalScale(scale);
}

void PlayPage::OnDisable() {
    if (host::Node* world = board.Get(); world && !world->Parent()) world->SetActive(false);
}

void PlayPage::OnDestroy() {
    if (auto* cheats = host::App::Get().FindService<ui::CheatManager>()) cheats->RemoveCheatButtons(this);
    if (auto* keys = host::App::Get().FindService<ui::HotKeyHelper>()) keys->RemoveKeyBindings(this);
    appEvents_.Clear();
    endSequences_.Close();
    tasks_.Close();
    if (touchHandler) touchHandler->Dispose();
    touchHandler = nullptr;
    if (controller) {
        controller->DestroySelf();
        controller = nullptr;
    }
    if (host::Node* world = board.Get(); world && !world->Parent()) world->Destroy();
    if (auto* current = host::App::Get().FindService<CurrentPlayPage>();
        current && current->page.Get() == this)
        current->page = nullptr;
    if (auto* services = custom::FindPlayServices(); services && services->playPage == this)
        services->playPage = nullptr;
    auto& data = CurrentGameData::Get();
    if (data.initializer == initializer.get()) data.Reset();
}

void PlayPage::OnDropped() {
    // The app is going away with a level still on the board (a kill): the level's tasks and the
    // controller's tiles hold each other, so they are let go here as OnDestroy would.
    appEvents_.Clear();
    endSequences_.Close();
    tasks_.Close();
    if (touchHandler) touchHandler->EndUses();
    touchHandler = nullptr;
    if (controller) {
        controller->DestroySelf();
        controller = nullptr;
    }
}

// ---- entering

void PlayPage::OnWillEnter(const ui::HandlerParam& enterParam) {
    PlaceBoardInWorld();
    if (!settingPlayScene) settingPlayScene = GetNode().GetComponentInChildren<SettingPlaySceneHandler>(true);
    if (const auto* given = std::any_cast<custom::view::PlayPageParam>(&enterParam)) param = *given;
    if (custom::view::CustomPlayGameView* view = gameView.Get()) view->GetNode().SetLocalPosition({0, 0, 0});
    if (BoosterHolder* holder = boosterHolder.Get()) holder->UpdateBoosters(CurrentLevelIndex(), false);
    LogHelper::SendSlLogOnLevelEnterance(CurrentLevelIndex() + 1);
    // The developer commands: hot keys (they act only once the tools are on), buttons in
    // developer mode.
    ui::HotKeyHelper::Instance().AddKeyBindings(*this);
    if (foundation::Define::IsTesting()) ui::CheatManager::Instance().AddCheatButtons(*this);
}

void PlayPage::OnDidEnter(const ui::HandlerParam&) {
    tasks_.Start(EnterSequence());
}

host::Task<> PlayPage::EnterSequence() {
    InitializeBeforeStartGame();
    if (param.isSkipShowAnimation) {
        for (host::Node* bar : {topUI.Get(), bottomUI.Get()})
            if (bar) bar->EnsureRect().anchoredPosition = {0, 0};
        if (custom::view::CustomPlayGameView* view = gameView.Get())
            view->GetNode().SetLocalPosition({0, 0, 0});
    } else {
        tasks_.Start(SlideInBars());
        co_await SlideInBoard();
    }
    if (controller) controller->StartGame();
    boosterSelection_ = IngameBoosterHandler::OnSelectPlayBooster().Connect([this] {
        if (touchHandler) touchHandler->OnBoosterChanged();
    });
    co_await CheckAndQueueStartPopups();
}

void PlayPage::InitializeBeforeStartGame() {
    if (!param.isSolver) PlayBGM();
    ContinuePopup::ResetRetryCount();
    // A start without a continue: the play-on video's rules count tries of this level.
    platform::promotion::ContinueVideoGuide::OnLevelStartWithoutContinue(CurrentLevelIndex() + 1);
    DoubleScoreHolder::ResetDoubleScore();
    // A booster armed on the level before is let go.
    IngameBoosterHandler::DeselectPlayBooster();
    isGameEnd = false;
    retryCount = 0;
    movesUsed_ = 0;
    won_ = false;
    lifeTaken_ = false;
    if (host::Node* skip = tapToSkipButton.Get()) skip->SetActive(false);

    // The features count this level afresh (the collect-block event its pieces).
    const int levelIndex = CurrentLevelIndex();
    for (const LevelStartStep& step : LevelStartSeam::Get().started.Entries())
        if (step.started) step.started(levelIndex);
    auto& data = CurrentGameData::Get();
    data.levelIndex = levelIndex;
    data.difficulty = ui::Difficulty::NORMAL;
    try {
        if (const ui::Theme* theme = ui::ThemeHelper::GetTheme(levelIndex))
            data.difficulty = theme->difficulty;
    } catch (const std::out_of_range& error) {
        host::LogError(kCategory, "Unknown Difficulty!!: {}", error.what());
    }

    InitializeController();
    if (param.isSolver)
        subject.Notify([levelIndex](IPlayPageEvent* listener) { listener->OnStartGame(levelIndex); });
    if (custom::view::CustomPlayGameView* view = gameView.Get()) view->Initialize(*controller, *this);
    controller->CalculateDynamicDifficulty(!param.fromEdit);
    LoadGameData();
    ApplyTheme();
    if (auto& hooks = PlayPageHooks::Get(); hooks.onDeveloperLevelStart && foundation::Define::IsTesting())
        hooks.onDeveloperLevelStart(*this);
    LogHelper::OnStartGame(param, *controller);
    if (const auto& record = PlayPageHooks::Get().onRecordLevelStart; record && !param.isSolver)
        record(levelIndex + 1);
    if (levelIndex >= 0 && levelIndex <= 5) LogHelper::SendLog(foundation::Define::EnterLevelLog(levelIndex));
}

void PlayPage::InitializeController() {
    RetireController();
    initializer = std::make_unique<custom::CustomGameInitializer>();
    touchHandler = host::MakeRef<TouchHandler>(*this);
    controller = host::MakeRef<custom::CustomPlayGameController>(*initializer, gameView.Get());
    CurrentGameData::Get().InitOnPlay(*controller);
}

void PlayPage::RetireController() {
    if (touchHandler) {
        touchHandler->Dispose();
        touchHandler = nullptr;
    }
    if (!controller) return;
    controller->DestroySelf();
    auto& data = CurrentGameData::Get();
    if (data.controller.Get() == static_cast<kestrova::IGameController*>(controller.Get())) data.Reset();
    retired_.push_back(
        {std::move(initializer), host::Handle<custom::CustomPlayGameController>(controller.Get())});
    controller = nullptr;
}

void PlayPage::LoadGameData() {
    if (param.levelBytes) {
        kestrova::binary_level::Load(*controller, *param.levelBytes);
    } else if (!param.levelString.empty()) {
        kestrova::json_level::Load(*controller, param.levelString);
    }
}

void PlayPage::ApplyTheme() {
    const ui::Theme* theme = nullptr;
    try {
        theme = ui::ThemeHelper::GetTheme(CurrentLevelIndex());
    } catch (const std::out_of_range&) {
        theme = ui::ThemeHelper::GetTheme(ui::ThemeType::Normal);
    }
    if (theme) {
        if (auto* image = moveLeftBackground.Get(); image && theme->playMoveleftBG)
            image->sprite = theme->playMoveleftBG;
        if (auto* image = missionBackground.Get(); image && theme->playMissionBG)
            image->sprite = theme->playMissionBG;
    }
    if (auto* label = levelText.Get()) label->SetText(fmt::format("Level {}", CurrentLevelIndex() + 1));
}

host::Task<> PlayPage::SlideInBars() {
    host::Node* top = topUI.Get();
    host::Node* bottom = bottomUI.Get();
    if (top) top->EnsureRect().anchoredPosition = kTopBarHidden;
    if (bottom) bottom->EnsureRect().anchoredPosition = kBottomBarHidden;
    host::Handle<host::Node> topLater(top);
    host::Handle<host::Node> bottomLater(bottom);
    co_await host::Delay(kBarDelay);
    for (host::Node* bar : {topLater.Get(), bottomLater.Get()})
        if (bar)
            host::Tween::AnchorMove(*bar, {bar->EnsureRect().anchoredPosition.x, 0}, kBarSeconds)
                .Ease(host::Ease::OutBack, 1.0f);
}

host::Task<> PlayPage::SlideInBoard() {
    if (param.isSolver) co_return;
    custom::view::CustomPlayGameView* view = gameView.Get();
    if (!view) co_return;
    host::Handle<custom::view::CustomPlayGameView> later(view);
    view->GetNode().SetLocalPosition({SlideDistance(gameCanvas.Get()), 0, 0});
    co_await host::Delay(kBoardDelay);
    if (!later) co_return;
    co_await kestrova::view::TweenWait::WaitForCompletion(
        host::Tween::LocalMove(later->GetNode(), {0, 0, 0}, kBoardSeconds).Ease(host::Ease::OutBack, 1.0f));
}

host::Task<> PlayPage::CheckAndQueueStartPopups() {
    const int levelIndex = CurrentLevelIndex();
    host::Ref<custom::CustomPlayGameController> level = controller;
    if (!level) co_return;

    // The level's own tutorial comes first.
    if (TutorialManager::CanShowTutorial(levelIndex, Tutorial::Type::PLAY, false) &&
        PopupAvailable(TutorialPopup::kName)) {
        co_await ui::PopupManager::Instance().ShowAsync(
            TutorialPopup::kName, TutorialPopupParameter{levelIndex, Tutorial::Type::PLAY});
        if (level != controller) co_return;
    }

    // The chosen dragon: one whose ability is a start booster hands it over without a show;
    // the move dragon gives its move in the start show, which presents to follow (a running win
    // streak's) do not wait out for more than a second.
    std::vector<const StartPresent*> presents;
    if (!IsProcessingSolver())
        for (const StartPresent& present : LevelStartSeam::Get().presents.Entries())
            if (present.brings && present.brings()) presents.push_back(&present);
    const bool streak = !presents.empty();
    if (ReadyRibbonPopup::CanShow() && !IsProcessingSolver()) {
        if (DragonSystemHelper::HasSelectedDragonBoosterAbility()) {
            for (kestrova::BoosterIndex booster : BoosterData::CloneDragonBoosters())
                initializer->AddStartDragonBooster(booster);
        } else if (DragonSystemHelper::SelectedDragon().Type == DragonType::Dovurid &&
                   PopupAvailable(ReadyRibbonPopup::kName)) {
            host::Task<ui::HandlerParam> ribbon = ui::PopupManager::Instance().ShowAsync(
                ReadyRibbonPopup::kName,
                std::vector<std::any>{level.Get(), static_cast<kestrova::Tile*>(nullptr)});
            if (!streak) {
                co_await std::move(ribbon);
            } else {
                const double until = host::App::Get().Time().time + kStreakRibbonWaitSeconds;
                co_await host::WaitUntil(
                    [&ribbon, until] { return ribbon.IsDone() || host::App::Get().Time().time >= until; });
                if (!ribbon.IsDone()) tasks_.Start(std::move(ribbon));
            }
        }
    }
    if (level != controller) co_return;
    // The features' presents onto the board (a running win streak's).
    for (const StartPresent* present : presents)
        if (present->putIn) present->putIn(*initializer);

    // A booster that unlocks here comes with a free pack, offered once.
    BoosterItemInfo unlockInfo;
    if (BoosterData::TryGetBoosterItemInfo(levelIndex, IsProcessingSolver(), unlockInfo) &&
        PopupAvailable(kBoosterStoreUnlockPopup)) {
        co_await ui::PopupManager::Instance().ShowAsync(kBoosterStoreUnlockPopup, unlockInfo);
        if (BoosterHolder* holder = boosterHolder.Get()) holder->UpdateBoosters(levelIndex, false);
    }
    if (level != controller) co_return;

    // The boosters chosen before the level: free ones first, then the ready ones, each spent.
    for (kestrova::BoosterIndex booster : BoosterData::CloneFreeBoosters()) {
        initializer->AddStartFreeBooster(booster);
        BoosterData::ConsumeBooster(booster);
    }
    for (kestrova::BoosterIndex booster : BoosterData::CloneReadyBoosters()) {
        initializer->AddStartBooster(booster);
        BoosterData::ConsumeBooster(booster);
    }
    BoosterData::ClearBoosterIndices();

    // A retry or the next level makes a new controller: this one's start is then over.
    co_await host::WaitUntil([this, level] {
        return level != controller || level->GetCurrentStateIndex() == GameStateIndex::READY;
    });
    if (level != controller) co_return;
    kestrova::AfterPlayParam paused(true);
    level->PushState(GameStateIndex::AFTER_PLAY, &paused);

    // A booster's first use is shown once the start boosters are on the board.
    if (TutorialManager::CanShowTutorial(levelIndex, Tutorial::Type::PLAY, true) &&
        PopupAvailable(TutorialPopup::kName)) {
        co_await host::WaitUntil([this, level] {
            return level != controller || level->GetCurrentStateIndex() == GameStateIndex::READY;
        });
        if (level != controller) co_return;
        ui::PopupManager::Instance().Show(TutorialPopup::kName,
                                          TutorialPopupParameter{levelIndex, Tutorial::Type::PLAY});
    }
}

// ---- each frame

void PlayPage::Update() {
    std::erase_if(retired_, [](const Retired& retired) { return !retired.controller; });
    if (!controller) return;
    if (controller->CanPlay()) controller->Update();
    if (foundation::ScreenLock::IsLock()) return;
    // The controller may have gone with the update (a skipped bonus time ends the board).
    if (settingPlayScene && settingPlayScene->IsSettingOn()) return;
    if (controller && touchHandler && gameView)
        touchHandler->Update(*controller, *gameView, BoosterData::IngameBoosterAbility());
}

void PlayPage::OnEscape() {
    // With a popup up or the level over the back key does nothing.
    if (ui::PopupManager::Instance().CurrentPopup() || isGameEnd) return;
    if (SettingPlaySceneHandler* settings = settingPlayScene.Get()) settings->OnClickSettingButton();
}

void PlayPage::PlayBGM() {
    auto& sound = ui::SimpleSound::Instance();
    sound.StopBGM(0);
    sound.PlayBGM(playBGMNames[static_cast<std::size_t>(
                      foundation::SharedRandom().Next(static_cast<std::int32_t>(playBGMNames.size())))],
                  true, 1);
}

void PlayPage::OnMove() {
    ++movesUsed_;
    if (auto& hooks = PlayPageHooks::Get(); hooks.onDeveloperMove && foundation::Define::IsTesting())
        hooks.onDeveloperMove(*this);
}

// ---- the app around the level

void PlayPage::OnFocus(bool focused) {
    // An app closed while it is away costs a life at the next start, but only while the level
    // still has one at stake: not once it is won, nor once its loss has been booked.
    auto& hearts = HeartManager::Instance();
    if (!focused && controller && !won_ && !lifeTaken_)
        hearts.SetHeartCheckerForInterruptiveQuit(true);
    else if (focused)
        hearts.SetHeartCheckerForInterruptiveQuit(false);
}

void PlayPage::OnPause(bool paused) {
    // The level goes on when the app comes back; its record is kept in case it never does.
    if (!paused || !controller) return;
    const auto result = ProcessWhenGameQuit(false);
    if (result) LogHelper::OnPauseGame(*result, *controller);
}

void PlayPage::OnQuit() {
    if (!controller) return;
    // A desktop closes its window where a phone would go to the background first: the level's
    // record (while it has not ended, also under a continue offer) is kept the same way and
    // reported as a forced quit at the next level start.
    if (const auto result = ProcessWhenGameQuit(false)) LogHelper::OnPauseGame(*result, *controller);
    // A bonus move given at the start (a dragon's, a streak's) changes the count without a move
    // being made, so the moves made are counted, not the count compared.
    if (isGameEnd || movesUsed_ <= 0) return;
    for (const QuitStep& step : LevelEndSeam::Get().quit.Entries())
        if (step.run) step.run();
}

// ---- leaving

void PlayPage::OnWillLeave() {
    ui::CheatManager::Instance().RemoveCheatButtons(this);
    // A level's tutorial goes with its level: left unfinished (a deep link, a forced page change),
    // it would cover the next page and hold its taps. It runs again the next time.
    ui::PopupManager::Instance().CloseByName(TutorialPopup::kName);
    boosterSelection_ = {};
    IngameBoosterHandler::DeselectPlayBooster();
    CurrentGameData::Get().Reset();
}

void PlayPage::OnDidLeave() {
    ui::HotKeyHelper::Instance().RemoveKeyBindings(this);
    if (touchHandler) touchHandler->ClearSelectedTile();
    if (custom::view::CustomPlayGameView* view = gameView.Get()) view->ClearAll();
    RetireController();
}

// ---- a booster aimed at a tile

host::Task<> PlayPage::UseBooster(custom::view::CustomPlayGameView& view, kestrova::Ability& ability,
                                  kestrova::TileList tiles) {
    if (!tiles.empty()) {
        kestrova::Tile& first = *tiles.front();
        subject.Notify(
            [&first, &ability](IPlayPageEvent* listener) { listener->OnUseBooster(first, ability); });
    }
    co_await IngameBoosterHandler::ConsumeBooster(host::RefOf(ability), view, tiles);
    ui::SimpleSound::Instance().Play("btn_click", false, 0.02f, 1, 1);
    ui::HapticHelper::PlayButton();
    if (touchHandler) touchHandler->ClearSelectedTile();
}

}  // namespace game

#include "game/competitive/competitive_registration.h"

#include "foundation/scene/asset_pool.h"
#include "foundation/storage/player_prefs.h"
#include "game/competitive/race_entry.h"
#include "game/competitive/race_manager.h"
#include "game/competitive/race_popups.h"
#include "game/competitive/race_progress.h"
#include "game/competitive/rush_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_popup/reward_chest.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/logs/log_helper.h"
#include "game/play/popups/clear_popup.h"
#include "game/play/popups/fail_popup.h"
#include "game/play/popups/ready_popup.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "platform/startup/director.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using host::Node;
using host::animation::AnimatorComponent;
using host::controls::Button;
using host::prefab::Attribute;
using host::prefab::Registry;
using host::render::UiImage;
using host::text::Label;

constexpr const char* kPopupFolder = "competitive";

template <class C>
void GainFields(Registry::Builder<C>& type) {
    type.Field("isLeft", [](C& c, const Attribute& a) { c.isLeft = a.Bool(); })
        .template Reference<Node>("icon", &C::icon)
        .template Reference<host::render::ParticleSystem>("gainEffect", &C::gainEffect)
        .template Reference<Node>("gain", &C::gain)
        .template Reference<UiImage>("gainIcon", &C::gainIcon)
        .template Reference<Label>("gainCountText", &C::gainCountText);
}

void RegisterRaceProgress(Registry& registry) {
    registry.Add<VardaRaceProgressPopupPlayer>("VardaRaceProgressPopupPlayer")
        .Reference<Label>("userNameTMP", &VardaRaceProgressPopupPlayer::userNameTMP);
    registry.Add<VardaRaceProgressPopupRacer>("VardaRaceProgressPopupRacer")
        .Reference<Label>("progressTMP", &VardaRaceProgressPopupRacer::progressTMP)
        .Reference<Node>("progressBg", &VardaRaceProgressPopupRacer::progressBg)
        .Reference<UiImage>("rankImage", &VardaRaceProgressPopupRacer::rankImage)
        .Reference<AnimatorComponent>("car", &VardaRaceProgressPopupRacer::car)
        .Reference<UiImage>("body", &VardaRaceProgressPopupRacer::body);
    registry.Add<VardaRaceProgressPopupRankButton>("VardaRaceProgressPopupRankButton")
        .Reference<RewardPreviewer>("rewardPreviewer", &VardaRaceProgressPopupRankButton::rewardPreviewer)
        .Reference<UiImage>("rankImage", &VardaRaceProgressPopupRankButton::rankImage)
        .Reference<AnimatorComponent>("animator", &VardaRaceProgressPopupRankButton::animator)
        .Action("OnClicked", [](VardaRaceProgressPopupRankButton& c) { c.OnClicked(); });
    registry.Add<VardaRaceProgressPopupRewardItem>("VardaRaceProgressPopupRewardItem")
        .Reference<UiImage>("rewardItemImage", &VardaRaceProgressPopupRewardItem::rewardItemImage)
        .Reference<Label>("rewardItemCountTMP", &VardaRaceProgressPopupRewardItem::rewardItemCountTMP);
    registry.Add<VardaRaceProgressPopupRaceLine>("VardaRaceProgressPopupRaceLine")
        .Reference<Node>("startPosition", &VardaRaceProgressPopupRaceLine::startPosition)
        .Reference<Node>("beforeFinishPosition", &VardaRaceProgressPopupRaceLine::beforeFinishPosition)
        .Reference<Node>("afterFinishPosition", &VardaRaceProgressPopupRaceLine::afterFinishPosition)
        .Reference<Node>("rankButtonPosition", &VardaRaceProgressPopupRaceLine::rankButtonPosition)
        .Reference<VardaRaceProgressPopupPlayer>("player", &VardaRaceProgressPopupRaceLine::player)
        .Reference<VardaRaceProgressPopupRacer>("racer", &VardaRaceProgressPopupRaceLine::racer);
    ui::AddPopupType<VardaRaceProgressPopup>(registry, VardaRaceProgressPopup::kName)
        .Reference<ui::TimerHolder>("timer", &VardaRaceProgressPopup::timer)
        .Reference<Label>("descriptionTMP", &VardaRaceProgressPopup::descriptionTMP)
        .Reference<host::render::CanvasGroup>("raceArea", &VardaRaceProgressPopup::raceArea)
        .Reference<Button>("quitButton", &VardaRaceProgressPopup::quitButton)
        .Reference<Button>("infoButton", &VardaRaceProgressPopup::infoButton)
        .Reference<Node>("racerHolder", &VardaRaceProgressPopup::racerHolder)
        .Reference<Node>("loadingIndicator", &VardaRaceProgressPopup::loadingIndicator)
        .Reference<Node>("topBg", &VardaRaceProgressPopup::topBg)
        .Reference<Node>("topUi", &VardaRaceProgressPopup::topUi)
        .Reference<Node>("bottom", &VardaRaceProgressPopup::bottom)
        .Reference<Node>("chest", &VardaRaceProgressPopup::chest)
        .Reference<Node>("tapToOpen", &VardaRaceProgressPopup::tapToOpen)
        .Reference<AnimatorComponent>("chestAnimator", &VardaRaceProgressPopup::chestAnimator)
        .Reference<UiImage>("chestImage", &VardaRaceProgressPopup::chestImage)
        .Reference<host::render::ParticleSystem>("conffetiParticle",
                                                 &VardaRaceProgressPopup::conffetiParticle)
        .Reference<Button>("claimButton", &VardaRaceProgressPopup::claimButton)
        .Reference<UiImage>("claimRank", &VardaRaceProgressPopup::claimRank)
        .Reference<Node>("debug", &VardaRaceProgressPopup::debug)
        .Action("OnClickOpen", [](VardaRaceProgressPopup& c) { c.OnClickOpen(); })
        .Action("OnClickSubmitCheat", [](VardaRaceProgressPopup& c) { c.OnClickSubmitCheat(); });
}

void RegisterRaceEntry(Registry& registry) {
    auto gain = registry.Add<VardaRaceGainHandler>("VardaRaceGainHandler");
    GainFields(gain);
    gain.Reference<Label>("rank", &VardaRaceGainHandler::rank)
        .Reference<Node>("raceIcon", &VardaRaceGainHandler::raceIcon);
    registry.Add<VardaRaceButton>("VardaRaceButton")
        .Reference<UiImage>("background", &VardaRaceButton::background)
        .Reference<Label>("rankTMP", &VardaRaceButton::rankTMP)
        .Reference<ui::TimerHolder>("timer", &VardaRaceButton::timer)
        .Reference<Node>("talkbox", &VardaRaceButton::talkbox)
        .Reference<Label>("talkboxText", &VardaRaceButton::talkboxText)
        .Reference<Node>("animatorNormal", &VardaRaceButton::animatorNormal)
        .Reference<Node>("animatorDash", &VardaRaceButton::animatorDash)
        .Reference<Node>("animatorWarning", &VardaRaceButton::animatorWarning)
        .Reference<Node>("iconRoot", &VardaRaceButton::iconRoot)
        .Reference<Button>("button", &VardaRaceButton::button);
    ui::AddPopupType<VardaRaceEnterPopup>(registry, VardaRaceEnterPopup::kName)
        .Reference<ui::TimerHolder>("timer", &VardaRaceEnterPopup::timer)
        .Reference<Node>("imageOpen", &VardaRaceEnterPopup::imageOpen)
        .Reference<Node>("imageRestart", &VardaRaceEnterPopup::imageRestart)
        .Reference<Node>("imageClose", &VardaRaceEnterPopup::imageClose)
        .Reference<UiImage>("imageRestartImage", &VardaRaceEnterPopup::imageRestartImage)
        .Reference<Label>("descriptionTMP1", &VardaRaceEnterPopup::descriptionTMP1)
        .Reference<Label>("descriptionTMP2", &VardaRaceEnterPopup::descriptionTMP2)
        .Reference<Node>("buffering", &VardaRaceEnterPopup::buffering)
        .Reference<Button>("confirmButton", &VardaRaceEnterPopup::confirmButton)
        .Reference<Label>("confirmButtonTMP", &VardaRaceEnterPopup::confirmButtonTMP)
        .Reference<Button>("quitButton", &VardaRaceEnterPopup::quitButton)
        .Reference<AnimatorComponent>("openAnimator", &VardaRaceEnterPopup::openAnimator)
        .Reference<AnimatorComponent>("flagAnimator", &VardaRaceEnterPopup::flagAnimator)
        .Reference<Button>("howToPlayButton", &VardaRaceEnterPopup::howToPlayButton);
    registry.Add<VardaRacePopupBannerInfo>("VardaRacePopupBannerInfo")
        .Reference<Label>("textTMP", &VardaRacePopupBannerInfo::textTMP)
        .Reference<Button>("button", &VardaRacePopupBannerInfo::button)
        .Reference<Node>("buffering", &VardaRacePopupBannerInfo::buffering);
    registry.Add<VardaRacePopupBannerUser>("VardaRacePopupBannerUser")
        .Reference<Label>("nameText", &VardaRacePopupBannerUser::nameText)
        .Reference<Label>("scoreText", &VardaRacePopupBannerUser::scoreText)
        .Reference<Node>("me", &VardaRacePopupBannerUser::me)
        .Reference<Node>("meCharacter", &VardaRacePopupBannerUser::meCharacter)
        .Reference<Node>("other", &VardaRacePopupBannerUser::other)
        .Reference<Node>("otherCharacter", &VardaRacePopupBannerUser::otherCharacter);
    registry.Add<VardaRacePopupBannerProgress>("VardaRacePopupBannerProgress")
        .Reference<Node>("goalLine", &VardaRacePopupBannerProgress::goalLine);
    registry.Add<VardaRacePopupBanner>("VardaRacePopupBanner")
        .Reference<VardaRacePopupBannerInfo>("raceStart", &VardaRacePopupBanner::raceStart)
        .Reference<VardaRacePopupBannerProgress>("raceProgress", &VardaRacePopupBanner::raceProgress)
        .Reference<Node>("raceFinish", &VardaRacePopupBanner::raceFinish)
        .Reference<Node>("raceOver", &VardaRacePopupBanner::raceOver)
        .Reference<Node>("bg", &VardaRacePopupBanner::bg)
        .Reference<Node>("titleBg", &VardaRacePopupBanner::titleBg)
        .Reference<Node>("root", &VardaRacePopupBanner::root)
        .Field("where", [](VardaRacePopupBanner& c, const Attribute& a) { c.where = std::string(a.Text()); });
}

void RegisterRacePopups(Registry& registry) {
    ui::AddPopupType<VardaRaceRewardChestPopup>(registry, VardaRaceRewardChestPopup::kName);
    ui::AddPopupType<VardaRaceSearchingPopup>(registry, VardaRaceSearchingPopup::kName);
    HowToPlayFields(ui::AddPopupType<HowToPlayRacePopup>(registry, HowToPlayRacePopup::kName))
        .Reference<Label>("goalText", &HowToPlayRacePopup::goalText);
    registry.Add<VardaRaceRewardPopupItemDrawer>("VardaRaceRewardPopupItemDrawer")
        .Reference<UiImage>("rewardImage", &VardaRaceRewardPopupItemDrawer::rewardImage)
        .Reference<Label>("rewardCount", &VardaRaceRewardPopupItemDrawer::rewardCount);
    ui::AddPopupType<VardaRaceRewardPopup>(registry, VardaRaceRewardPopup::kName)
        .Reference<Node>("rewardObject", &VardaRaceRewardPopup::rewardObject)
        .Reference<Button>("claimButton", &VardaRaceRewardPopup::claimButton)
        .Reference<Label>("descriptionTMP", &VardaRaceRewardPopup::descriptionTMP)
        .Reference<Button>("clickableCurtain", &VardaRaceRewardPopup::clickableCurtain)
        .Reference<AnimatorComponent>("chestAnimator", &VardaRaceRewardPopup::chestAnimator);
    registry.Add<VardaRaceButtonTweener>("VardaRaceButtonTweener")
        .Field("scaleDownRatio",
               [](VardaRaceButtonTweener& c, const Attribute& a) { c.scaleDownRatio = a.Float(); })
        .Field("duration", [](VardaRaceButtonTweener& c, const Attribute& a) { c.duration = a.Float(); });
    registry.Add<VardaRaceCustomScaleAnimation>("VardaRaceCustomScaleAnimation")
        .Reference<UiImage>("curtain", &VardaRaceCustomScaleAnimation::curtain)
        .Reference<Node>("root", &VardaRaceCustomScaleAnimation::root)
        .Field("inCurtainAlpha",
               [](VardaRaceCustomScaleAnimation& c, const Attribute& a) { c.inCurtainAlpha = a.Float(); })
        .Field("inDuration",
               [](VardaRaceCustomScaleAnimation& c, const Attribute& a) { c.inDuration = a.Float(); })
        .Field("outDuration",
               [](VardaRaceCustomScaleAnimation& c, const Attribute& a) { c.outDuration = a.Float(); })
        .Field("outCurtainDuration", [](VardaRaceCustomScaleAnimation& c, const Attribute& a) {
            c.outCurtainDuration = a.Float();
        });
    registry.Add<VardaRaceRotate>("VardaRaceRotate")
        .Field("speed", [](VardaRaceRotate& c, const Attribute& a) { c.speed = a.Vec3(); });
    registry.Add<VardaRaceTimer>("VardaRaceTimer")
        .Reference<Label>("timerTMP", &VardaRaceTimer::timerTMP)
        .Field("finishText",
               [](VardaRaceTimer& c, const Attribute& a) { c.finishText = std::string(a.Text()); });
}

constexpr const char* kFeature = "competitive";
constexpr const char* kBannerPrefab = "competitive/varda_race_popup_banner";

// A finished race not yet looked at opens its progress screen on the main page.
class VardaRaceProgressFinishCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return VardaRaceProgressPopup::kName; }
    ui::HandlerParam GetParam() override { return raceData_; }
    host::Task<> PreProcess() override {
        if (!VardaRaceManager::IsAvailable() || VardaRaceManager::CheckedProgressFinish()) co_return;
        raceData_ = co_await VardaRaceHelper::GetVardaRaceDataAsync(false);
    }
    bool CanShow() override {
        if (!raceData_ || !raceData_->RankingDocument ||
            VardaRaceDataHelper::GetLeaderBoardState(raceData_->LeaderboardData) !=
                LeaderBoardState::Finished)
            return false;
        VardaRaceManager::SetCheckedProgressFinish(true);
        return true;
    }

  private:
    host::Ref<VardaRaceData> raceData_;
};

// The race's door, once the race's tutorial was seen and the door never was.
class VardaRaceEnterCheck : public ui::BaseCheckablePopup {
  public:
    static bool IsAvalable() {
        return VardaRaceManager::IsAvailable() && VardaRaceManager::HaveEverSeenTutorialPopup() &&
               !VardaRaceManager::HaveEverSeenEnterPopup();
    }
    std::string PopupName() const override { return VardaRaceEnterPopup::kName; }
    ui::HandlerParam GetParam() override { return VardaRaceEnterPopup::Parameter{raceData_, "open_popup"}; }
    host::Task<> PreProcess() override {
        if (!IsAvalable()) co_return;
        raceData_ = co_await VardaRaceHelper::GetVardaRaceDataAsync(true);
        if (raceData_ && !raceData_->RankingDocument)
            raceData_->ChangeRankingDocument(VardaRaceHelper::CachedRankingDocument());
    }
    bool CanShow() override { return raceData_ && raceData_->RankingDocument.has_value(); }

  private:
    host::Ref<VardaRaceData> raceData_;
};

// A finished rush season shows its ranking once (the rush's popup, which comes with its screens).
class VardaRushEndCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return "RushPopup"; }
    bool CanShow() override {
        return VardaRushManager::IsAvailable() && !VardaRushManager::HaveEverSeenThisSeasonEndPopup() &&
               VardaRushManager::Instance().IsEnd();
    }
    ui::CloseCallback GetCloseCallback() override {
        return [](const ui::HandlerParam&) { VardaRushManager::SetHaveEverSeenThisSeasonEndPopup(true); };
    }
};

// A new rush season's join popup; its Continue leads on to the next level.
class VardaRushOpenCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return VardaRushManager::OpenPopupName; }
    host::Task<> PreProcess() override { due_ = co_await VardaRushManager::Instance().NeedShowOpenPopup(); }
    bool CanShow() override { return due_; }
    ui::CloseCallback GetCloseCallback() override {
        return [](const ui::HandlerParam&) { VardaRushManager::SetHaveEverSeenThisSeasonEndPopup(false); };
    }
    host::Task<> CloseCallbackAsync(ui::HandlerParam closeParam) override {
        if (const bool* play = std::any_cast<bool>(&closeParam); play && *play)
            ReadyPopup::Show(PlayerInfo::HighestClearedLevelIndex());
        return host::Task<>::Done();
    }

  private:
    bool due_ = false;
};

// A won level's submit, timed as the slow steps of the main thread are.
host::Task<> TimedSubmit(std::string name, bool rush) {
    ANRLoggingTimeTracker::Scope tracker(name);
    if (rush)
        co_await VardaRushManager::Instance().SubmitWonLevels();
    else
        co_await VardaRaceManager::Instance().SubmitWonLevels();
}

// The won level's points go out once the win's commit has kept them: a kill before it leaves the
// services as untold as the level is uncleared.
host::Task<> SubmitOnceKept() {
    if (foundation::StoredPreferences().SavesHeld())
        co_await host::WaitUntil([] { return !foundation::StoredPreferences().SavesHeld(); });
    host::App::Get().Tasks().Start(TimedSubmit("VardaRushManager.Instance.Submit", true));
    host::App::Get().Tasks().Start(TimedSubmit("VardaRaceManager.Instance.Submit", false));
}

// The fail popup's height over the page's middle while it carries the race banner.
constexpr float kFailPopupRaisedY = 28;

// The race banner in an end popup's place for it, made there once; shown while the player is in
// a race.
void ShowRaceBanner(const host::Handle<host::Node>& place, const char* where, glm::vec2 offset) {
    host::Node* holder = place.Get();
    if (!holder) return;
    const bool racing = VardaRaceHelper::IsRegistered() && VardaRaceHelper::GetMyData();
    holder->SetActive(racing);
    if (!racing || holder->GetComponentInChildren<VardaRacePopupBanner>(true)) return;
    host::Ref<host::Node> banner =
        host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(kBannerPrefab, holder);
    if (!banner) return;
    banner->EnsureRect().anchoredPosition = offset;
    if (auto* component = banner->GetComponent<VardaRacePopupBanner>()) component->where = where;
}

void RegisterSeams(host::App& app) {
    auto& end = app.Service<LevelEndSeam>();
    // A won level counts for the star rush and then the race: kept with the win, sent after its
    // commit; neither submit is awaited.
    end.won.Add({.feature = kFeature, .order = 700, .run = [](LevelWin) {
                     VardaRushManager::KeepWonLevel();
                     VardaRaceManager::KeepWonLevel();
                     host::App::Get().Tasks().Start(SubmitOnceKept());
                     return host::Task<>::Done();
                 }});
    end.clear.Add({.feature = kFeature, .order = 400, .show = [](ClearPopup& popup) {
                       ShowRaceBanner(popup.raceBanner, "clear_popup", {0, -160});
                   }});
    end.fail.Add({.feature = kFeature, .order = 300, .show = [](FailPopup& popup) {
                      if (!VardaRaceHelper::IsRegistered() || !VardaRaceHelper::GetMyData()) return;
                      // The popup rises to make room for the banner below it, as far as its title
                      // stays clear of the status bar over the page.
                      if (popup.popupRoot)
                          popup.popupRoot->EnsureRect().anchoredPosition = {0, kFailPopupRaisedY};
                      ShowRaceBanner(popup.raceBanner, "fail_popup", {0, -130});
                  }});

    // A player whose restored progress has the rush open has no need of its tutorial.
    app.Service<CloudSaveSeam>().slices.Add({.feature = kFeature, .order = 1350, .settle = [] {
                                                 VardaRushManager::SetHaveEverSeenTutorialPopup(
                                                     VardaRushManager::IsAvailableLevel());
                                             }});

    auto& page = app.Service<MainPageSeam>();
    page.sideBar.Add({.feature = kFeature,
                      .order = 100,
                      .column = "Right",
                      .name = "Race",
                      .prefab = "competitive/varda_race_button"});
    // The race's tutorial, its button and then its door's how-to-play, right after the rush's
    // and before the daily spin's.
    page.tutorials.Add({.feature = kFeature,
                        .order = 460,
                        .due = [] { return VardaRaceManager::Instance().NeedShowTutorialNow(); },
                        .popup = "RaceTutorialPopup",
                        .seen = [] { VardaRaceManager::SetHaveEverSeenTutorialPopup(true); }});
    page.entryChecks.Add({.feature = kFeature, .order = 150, .make = [] {
                              return host::Ref<ui::BaseCheckablePopup>(host::MakeRef<VardaRushEndCheck>());
                          }});
    page.entryChecks.Add({.feature = kFeature, .order = 1050, .make = [] {
                              return host::Ref<ui::BaseCheckablePopup>(host::MakeRef<VardaRushOpenCheck>());
                          }});
    page.entryChecks.Add({.feature = kFeature, .order = 160, .make = [] {
                              return host::Ref<ui::BaseCheckablePopup>(
                                  host::MakeRef<VardaRaceProgressFinishCheck>());
                          }});
    page.entryChecks.Add({.feature = kFeature, .order = 1060, .make = [] {
                              return host::Ref<ui::BaseCheckablePopup>(host::MakeRef<VardaRaceEnterCheck>());
                          }});
}

host::Task<> AddStarRush() {
    VardaRushManager& rush = VardaRushManager::Instance();
    host::App::Get().Tasks().Start(rush.Submit());
    rush.ResetProgressInLevel();
    co_await host::Delay(0.1);
    rush.SendRedraw();
}

void RegisterCheats(host::App& app) {
    auto& developer = app.Service<DeveloperSeam>();
    developer.cheats.Add(
        {.feature = kFeature, .order = 450, .button = "Race Level Clear +1", .run = [](ICheatPage&) {
             host::App::Get().Tasks().Start(VardaRaceManager::Instance().Submit());
         }});
    developer.cheats.Add(
        {.feature = kFeature, .order = 650, .button = "Add StarRush 1", .run = [](ICheatPage&) {
             host::App::Get().Tasks().Start(AddStarRush());
         }});
}

void RegisterRush(Registry& registry) {
    auto gain = registry.Add<VardaRushGainHandler>("VardaRushGainHandler");
    GainFields(gain);
    gain.Reference<Label>("rank", &VardaRushGainHandler::rank)
        .Reference<AnimatorComponent>("animator", &VardaRushGainHandler::animator);
}

}  // namespace

void RegisterCompetitiveComponents(Registry& registry) {
    RegisterRaceProgress(registry);
    RegisterRaceEntry(registry);
    RegisterRacePopups(registry);
    RegisterRush(registry);
}

void RegisterCompetitive(host::App& app) {
    RegisterCompetitiveComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // The event users before the account's start-up login, which the event service listens to.
    // The rush's user first and the race's last, so that the league's (registered in between, at
    // the same first stage) stands between them; all before the account's start-up login, which
    // the event service listens to.
    app.OnStartup(host::StartupStage::AfterAssembliesLoaded,
                  [] { platform::varda::VardaHelper::SetVardaUser(host::MakeRef<VardaRushUser>()); });
    app.OnStartup(host::StartupStage::BeforeSplashScreen, [] {
        platform::varda::VardaHelper::SetVardaUser(host::MakeRef<VardaRaceUser>());
        platform::varda::VardaHelper::Install();
    });
    platform::StartupHooks& hooks = platform::StartupHooks::Instance();
    hooks.initializeGameServices = [earlier = std::move(hooks.initializeGameServices)] {
        if (earlier) earlier();
        // The rush first, then the race, each on its own: neither waits for the other.
        host::App::Get().Tasks().Start(VardaRushManager::Instance().Initialize());
        host::App::Get().Tasks().Start(VardaRaceManager::Instance().Initialize());
    };
    for (const char* popup :
         {VardaRaceEnterPopup::kName, VardaRaceProgressPopup::kName, VardaRaceRewardChestPopup::kName,
          VardaRaceSearchingPopup::kName, VardaRaceRewardPopup::kName, HowToPlayRacePopup::kName})
        ui::SetPopupPrefabFolder(popup, kPopupFolder);
    foundation::Pool::RegisterPrefabPool(VardaRaceProgressPopupRankButton::kPoolName,
                                         "competitive/varda_race_progress_popup_rank_button", "Competitive");
    RegisterSeams(app);
    RegisterCheats(app);
}

}  // namespace game

/*
 * Connects the events to the rest of the game at start-up and serves a few calls about them during
 * play. InstallEvents fills the prefab registry, where a tag names a component type and attribute
 * names lead to its members, then gives the popup system its folders, sets up two pools and hands
 * two event managers to the board's services. ResetDueEvents, CountLevelWon and the popup checks
 * keep no state of their own; they work on the event managers' single instances. The names in the
 * tables are plain strings, so a renamed tag or attribute has to change in the prefabs too.
 */
#include "game/events/event_setup.h"

#include "foundation/scene/asset_pool.h"
#include "game/economy/reward_popup/reward_chest.h"
#include "game/events/black_friday/black_friday.h"
#include "game/events/collect_block/collect_block_popups.h"
#include "game/events/collect_block/collect_block_tutorial.h"
#include "game/events/daily_mission/daily_mission.h"
#include "game/events/daily_spin/daily_spin.h"
#include "game/events/daily_spin/daily_spin_tutorial.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/events/season_pass/season_pass_screens.h"
#include "game/events/win_streak/win_streak.h"
#include "game/seams/main_page.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

namespace {

using host::prefab::Registry;

// Goes to SetPopupPrefabFolder with each popup name in InstallEvents. The two pool paths there
// spell the same folder out themselves, so a move has to change them as well.
constexpr const char* kPopupFolder = "events";

// Appends the T on the named node to a list; each attribute names one node.
template <class C, class T>
auto AppendTo(std::vector<host::Handle<T>> C::* member) {
    // Returns a setter in the shape that Field expects. Reference fills one handle, while this one
    // adds to a list, so two dimdText attributes on one popup give two entries.
    return [member](C& component, const host::prefab::Attribute& attribute) {
        host::Handle<C> self(&component);
        // The callback may run after this setter has returned. It therefore holds a handle to the
        // component, not the reference, and gives up if the component has gone by then.
        attribute.BindNode([self, member](host::Node& node) {
            if (!self) return;
            // A node without a T adds nothing, so code that walks the list meets no entry that was
            // empty from the start.
            if (T* found = node.GetComponent<T>()) ((*self).*member).emplace_back(found);
        });
    };
}

// Registers the members that a reward drawer type brings with it. It takes the builder by
// reference, so the caller can go on adding the fields of its own type afterwards.
template <class C>
void RewardDrawerFields(host::prefab::Registry::Builder<C>& type) {
    // The word template is required here because the builder's type depends on C. Without it the
    // compiler would read the following angle bracket as a less-than sign.
    type.template Reference<host::render::UiImage>("rewardImage", &C::rewardImage)
        .template Reference<host::text::Label>("rewardCount", &C::rewardCount)
        .template Reference<host::text::Label>("centerCount", &C::centerCount)
        .template Reference<host::Node>("infinite", &C::infinite);
}

// Covers the collect-block event from the main page's buttons to its popups. Components that
// prefabs name by tag use Add, while popups go through AddPopupType with their kName, the same
// name that the popup checks return and InstallEvents gives a folder.
void RegisterCollectBlockTypes(Registry& registry) {
    RegisterCollectBlockTutorial(registry);
    registry.Add<CollectBlockRewardHolder>("CollectBlockRewardHolder")
        .Reference<RewardDrawer>("rewardDrawer", &CollectBlockRewardHolder::rewardDrawer)
        .Reference<host::Node>("chest", &CollectBlockRewardHolder::chest)
        .Reference<host::controls::Button>("button", &CollectBlockRewardHolder::button)
        .Reference<host::render::UiImage>("emptyGraphic", &CollectBlockRewardHolder::emptyGraphic)
        .Reference<host::render::ParticleSystem>("effect", &CollectBlockRewardHolder::effect)
        .Reference<RewardPreviewer>("previewer", &CollectBlockRewardHolder::previewer)
        .Reference<RewardPreviewer>("customPreviwer", &CollectBlockRewardHolder::customPreviwer);
    // The builder is kept in a variable because RewardDrawerFields takes an lvalue reference and
    // cannot accept the temporary that Add returns. The drawer's own textBackground is then added
    // to the same builder.
    auto drawer = registry.Add<CollectBlockRewardDrawer>("CollectBlockRewardDrawer");
    RewardDrawerFields(drawer);
    drawer.Reference<host::Node>("textBackground", &CollectBlockRewardDrawer::textBackground);
    // A type with no fields to fill still needs its tag registered, or the registry could not find
    // it by that name.
    registry.Add<CollectBlockCustomPreviwer>("CollectBlockCustomPreviwer");
    registry.Add<CollectBlockDoubleScoreEffector>("CollectBlockDoubleScoreEffector")
        .Reference<host::render::ParticleSystem>("particle", &CollectBlockDoubleScoreEffector::particle);
    registry.Add<CollectBlockTargetSpriteHandler>("CollectBlockTargetSpriteHandler")
        .Reference<host::render::UiImage>("icon", &CollectBlockTargetSpriteHandler::icon);
    // Beyond the references, Action publishes OnClick under a name, so that a prefab can call it
    // on this component without any code that connects the two.
    registry.Add<CollectBlockBannerButton>("CollectBlockBannerButton")
        .Reference<host::render::UiImage>("icon", &CollectBlockBannerButton::icon)
        .Reference<GaugeWithText>("gauge", &CollectBlockBannerButton::gauge)
        .Reference<CollectBlockRewardHolder>("rewardHolder", &CollectBlockBannerButton::rewardHolder)
        .Reference<ui::TimerHolder>("timerHolder", &CollectBlockBannerButton::timerHolder)
        .Reference<host::Node>("banner", &CollectBlockBannerButton::banner)
        .Reference<host::render::UiImage>("gainAnimationRoot", &CollectBlockBannerButton::gainAnimationRoot)
        .Reference<host::render::UiImage>("gainIcon", &CollectBlockBannerButton::gainIcon)
        .Reference<host::text::Label>("gainCount", &CollectBlockBannerButton::gainCount)
        .Reference<host::render::ParticleSystem>("gainEffect", &CollectBlockBannerButton::gainEffect)
        .Reference<host::controls::Button>("button", &CollectBlockBannerButton::button)
        .Action("OnClick", [](CollectBlockBannerButton& c) { c.OnClick(); });
    // This button adds nothing to the fields shared by quest buttons. The variable is needed only
    // because QuestButtonFields takes the builder by reference.
    auto button = registry.Add<CollectBlockButton>("CollectBlockButton");
    QuestButtonFields(button);
    // The rows of the event's track. InstallEvents registers a prefab pool for them under
    // CollectBlockItem::kPoolName, so one row object can stand for different levels in turn, and
    // whatever fills a row should set every part that another level may have changed.
    registry.Add<CollectBlockItem>("CollectBlockItem")
        .Reference<RewardDrawer>("rewardDrawer", &CollectBlockItem::rewardDrawer)
        .Reference<host::Node>("chest", &CollectBlockItem::chest)
        .Reference<host::Node>("progressLineTop", &CollectBlockItem::progressLineTop)
        .Reference<host::Node>("progressLineTopFilled", &CollectBlockItem::progressLineTopFilled)
        .Reference<host::Node>("progressLineBottom", &CollectBlockItem::progressLineBottom)
        .Reference<host::Node>("progressLineBottomFilled", &CollectBlockItem::progressLineBottomFilled)
        .Reference<host::render::UiImage>("levelBg", &CollectBlockItem::levelBg)
        .Reference<host::text::Label>("levelText", &CollectBlockItem::levelText)
        .Reference<host::render::UiImage>("progressIcon", &CollectBlockItem::progressIcon)
        .Reference<host::animation::AnimatorComponent>("pot", &CollectBlockItem::pot)
        .Reference<host::Node>("completed", &CollectBlockItem::completed)
        .Reference<host::Node>("locked", &CollectBlockItem::locked);
    // The dimd lists use Field with AppendTo because a popup can have several such images and
    // texts. All other parts are single and use Reference.
    ui::AddPopupType<CollectBlockPopup>(registry, CollectBlockPopup::kName)
        .Reference<host::render::UiImage>("blockImage", &CollectBlockPopup::blockImage)
        .Reference<host::render::UiImage>("storyImage", &CollectBlockPopup::storyImage)
        .Reference<host::Node>("claimButton", &CollectBlockPopup::claimButton)
        .Reference<host::Node>("closeButton", &CollectBlockPopup::closeButton)
        .Reference<CollectBlockRewardHolder>("rewardHolder", &CollectBlockPopup::rewardHolder)
        .Reference<ui::TimerHolder>("timerHolder", &CollectBlockPopup::timerHolder)
        .Reference<GaugeWithText>("gauge", &CollectBlockPopup::gauge)
        .Reference<ui::TableView>("tableView", &CollectBlockPopup::tableView)
        .Field("dimdImage",
               AppendTo<CollectBlockPopup, host::render::UiImage>(&CollectBlockPopup::dimdImages))
        .Field("dimdText", AppendTo<CollectBlockPopup, host::text::Label>(&CollectBlockPopup::dimdTexts))
        .Action("OnClickClaim", [](CollectBlockPopup& c) { c.OnClickClaim(); });
    ui::AddPopupType<CollectBlockOpenPopup>(registry, CollectBlockOpenPopup::kName)
        .Reference<host::Node>("title", &CollectBlockOpenPopup::title)
        .Reference<host::Node>("description", &CollectBlockOpenPopup::description)
        .Reference<host::Node>("dragonBG", &CollectBlockOpenPopup::dragonBG)
        .Reference<host::Node>("continueButton", &CollectBlockOpenPopup::continueButton)
        .Reference<host::render::UiImage>("dragonBody", &CollectBlockOpenPopup::dragonBody)
        .Reference<host::animation::AnimatorComponent>("animator", &CollectBlockOpenPopup::animator);
    registry.Add<CollectBlockDragonChangeEventHandler>("CollectBlockDragonChangeEventHandler")
        .Reference<host::Node>("dragonBG", &CollectBlockDragonChangeEventHandler::dragonBG)
        .Reference<host::render::UiImage>("dragonBody", &CollectBlockDragonChangeEventHandler::dragonBody)
        .Reference<host::Node>("dragonRoot", &CollectBlockDragonChangeEventHandler::dragonRoot)
        .Action("OnChangeDragon", [](CollectBlockDragonChangeEventHandler& c) { c.OnChangeDragon(); });
    ui::AddPopupType<CollectBlockRewardAllPopup>(registry, CollectBlockRewardAllPopup::kName)
        .Reference<host::Node>("dragonRoot", &CollectBlockRewardAllPopup::dragonRoot)
        .Reference<host::Node>("continueButton", &CollectBlockRewardAllPopup::continueButton)
        .Reference<host::Node>("rewardRoot", &CollectBlockRewardAllPopup::rewardRoot);
    ui::AddPopupType<CollectBlockRewardPopup>(registry, CollectBlockRewardPopup::kName)
        .Reference<host::Node>("rewardRoot", &CollectBlockRewardPopup::rewardRoot);
}

// Covers the daily spin: the wheel and its dots, the popups and the main page's button. The order
// of the entries does not matter here, since each one only names a type and its members.
void RegisterDailySpinTypes(Registry& registry) {
    RegisterDailySpinTutorial(registry);
    registry.Add<DailySpinWheelHandler>("DailySpinWheelHandler");
    // The index is a plain number, not a link to a node, so it is parsed from the attribute at
    // once by a small setter.
    registry.Add<DailySpinDotHandler>("DailySpinDotHandler")
        .Field("index", [](DailySpinDotHandler& c, const host::prefab::Attribute& a) { c.index = a.Int(); });
    ui::AddPopupType<DailySpinPopup>(registry, DailySpinPopup::kName)
        .Reference<host::Node>("wheel", &DailySpinPopup::wheel)
        .Reference<DailySpinWheelHandler>("wheelFree", &DailySpinPopup::wheelFree)
        .Reference<DailySpinWheelHandler>("wheelBonus", &DailySpinPopup::wheelBonus)
        .Reference<host::animation::AnimatorComponent>("wheelFreeAnimator",
                                                       &DailySpinPopup::wheelFreeAnimator)
        .Reference<host::animation::AnimatorComponent>("wheelBonusAnimator",
                                                       &DailySpinPopup::wheelBonusAnimator)
        .Reference<host::Node>("wheelFreeRayEffect", &DailySpinPopup::wheelFreeRayEffect)
        .Reference<host::Node>("pin", &DailySpinPopup::pin)
        .Reference<host::render::UiImage>("titleImage", &DailySpinPopup::titleImage)
        .Reference<host::Node>("spinButton", &DailySpinPopup::spinButton)
        .Reference<host::text::Label>("spinButtonText", &DailySpinPopup::spinButtonText)
        .Reference<host::Node>("spinButtonCoin", &DailySpinPopup::spinButtonCoin)
        .Reference<ui::TimerHolder>("timerHolder", &DailySpinPopup::timerHolder)
        .Reference<host::Node>("itemAnimDestPos", &DailySpinPopup::itemAnimDestPos)
        .Reference<host::render::ParticleSystem>("buttonFlare", &DailySpinPopup::buttonFlare)
        .Action("OnClickSpin", [](DailySpinPopup& c) { c.OnClickSpin(); });
    ui::AddPopupType<DailySpinRewardPopup>(registry, DailySpinRewardPopup::kName)
        .Reference<host::Node>("rewardNormal", &DailySpinRewardPopup::rewardNormal)
        .Reference<RewardChest>("rewardChest", &DailySpinRewardPopup::rewardChest)
        .Reference<host::Node>("claimButton", &DailySpinRewardPopup::claimButton)
        .Reference<RewardDrawer>("rewardDrawr", &DailySpinRewardPopup::rewardDrawr);
    // Registered with no fields of its own, yet it has to be here so that its kName leads to a
    // type.
    ui::AddPopupType<DailySpinOpenPopup>(registry, DailySpinOpenPopup::kName);
    // Lists its members in full and does not use QuestButtonFields, because its parts differ from
    // a quest button's: it has separate nodes for the free and the bonus spin and no gauge.
    registry.Add<DailySpinButton>("DailySpinButton")
        .Reference<host::render::UiImage>("backgroumd", &DailySpinButton::backgroumd)
        .Reference<host::Node>("freeSpin", &DailySpinButton::freeSpin)
        .Reference<host::Node>("bonusSpin", &DailySpinButton::bonusSpin)
        .Reference<host::render::UiImage>("titleBG", &DailySpinButton::titleBG)
        .Reference<host::text::Label>("titleText", &DailySpinButton::titleText)
        .Reference<host::controls::Button>("button", &DailySpinButton::button)
        .Reference<ui::TimerHolder>("timerHolder", &DailySpinButton::timerHolder);
}

// The icon is an ordinary component and the offer is a popup, so they are registered in different
// ways although both have a timerText.
void RegisterBlackFridayTypes(Registry& registry) {
    registry.Add<BlackFridayIcon>("BlackFridayIcon")
        .Reference<host::text::Label>("timerText", &BlackFridayIcon::timerText)
        .Action("OnClickIcon", [](BlackFridayIcon& c) { c.OnClickIcon(); });
    ui::AddPopupType<BlackFridayPopup>(registry, BlackFridayPopup::kName)
        .Reference<host::text::Label>("timerText", &BlackFridayPopup::timerText)
        .Reference<host::text::Label>("priceText", &BlackFridayPopup::priceText)
        .Action("OnClickBuy", [](BlackFridayPopup& c) { c.OnClickBuy(); });
}

}  // namespace

void RegisterEventComponents(Registry& registry) {
    // DailyMissionButton stands for the whole set: it is the first type added below, so finding it
    // means that an earlier call has been here. If its tag is renamed, this test must be renamed
    // with it, or a second call would register everything again.
    if (registry.Find("DailyMissionButton")) return;  // once per registry
    auto missionButton = registry.Add<DailyMissionButton>("DailyMissionButton");
    // QuestButtonFields returns the same builder, so the daily quest's own image is chained onto
    // the shared fields.
    QuestButtonFields(missionButton)
        .Reference<host::render::UiImage>("targetImage", &DailyMissionButton::targetImage);
    auto missionPopup = ui::AddPopupType<DailyMissionPopup>(registry, DailyMissionPopup::kName);
    // The shared fields already bring the OnClickClaim and OnClickPlay actions. Only OnClickQuit
    // and the quest's own texts and images are left to add.
    CollectEventPopupFields(missionPopup)
        .Reference<host::text::Label>("description", &DailyMissionPopup::description)
        .Reference<host::render::UiImage>("questTargetImage", &DailyMissionPopup::questTargetImage)
        .Reference<host::render::UiImage>("questTargetImageSmall", &DailyMissionPopup::questTargetImageSmall)
        .Reference<host::text::Label>("rewardCoinCountText", &DailyMissionPopup::rewardCoinCountText)
        .Action("OnClickQuit", [](DailyMissionPopup& c) { c.OnClickQuit(); });
    RegisterCollectBlockTypes(registry);
    RegisterDailySpinTypes(registry);
    RegisterBlackFridayTypes(registry);
    RegisterSeasonPassComponents(registry);
}

// Unlike RegisterEventComponents, this has no test for an earlier call, so it is meant for a
// registry that InstallEvents has not filled.
void RegisterEventViewComponents(Registry& registry) {
    RegisterWinStreakComponents(registry);
    RegisterPiggyBankComponents(registry);
}

void ResetDueEvents() {
    // The managers are of different classes, and a braced list in a for loop needs one element
    // type, hence the casts to the shared base. An event that is not in this list is not restarted
    // here.
    for (CollectEventController* event :
         {static_cast<CollectEventController*>(&DailyMissionManager::Instance()),
          static_cast<CollectEventController*>(&CollectBlockManager::Instance()),
          static_cast<CollectEventController*>(&SeasonPassController::Instance())}) {
        // Events in any other status are left untouched, so a quest that is still running keeps
        // its progress when the main page is entered again.
        if (event->GetCurrentStatus() == CollectEventController::Status::NEED_RESET) event->ResetEvent();
    }
}

// The three tests are independent, so one win can count several times. A first-try win with 5
// moves left and 3 stars adds 1, 5 and 1 to the three mission types; a later win with 0 moves left
// and 2 stars adds nothing.
void CountLevelWon(bool firstTry, int remainMove, int stars) {
    DailyMissionManager& mission = DailyMissionManager::Instance();
    if (firstTry) mission.CountUpAchieveOf(DailyMissionType::FIRST_TRY_CLEAR, 1);
    // Adds the number of moves, not one per level. The test keeps a win on the last move from
    // reporting a count of zero.
    if (remainMove > 0) mission.CountUpAchieveOf(DailyMissionType::COLLECT_REMAIN_MOVE, remainMove);
    if (stars >= 3) mission.CountUpAchieveOf(DailyMissionType::CLEAR_3STAR, 1);
}

// The name must be the one under which the popup was registered, because the check hands over only
// this string and not the popup itself.
std::string DailyMissionPopupCheck::PopupName() const {
    return DailyMissionPopup::kName;
}

// All four conditions must hold: the player has reached the event, the goal is met, the reward has
// not been taken, and this clear has not been checked yet. The last one keeps a player who left
// the reward unclaimed from being shown the same popup again and again.
bool DailyMissionPopupCheck::CanShow() {
    DailyMissionManager& event = DailyMissionManager::Instance();
    return event.IsAvailableLevel() && event.IsClearCurrentQuest() && !event.DidReceivedCurrentReward() &&
           !event.DidCheckClearStatus();
}

std::string CollectBlockEndCheck::PopupName() const {
    return CollectBlockPopup::kName;
}

bool CollectBlockEndCheck::CanShow() {
    CollectBlockManager& event = CollectBlockManager::Instance();
    // Comes before both reasons below, so a player who has not reached the event is not told about
    // its end either.
    if (!event.IsAvailableLevel()) return false;
    // The same test as the daily quest's. If the track is complete but already claimed or checked,
    // the answer comes from the line below, so the end of the event can still be announced.
    if (event.IsClearCurrentQuest() && !event.DidReceivedCurrentReward() && !event.DidCheckClearStatus())
        return true;
    return event.NeedShowPopupEventOver();
}

std::string CollectBlockOpenCheck::PopupName() const {
    return CollectBlockOpenPopup::kName;
}

bool CollectBlockOpenCheck::CanShow() {
    // The week's announcement waits until the event's tutorial has pointed at the banner.
    CollectBlockManager& event = CollectBlockManager::Instance();
    // A count of 1 fails and 2 passes, so the announcement stays away from the first entry.
    // DidShowOpenPopup then stops it from coming back once it has been shown.
    return MainPageVisits::Count() > 1 && event.CanCollect() && !event.DidShowOpenPopup() &&
           CollectBlockTutorialPopup::IsClear();
}

// Tags are registered first, so the types are known before popup folders and pools point to
// prefabs that use them. The last steps give the play services plain pointers to the managers,
// which must therefore stay alive for as long as levels can be played.
void InstallEvents(host::App& app) {
    RegisterEventComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    InstallWinStreak(app);
    InstallPiggyBank(app);
    // A popup registered above needs its name in this list too. The piggy bank's popups are absent
    // because RegisterPiggyBankComponents sets their folder itself.
    for (const char* popup :
         {DailyMissionPopup::kName, CollectBlockPopup::kName, CollectBlockOpenPopup::kName,
          CollectBlockRewardAllPopup::kName, CollectBlockRewardPopup::kName, DailySpinPopup::kName,
          DailySpinRewardPopup::kName, DailySpinOpenPopup::kName, BlackFridayPopup::kName})
        ui::SetPopupPrefabFolder(popup, kPopupFolder);
    // The key given here is what users of the pool ask for, so it comes from the class that the
    // prefab carries and is not written out a second time.
    foundation::Pool::RegisterPrefabPool(CollectBlockItem::kPoolName, "events/collect_block_item", "Events");
    foundation::Pool::RegisterPrefabPool(CollectBlockDoubleScoreEffector::kPoolName,
                                         "events/collect_block_double_score_effector", "Events");
    InstallSeasonPass(app);
    // The board's rules report cleared pieces of the week's colour.
    app.Service<custom::PlayServices>().collectBlock = &CollectBlockManager::Instance();
    // ... and the special pieces a level sets off, for the daily quest.
    app.Service<custom::PlayServices>().dailyMission = &DailyMissionManager::Instance();
}

}  // namespace game

/*
 * Ties the league into the app: it tells the prefab registry how to build the league's components
 * and fill their references, then hooks the league into start-up, level end and the main page.
 * RegisterLeague is the entry point; it registers the components at once but leaves the event user
 * and the team listeners to one start-up stage and the unfinished reward to a later one. That
 * order matters, because finishing a reward gives up at once when no league user is registered.
 * The component tags include the group list shared with other events, which is registered first.
 */
#include "game/competitive/league_registration.h"

#include "foundation/scene/asset_pool.h"
#include "game/competitive/event_leaderboard.h"
#include "game/competitive/league_popups.h"
#include "game/competitive/league_rules.h"
#include "game/competitive/league_screens.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/ranking/hover_bubble.h"
#include "ui/ranking/ranking_helpers.h"
#include "ui/ranking/ranking_prefabs.h"

namespace game {

namespace {

using host::Node;
using host::controls::Button;
using host::prefab::Attribute;
using host::prefab::Registry;
using host::render::UiImage;
using host::text::Label;
using namespace game::league;

// Names the owner of both seam entries added in RegisterLeague, the level-end step and the side
// bar button.
constexpr const char* kFeature = "competitive";
constexpr const char* kPopupFolder = "competitive";

// Works for any component with these five members, so a group list can be registered without
// repeating them. The member calls need the template keyword because the builder's type depends on
// C. The two offsets are read as floats; the rest are references to other nodes or components.
template <class C>
void TableViewFields(Registry::Builder<C>& type) {
    type.template Reference<ui::TableView>("tableView", &C::tableView)
        .template Reference<Node>("myItemsTopRoot", &C::myItemsTopRoot)
        .template Reference<Node>("myItemsBottomRoot", &C::myItemsBottomRoot)
        .Field("pinnedBottomOffset", [](C& c, const Attribute& a) { c.pinnedBottomOffset = a.Float(); })
        .Field("pinnedTopOffset", [](C& c, const Attribute& a) { c.pinnedTopOffset = a.Float(); });
}

}  // namespace

void RegisterEventLeaderboardComponents(Registry& registry) {
    // VardaRushRoot is the last tag added below, so finding it means that the whole set is already
    // there. This lets each event that shows a group list call the function without knowing
    // whether another has done so; keep the tested tag last when adding more.
    if (registry.Find("VardaRushRoot")) return;
    ui::ranking::RegisterRankingComponents(registry);
    registry.Add<VardaRushHandler>("VardaRushHandler")
        .Reference<VardaRushTableView>("tableView", &VardaRushHandler::tableView);
    registry.Add<VardaRushRoot>("VardaRushRoot")
        .Reference<ui::ranking::HoverBubble>("showTeamBubble", &VardaRushRoot::showTeamBubble)
        .Reference<host::render::UiImage>("teamBubbleBadge", &VardaRushRoot::teamBubbleBadge)
        .Reference<VardaRushHandler>("vardaRush", &VardaRushRoot::vardaRush)
        .Reference<VardaRushStateIndicator>("stateIndicator", &VardaRushRoot::stateIndicator);
}

// Only the shared group list checks for an earlier registration; the league's own tags are added
// on each call, so call this once for a registry. The quoted names are what prefab data uses to
// address components and members, so renaming a member in C++ is harmless while changing its
// string is not.
void RegisterLeagueComponents(Registry& registry) {
    RegisterEventLeaderboardComponents(registry);
    registry.Add<LeagueTrophyHolder>("LeagueTrophyHolder")
        .Reference<Label>("rankText", &LeagueTrophyHolder::rankText);
    registry.Add<LeagueRewardHolder>("LeagueRewardHolder")
        .Reference<UiImage>("rewardImage", &LeagueRewardHolder::rewardImage);
    registry.Add<LeagueTimerHolder>("LeagueTimerHolder")
        .Reference<Label>("timerText", &LeagueTimerHolder::timerText);
    registry.Add<LeagueItem>("LeagueItem")
        .Reference<UiImage>("bg", &LeagueItem::bg)
        .Reference<Label>("rank", &LeagueItem::rank)
        .Reference<Label>("userName", &LeagueItem::userName)
        .Reference<Label>("userTeamName", &LeagueItem::userTeamName)
        .Reference<Label>("score", &LeagueItem::score)
        .Reference<LeagueRewardHolder>("rewardHolder", &LeagueItem::rewardHolder);
    // The builder is kept in a variable because TableViewFields takes it by non-const reference,
    // which a temporary can't bind to.
    auto table = registry.Add<LeagueTableView>("LeagueTableView");
    TableViewFields(table);
    registry.Add<LeagueButton>("LeagueButton")
        .Reference<Button>("button", &LeagueButton::button)
        .Reference<LeagueTrophyHolder>("trophyHolder", &LeagueButton::trophyHolder)
        .Reference<LeagueTimerHolder>("timerHolder", &LeagueButton::timerHolder)
        .Reference<Node>("timerRoot", &LeagueButton::timerRoot)
        .Reference<Label>("labelText", &LeagueButton::labelText)
        .Reference<Node>("scaleRoot", &LeagueButton::scaleRoot)
        .Reference<Node>("gainTf", &LeagueButton::gainTf)
        .Reference<Label>("gainCountText", &LeagueButton::gainCountText);
    registry.Add<LeagueButtonDelegate>("LeagueButtonDelegate")
        .Reference<LeagueButton>("leagueButton", &LeagueButtonDelegate::leagueButton);
    registry.Add<LeagueJoinPopupCore>("LeagueJoinPopupCore")
        .Reference<Button>("continueButton", &LeagueJoinPopupCore::continueButton)
        .Reference<Button>("closeButton", &LeagueJoinPopupCore::closeButton);
    // The root is the shared VardaRushRoot, one reason why the event list's tags are registered at
    // the top of this function.
    registry.Add<LeaguePopupCore>("LeaguePopupCore")
        .Reference<VardaRushRoot>("root", &LeaguePopupCore::root)
        .Reference<Button>("claimButton", &LeaguePopupCore::claimButton)
        .Reference<Button>("closeButton", &LeaguePopupCore::closeButton)
        .Reference<Button>("smallCloseButton", &LeaguePopupCore::smallCloseButton)
        .Reference<Button>("continueButton", &LeaguePopupCore::continueButton)
        .Reference<Node>("noRewardRoot", &LeaguePopupCore::noRewardRoot)
        .Reference<LeagueTrophyHolder>("soloTrophyHolder", &LeaguePopupCore::soloTrophyHolder)
        .Reference<Node>("hasRewardRoot", &LeaguePopupCore::hasRewardRoot)
        .Reference<LeagueTrophyHolder>("trophyHolder", &LeaguePopupCore::trophyHolder)
        .Reference<LeagueRewardHolder>("rewardHolder", &LeaguePopupCore::rewardHolder)
        .Reference<LeagueTimerHolder>("timerHolder", &LeaguePopupCore::timerHolder);
    registry.Add<LeagueGainRewardPopupCore>("LeagueGainRewardPopupCore")
        .Reference<LeagueTrophyHolder>("trophyHolder", &LeagueGainRewardPopupCore::trophyHolder)
        .Reference<LeagueRewardHolder>("rewardHolder", &LeagueGainRewardPopupCore::rewardHolder)
        .Reference<Button>("tapButton", &LeagueGainRewardPopupCore::tapButton);
    // Each popup is registered under the same kName that the handlers pass to the popup manager,
    // so the tag and the name used to open it can't drift apart.
    ui::AddPopupType<LeagueJoinPopup>(registry, LeagueJoinPopup::kName)
        .Reference<LeagueJoinPopupCore>("core", &LeagueJoinPopup::core);
    ui::AddPopupType<LeaguePopup>(registry, LeaguePopup::kName)
        .Reference<LeaguePopupCore>("core", &LeaguePopup::core);
    ui::AddPopupType<LeagueGainRewardPopup>(registry, LeagueGainRewardPopup::kName)
        .Reference<LeagueGainRewardPopupCore>("core", &LeagueGainRewardPopup::core);
}

// The user is later found by its key through VardaLeagueHelper. Until this has run, the helper's
// awaited calls return empty or failed answers without reaching the event service.
void RegisterLeagueUser() {
    platform::varda::VardaHelper::SetVardaUser(host::MakeRef<VardaLeagueUser>());
}

// Call once while the app is being set up, before its start-up stages run, since two of the steps
// only queue work for those stages.
void RegisterLeague(host::App& app) {
    RegisterLeagueComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // The user is registered before the listeners are set up. ExternalFunctionsDelegate::Init
    // ignores a repeat call, so it can't listen twice.
    app.OnStartup(host::StartupStage::AfterAssembliesLoaded, [] {
        RegisterLeagueUser();
        league::ExternalFunctionsDelegate::Init();
        TeamDelegate::Init();
    });
    // A season paid and not confirmed is confirmed once the event service has started.
    app.OnStartup(host::StartupStage::AfterSceneLoad,
                  [] { host::App::Get().Tasks().Start(LeagueRewards::FinishPending()); });
    // The folder is set for each name separately, so a new league popup has to be added to this
    // list as well as to the registered types.
    for (const char* popup : {LeagueJoinPopup::kName, LeaguePopup::kName, LeagueGainRewardPopup::kName})
        ui::SetPopupPrefabFolder(popup, kPopupFolder);
    // The pool name comes from LeagueItem itself, so code that asks for a row by that constant
    // reaches this pool.
    foundation::Pool::RegisterPrefabPool(LeagueItem::kPoolName, "competitive/league_item", "Competitive");
    // A won level earns a crown while the player holds a league group, after the star rush's and
    // the race's submits; not awaited.
    app.Service<LevelEndSeam>().reported.Add({.feature = kFeature, .order = 300, .run = [](int) {
                                                  // Without league data there is no group to score in,
                                                  // so the won level sends nothing. The number passed
                                                  // to the step is not used.
                                                  if (VardaLeagueHelper::GetMyData())
                                                      VardaLeagueHelper::Submit();
                                                  // Submit has only handed its work to the app's
                                                  // tasks, so the step is done at once and a slow
                                                  // server can't hold up the end of the level.
                                                  return host::Task<>::Done();
                                              }});
    // This order places the button among the side bar's entries; it belongs to a different list
    // from the level-end order above, and the equal number links nothing.
    app.Service<MainPageSeam>().sideBar.Add({.feature = kFeature,
                                             .order = 300,
                                             .column = "Right",
                                             .name = "League",
                                             .prefab = "competitive/league_button"});
}

}  // namespace game

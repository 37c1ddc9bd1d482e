/*
 * Makes the leaderboard's components known to the prefab registry and ties the feature into
 * start-up, level end and the main page. RegisterLeaderboard is the entry point: it registers the
 * components, queues the service's set-up for a later start-up stage, then adds the popup folder,
 * the row pools and the seam entries. The small parsers at the top turn prefab attribute texts
 * into the enums of leaderboard_data.h. Player levels leave here by two ways, a one-time upload at
 * start-up and one after each reported level, both through LeaderboardDataHelper.
 */
#include "game/leaderboard/leaderboard_registration.h"

#include <memory>

#include "foundation/scene/asset_pool.h"
#include "foundation/utility/text.h"
#include "game/economy/progress/player_info.h"
#include "game/leaderboard/leaderboard_data.h"
#include "game/leaderboard/leaderboard_screen.h"
#include "game/leaderboard/leaderboard_table.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "game/seams/side_bar_icon.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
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
using namespace game::leaderboard;

constexpr const char* kFeature = "leaderboard";

// Reads a comma-separated list and keeps its order, so "Local,Global" gives Local, then Global. A
// name that matches none of the three is dropped, and an empty result is possible.
std::vector<SubGroup> SubGroupsOf(const Attribute& attribute) {
    std::vector<SubGroup> groups;
    for (const std::string& name : foundation::SplitList(attribute.Text(), ',')) {
        if (name == "Global") groups.push_back(SubGroup::Global);
        if (name == "Local") groups.push_back(SubGroup::Local);
        if (name == "HallOfFame") groups.push_back(SubGroup::HallOfFame);
    }
    return groups;
}

// Anything other than "Team" or "Friends", a misspelt name included, falls back to Players.
Group GroupOf(const Attribute& attribute) {
    const std::string_view name = attribute.Text();
    return name == "Team" ? Group::Team : name == "Friends" ? Group::Friends : Group::Players;
}

// Uses the list parser for a single value: the first known name wins, and a text without one gives
// Global.
SubGroup SubGroupOf(const Attribute& attribute) {
    const std::vector<SubGroup> groups = SubGroupsOf(attribute);
    return groups.empty() ? SubGroup::Global : groups.front();
}

host::render::Rgba Colour(const Attribute& attribute) {
    return attribute.Colour();
}

// The side bar's trophy: always offered, it opens the leaderboard.
class LeaderboardButton : public SideBarIcon {
  public:
    // May be set by the prefab's "button" reference; when it is not, Start looks for a Button on
    // the component itself.
    host::Handle<Button> button;
    bool CanShow() const override { return true; }
    void OnClickButton() {
        ExternalFunctionsDelegate::PlayButtonClickSound();
        ui::PopupManager::Instance().Show(LeaderboardPopup::kName);
    }

  protected:
    void Start() override {
        if (!button) button = GetComponent<Button>();
        // The handler captures this, so its subscription is kept in click_ as part of the same
        // object. Without a live button nothing is connected and the icon does not react.
        if (Button* live = button.Get()) click_ = live->onClick.Connect([this] { OnClickButton(); });
    }

  private:
    host::Subscription click_;
};

// An earlier player's level goes up once, when the service is ready.
host::Task<> UploadFirstLevel() {
    // When the wait ends without a ready service the task gives up, and it is started only once
    // per start-up. The migration question comes after the wait because it is put to that same
    // service.
    if (!co_await platform::quorrel::QuorrelHelper::WaitReady(60)) co_return;
    if (!platform::quorrel::QuorrelHelper::IsNeedMigration()) co_return;
    // Index 0 is sent as level 1, the same counting as in OnChangeMyTeamData.
    const int level = PlayerInfo::HighestClearedLevelIndex() + 1;
    LeaderboardDataHelper::UploadPlayerData(level, level);
}

template <class C>
void RowLook(Registry::Builder<C>& type) {
    // The two references shared by player and team rows. C must have members named drawInfo and
    // spriteInfo. The template keyword is required because the builder's type depends on C.
    type.template Reference<LeaderboardItemDrawInfo>("drawInfo", &C::drawInfo)
        .template Reference<LeaderboardItemSpriteInfo>("spriteInfo", &C::spriteInfo);
}

}  // namespace

void RegisterLeaderboardComponents(Registry& registry) {
    // LeaderboardRoot stands for the whole set: once it is registered, a repeated call returns
    // without adding the types a second time. A component added to this function is covered by the
    // same check.
    if (registry.Find("LeaderboardRoot")) return;
    // The ranking components come first; LeaderboardRoot refers to one of their namespace, the
    // HoverBubble.
    ui::ranking::RegisterRankingComponents(registry);
    // Two looks for one row: the plain fields and their "my" counterparts. The outline fields
    // write into the nested fontMaterial and myFontMaterial, so the attribute names differ from
    // the member names.
    registry.Add<LeaderboardItemDrawInfo>("LeaderboardItemDrawInfo")
        .Field("titleColor", [](LeaderboardItemDrawInfo& c, const Attribute& a) { c.titleColor = Colour(a); })
        .Field("labelColor", [](LeaderboardItemDrawInfo& c, const Attribute& a) { c.labelColor = Colour(a); })
        .Field("myTitleColor",
               [](LeaderboardItemDrawInfo& c, const Attribute& a) { c.myTitleColor = Colour(a); })
        .Field("myLabelColor",
               [](LeaderboardItemDrawInfo& c, const Attribute& a) { c.myLabelColor = Colour(a); })
        .Field("outline",
               [](LeaderboardItemDrawInfo& c, const Attribute& a) { c.fontMaterial.outline = a.Float(); })
        .Field("outlineColour", [](LeaderboardItemDrawInfo& c,
                                   const Attribute& a) { c.fontMaterial.outlineColour = Colour(a); })
        .Field("myOutline",
               [](LeaderboardItemDrawInfo& c, const Attribute& a) { c.myFontMaterial.outline = a.Float(); })
        .Field("myOutlineColour", [](LeaderboardItemDrawInfo& c, const Attribute& a) {
            c.myFontMaterial.outlineColour = Colour(a);
        });
    // Sprites are kept by name, not as references. The text is copied into a string, so the
    // component does not depend on the attribute after loading.
    registry.Add<LeaderboardItemSpriteInfo>("LeaderboardItemSpriteInfo")
        .Field("bgSprite",
               [](LeaderboardItemSpriteInfo& c, const Attribute& a) { c.bgSprite = std::string(a.Text()); })
        .Field("textBGSprite", [](LeaderboardItemSpriteInfo& c,
                                  const Attribute& a) { c.textBGSprite = std::string(a.Text()); })
        .Field("myBGSprite",
               [](LeaderboardItemSpriteInfo& c, const Attribute& a) { c.myBGSprite = std::string(a.Text()); })
        .Field("myTextBGSprite", [](LeaderboardItemSpriteInfo& c, const Attribute& a) {
            c.myTextBGSprite = std::string(a.Text());
        });
    // The builder is held in a variable because RowLook adds its two references to it before the
    // chain of the row's own parts goes on.
    auto player = registry.Add<LeaderboardPlayerItem>("LeaderboardPlayerItem");
    RowLook(player);
    player.Reference<UiImage>("medal", &LeaderboardPlayerItem::medal)
        .Reference<UiImage>("bg", &LeaderboardPlayerItem::bg)
        .Reference<UiImage>("teamBadge", &LeaderboardPlayerItem::teamBadge)
        .Reference<UiImage>("starTextBG", &LeaderboardPlayerItem::starTextBG)
        .Reference<UiImage>("levelTextBG", &LeaderboardPlayerItem::levelTextBG)
        .Reference<Label>("rank", &LeaderboardPlayerItem::rank)
        .Reference<Label>("userName", &LeaderboardPlayerItem::userName)
        .Reference<Label>("userTeamName", &LeaderboardPlayerItem::userTeamName)
        .Reference<Label>("starLabel", &LeaderboardPlayerItem::starLabel)
        .Reference<Label>("starCount", &LeaderboardPlayerItem::starCount)
        .Reference<Label>("levelLabel", &LeaderboardPlayerItem::levelLabel)
        .Reference<Label>("levelCount", &LeaderboardPlayerItem::levelCount);
    // Same pattern as the player row, with capacity and score in place of stars and level.
    auto team = registry.Add<LeaderboardTeamItem>("LeaderboardTeamItem");
    RowLook(team);
    team.Reference<UiImage>("medal", &LeaderboardTeamItem::medal)
        .Reference<UiImage>("bg", &LeaderboardTeamItem::bg)
        .Reference<UiImage>("teamBadge", &LeaderboardTeamItem::teamBadge)
        .Reference<UiImage>("capacityTextBG", &LeaderboardTeamItem::capacityTextBG)
        .Reference<UiImage>("scoreTextBG", &LeaderboardTeamItem::scoreTextBG)
        .Reference<Label>("rank", &LeaderboardTeamItem::rank)
        .Reference<Label>("teamName", &LeaderboardTeamItem::teamName)
        .Reference<Label>("capacityLabel", &LeaderboardTeamItem::capacityLabel)
        .Reference<Label>("capacityText", &LeaderboardTeamItem::capacityText)
        .Reference<Label>("scoreLabel", &LeaderboardTeamItem::scoreLabel)
        .Reference<Label>("scoreText", &LeaderboardTeamItem::scoreText);
    // Friend rows take no drawInfo or spriteInfo here, so RowLook is not used; they have a
    // userProfile image instead.
    registry.Add<LeaderboardFriendItem>("LeaderboardFriendItem")
        .Reference<UiImage>("medal", &LeaderboardFriendItem::medal)
        .Reference<UiImage>("bg", &LeaderboardFriendItem::bg)
        .Reference<UiImage>("teamBadge", &LeaderboardFriendItem::teamBadge)
        .Reference<UiImage>("userProfile", &LeaderboardFriendItem::userProfile)
        .Reference<Label>("rank", &LeaderboardFriendItem::rank)
        .Reference<Label>("userName", &LeaderboardFriendItem::userName)
        .Reference<Label>("userTeamName", &LeaderboardFriendItem::userTeamName)
        .Reference<Label>("levelCount", &LeaderboardFriendItem::levelCount);
    registry.Add<LeaderboardTableView>("LeaderboardTableView")
        .Reference<ui::TableView>("tableView", &LeaderboardTableView::tableView)
        .Reference<Node>("myItemsRoot", &LeaderboardTableView::myItemsRoot)
        .Reference<Node>("backgroundCurtain", &LeaderboardTableView::backgroundCurtain);
    // The three fields are parsed independently. Nothing here checks that defaultSubGroupType is
    // among supportSubGroupTypes, so the prefab has to keep them consistent. A button without a
    // readable default gets Global.
    registry.Add<GroupButton>("GroupButton")
        .Field("groupType", [](GroupButton& c, const Attribute& a) { c.groupType = GroupOf(a); })
        .Field("supportSubGroupTypes",
               [](GroupButton& c, const Attribute& a) { c.supportSubGroupTypes = SubGroupsOf(a); })
        .Field("defaultSubGroupType",
               [](GroupButton& c, const Attribute& a) { c.defaultSubGroupType = SubGroupOf(a); })
        .Reference<Node>("activatedImage", &GroupButton::activatedImage)
        .Reference<Node>("deactivatedImage", &GroupButton::deactivatedImage);
    registry.Add<SubGroupButton>("SubGroupButton")
        .Field("subGroupType", [](SubGroupButton& c, const Attribute& a) { c.subGroupType = SubGroupOf(a); })
        .Reference<Node>("activatedImage", &SubGroupButton::activatedImage)
        .Reference<Node>("deactivatedImage", &SubGroupButton::deactivatedImage);
    registry.Add<LeaderboardGroupButtonHandler>("LeaderboardGroupButtonHandler");
    // The handler is given two tables of the same type, told apart only by these attribute names.
    registry.Add<LeaderboardHandler>("LeaderboardHandler")
        .Reference<LeaderboardTableView>("firstTable", &LeaderboardHandler::firstTable)
        .Reference<LeaderboardTableView>("secondTable", &LeaderboardHandler::secondTable);
    registry.Add<LeaderboardRoot>("LeaderboardRoot")
        .Reference<LeaderboardGroupButtonHandler>("groupBtnHandler", &LeaderboardRoot::groupBtnHandler)
        .Reference<ui::ranking::HoverBubble>("showTeamBubble", &LeaderboardRoot::showTeamBubble)
        .Reference<UiImage>("teamBubbleBadge", &LeaderboardRoot::teamBubbleBadge)
        .Reference<LeaderboardHandler>("leaderboard", &LeaderboardRoot::leaderboard)
        .Reference<LeaderboardStateIndicator>("stateIndicator", &LeaderboardRoot::stateIndicator)
        .Field("supportGroupTypes", [](LeaderboardRoot& c, const Attribute& a) {
            // Cleared first so that the prefab's list replaces the groups already there instead of
            // adding to them. "Team,Friends" gives exactly those two, in that order. Unlike in
            // SubGroupsOf, an unknown name is not dropped but becomes Players.
            c.supportGroupTypes.clear();
            for (const std::string& name : foundation::SplitList(a.Text(), ','))
                c.supportGroupTypes.push_back(name == "Team"      ? Group::Team
                                              : name == "Friends" ? Group::Friends
                                                                  : Group::Players);
        });
    // The popup itself carries one reference, its root; the bubble, tables and state indicator
    // hang from LeaderboardRoot.
    ui::AddPopupType<LeaderboardPopup>(registry, LeaderboardPopup::kName)
        .Reference<LeaderboardRoot>("root", &LeaderboardPopup::root);
    registry.Add<LeaderboardButton>("LeaderboardButton")
        .Reference<Button>("button", &LeaderboardButton::button);
}

void RegisterLeaderboard(host::App& app) {
    // Done at once, not in the start-up callback, so the component types are known before prefabs
    // using them are loaded through this registry.
    RegisterLeaderboardComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    app.OnStartup(host::StartupStage::AfterAssembliesLoaded, [] {
        // The order matters: the hooks are in place before Install, so the service can ask them
        // for the player's name and team from the start. Init subscribes to team news in between,
        // and the first upload is started last.
        platform::quorrel::QuorrelHelper::SetExternalFunctionsDelegate(
            std::make_shared<ExternalFunctionsDelegate>());
        ExternalFunctionsDelegate::Init();
        platform::quorrel::QuorrelHelper::Install();
        // Started as a task of its own, since it waits for the service; the start-up callback
        // returns without waiting for it.
        host::App::Get().Tasks().Start(UploadFirstLevel());
    });
    ui::SetPopupPrefabFolder(LeaderboardPopup::kName, "leaderboard");
    // One pool per group, because each group shows its own kind of row. The pool name comes from
    // LeaderboardItem::PoolName, which code taking rows from the pool must use as well. Players
    // gives the prefab "leaderboard/player_item", and a group added to the enum would need its own
    // branch here, as the last one catches everything else.
    for (Group group : {Group::Players, Group::Team, Group::Friends})
        foundation::Pool::RegisterPrefabPool(
            LeaderboardItem::PoolName(group),
            "leaderboard/" + std::string(group == Group::Players ? "player_item"
                                         : group == Group::Team  ? "team_item"
                                                                 : "friend_item"),
            "Leaderboard");
    // A won level's number goes up as both scores, after the team's; nothing waits for it.
    app.Service<LevelEndSeam>().reported.Add({.feature = kFeature, .order = 200, .run = [](int reachedLevel) {
                                                  // The level arrives as a number already, so no 1 is
                                                  // added here as there is for the highest cleared
                                                  // index.
                                                  LeaderboardDataHelper::UploadPlayerData(reachedLevel,
                                                                                          reachedLevel);
                                                  // The entry has to return a task; a finished one
                                                  // lets the caller go straight on.
                                                  return host::Task<>::Done();
                                              }});
    auto& page = app.Service<MainPageSeam>();
    // The rankings are fetched again on the way through the transit page, after the team's
    // refresh; the page goes on before they come.
    page.transit.Add({.feature = kFeature, .order = 200, .start = [] {
                          platform::quorrel::QuorrelHelper::UpdateAllCaches();
                      }});
    // The prefab named here is expected to carry the LeaderboardButton registered above, whose tap
    // opens the popup.
    page.sideBar.Add({.feature = kFeature,
                      .order = 400,
                      .column = "Right",
                      .name = "Leaderboard",
                      .prefab = "leaderboard/leaderboard_button"});
}

}  // namespace game

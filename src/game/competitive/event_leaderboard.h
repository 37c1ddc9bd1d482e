#pragma once
// The events' group list: the screen template that the star rush and the league show their
// ranking groups in, inside their popups.
//
// - `VardaRushRoot` is the top of it. A popup's core calls `Init(user)` and `Refresh()` when the
//   popup is about to show and `Abandon()` when the player claims or leaves.
// - `VardaRushHandler` fetches the group of one event user from the event service and reports
//   its state (nothing, loading, connected, disconnected) to the first state listener among its
//   ancestors, the root, which shows the loading or the disconnected overlay. A new redraw, a
//   refresh or an abandon drops a fetch still under way: its answer is never applied.
// - `VardaRushTableView` is the ranking screens' shared list view (ui/ranking/ranking_list.h)
//   filled with the group's rows, each a pooled row made by the event's `VardaRushItemCreator`;
//   it keeps a copy of the player's own row pinned at the top or the bottom while the real one is
//   scrolled out of view. All rows have the pinned row's size.
// - A tap on the own row (or its pinned copy) scrolls to it; on another player's row with a team
//   it shows the team bubble there, and a tap on the bubble opens that team's details.
// - `TeamDelegate` is the template's side of teams: the badge sprites and the team details.
//
// Each event fills in the row (`VardaRushItem`), its creator and the list view; the league's are
// in league_screens.h.

#include <any>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/scene/asset_pool.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/input/input.h"
#include "host/scene/component.h"
#include "platform/events/varda_helper.h"
#include "platform/events/varda_my_data.h"
#include "platform/team/team_records.h"
#include "ui/ranking/ranking_list.h"

namespace host::render {
struct Sprite;
class UiImage;
}  // namespace host::render
namespace ui::ranking {
class HoverBubble;
}

namespace game {

using VardaRushState = ui::ranking::RankingState;

using VardaItemRef = host::Ref<platform::varda::VardaItemData>;

class IVardaRushItemClickListener {
  public:
    virtual ~IVardaRushItemClickListener() = default;
    virtual void OnClickVardaRushItem(const VardaItemRef& data, glm::vec2 position) = 0;
    virtual void OnClickMyVardaRushItem(const VardaItemRef& data, glm::vec2 position) = 0;
};

class IVardaRushStateListener {
  public:
    virtual ~IVardaRushStateListener() = default;
    virtual void OnChangeRushState(VardaRushState state) = 0;
};

// One row of the list; each event draws its own.
class VardaRushItem : public host::Component, public host::input::IPointerClickHandler {
  public:
    VardaItemRef Data;

    // Own row: the listener scrolls to it. Another player's row with a team: the listener shows
    // the team bubble. Either way the click sound first.
    void OnPointerClick(host::input::PointerEvent& event) override;
    // Where the team bubble points, in world space.
    virtual glm::vec2 MyPosition() const = 0;
    virtual bool IsMyItem() const = 0;
    virtual bool HasTeam() const = 0;
    virtual void SetData(const VardaItemRef& data) { Data = data; }
    virtual void PlayClickSound() = 0;
};

class VardaRushItemCreator {
  public:
    virtual ~VardaRushItemCreator() = default;
    virtual VardaRushItem* Create(host::Node& parent, const VardaItemRef& data) = 0;
    // Gives the row back to its pool at once.
    virtual void Destroy(host::Node& row);

  protected:
    // The pooled row `itemName` under `parent` at scale one, filled with `data` when there is one.
    template <class TItem>
    TItem* CreateInternal(host::Node& parent, const std::string& itemName, const VardaItemRef& data);
};

class VardaRushTableView : public ui::ranking::RankingListView {
  public:
    host::Handle<host::Node> myItemsTopRoot;
    host::Handle<host::Node> myItemsBottomRoot;
    // How far past the viewport's lower and upper edges the own row may go before its pinned
    // copy shows (content units; the layout's choice).
    float pinnedBottomOffset = 0;
    float pinnedTopOffset = 0;

    std::vector<VardaItemRef> itemDatas;
    const std::vector<VardaItemRef> dummyEmptyDatas;

    virtual VardaRushItemCreator& ItemCreator() = 0;
    virtual bool HasRank() const = 0;
    virtual VardaItemRef MyItemData() const = 0;

    std::string Name() const;
    void SetActiveObject(bool active);
    void SetItemDatas(std::vector<VardaItemRef> list) { itemDatas = std::move(list); }
    void UpdateData(std::vector<VardaItemRef> list) { itemDatas = std::move(list); }
    void FocusOnTop();
    void ScrollToItem(int index);
    void Abandon();
    void PrepareMyItem();
    void UpdateMyItem();
    void CheckAndActiveMyItem();
    VardaRushItem* MyItemTop();
    VardaRushItem* MyItemBottom();

  protected:
    int RowCount() const override { return static_cast<int>(itemDatas.size()); }
    host::Node* MakeRow(host::Node& content, int index) override;
    void ReleaseRow(host::Node& row) override { ItemCreator().Destroy(row); }
    void MakeSizeRow() override { MyItemTop(); }
    void OnScrolled() override {
        if (HasRank()) CheckAndActiveMyItem();
    }

  private:
    VardaRushItem* MakePinned(host::Node* parent, bool top);
    host::Handle<VardaRushItem> myItemTop_;
    host::Handle<VardaRushItem> myItemBottom_;
};

using VardaRushStateIndicator = ui::ranking::RankingStateIndicator;

class VardaRushHandler : public host::Component {
  public:
    static constexpr const char* kTrackerName = "VardaHelper.Instance.GetLeaderboardData";

    host::Handle<VardaRushTableView> tableView;
    host::Ref<platform::varda::IVardaUser> vardaUser;
    std::vector<VardaItemRef> itemDatas;

    void Init(host::Ref<platform::varda::IVardaUser> user) { vardaUser = std::move(user); }
    VardaRushState State() const noexcept { return state_; }
    // Only a change is reported, to the first state listener among the ancestors.
    void SetState(VardaRushState state);
    void Abandon();
    void Redraw();
    void ScrollToItem(int index);

  protected:
    void OnDropped() override { fetches_.Close(); }

  private:
    host::Task<> UpdateList(host::Handle<VardaRushTableView> target);
    IVardaRushStateListener* stateListener_ = nullptr;
    VardaRushState state_ = VardaRushState::None;
    host::TaskScope fetches_{"VardaRushHandler"};
};

class VardaRushRoot : public host::Component,
                      public IVardaRushItemClickListener,
                      public IVardaRushStateListener {
  public:
    static constexpr const char* kWhereOpened = "ByVardaRush";

    host::Handle<ui::ranking::HoverBubble> showTeamBubble;
    host::Handle<host::render::UiImage> teamBubbleBadge;  // drawn with the tapped row's team badge
    host::Handle<VardaRushHandler> vardaRush;
    host::Handle<VardaRushStateIndicator> stateIndicator;
    // Every change of the list's state, after the indicator has shown it.
    host::Signal<VardaRushState> StateChanged;

    void Init(platform::varda::IVardaUser* user);
    void Refresh();
    void Abandon();

    void OnClickVardaRushItem(const VardaItemRef& data, glm::vec2 position) override;
    void OnClickMyVardaRushItem(const VardaItemRef& data, glm::vec2 position) override;
    void OnChangeRushState(VardaRushState state) override;
    void OnClickShowTeamBubble(const std::any& data);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Subscription bubbleClicked_;
};

// The template's side of teams. `BeforeTeamId` follows the player's team from start-up on, and
// `OnChangeTeam` tells of each change.
struct TeamDelegate {
    static constexpr const char* kNoTeamId = "team_id_cannot_exist";
    static constexpr const char* kBeforeTeamId = "BEFORE_TEAMID_CANNOT_EXIST";

    // Listens to the team controller's news of the player and the team; once, at start-up.
    static void Init();
    static void OnChangeMyTeamData(const platform::band::User& user, const platform::band::Team& team);
    static std::string MyTeamId();
    static const std::string& BeforeTeamId();
    static host::Signal<const std::string&>& OnChangeTeam();
    // "img_teamBadge_01" for badge 0: one-based, two digits at least.
    static std::string TeamBadgeSpriteName(int badgeIndex);
    static const host::render::Sprite* GetTeamBadgeSprite(int badgeIndex);
    // The team's details; when the player joins from them, the main page's team tab.
    static void ShowTeamInfoPopup(const std::string& teamId);
};

// ---- templates

template <class TItem>
TItem* VardaRushItemCreator::CreateInternal(host::Node& parent, const std::string& itemName,
                                            const VardaItemRef& data) {
    TItem* item = foundation::Pool::GetItem<TItem>(itemName, &parent);
    if (!item) return nullptr;
    item->GetNode().SetLocalScale({1, 1, 1});
    if (data) item->SetData(data);
    return item;
}

}  // namespace game

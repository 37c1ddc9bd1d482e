#pragma once
// The main page's Team tab and the root of the team screens in it.
//
// - TeamTab (the main page's tab) makes the game's rules and hands them to the screens; the
//   swiper's refreshes and each coming into view make the screens read the player's team again.
// - TeamScreens shows one of: the lock (teams not open yet), "no connection", the views of a
//   player without a team (team list, search, create, switched by the top node's buttons), or
//   the views of a member (the summary and the chat). It keeps the tab's badges of lives requests
//   ("team/send_heart/<chat id>", "team/req_heart") and join requests ("team/join_req/<chat id>")
//   up to date from the team chat. A player who leaves or loses a team lands on the team list.

#include <array>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/render/image.h"
#include "host/scene/component.h"
#include "platform/team/band.h"
#include "platform/team/team_records.h"
#include "ui/list/tab_swiper.h"

namespace host::controls {
class Button;
}
namespace host::render {
class Canvas;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game::team {

class BandCustom;
class TeamInfoHolder;

enum class TabIndex { Join = 0, Search = 1, Create = 2 };

class ITeamTopNodeListener {
  public:
    virtual ~ITeamTopNodeListener() = default;
    virtual void OnClickTab(TabIndex tabIndex) = 0;
};

// A view that the top node switches.
class TeamUIBase : public host::Component {
  public:
    virtual void Deactivate();
    virtual void Activate();
    virtual void Redraw() {}
    virtual void Abandon() = 0;
    // Draws again what the view shows of my requests (a row's "Join" or "Pending"), keeping
    // what it holds.
    virtual void RefreshRows() {}
};

// A member's summary of the team.
class MyTeamUI : public TeamUIBase {
  public:
    host::Handle<TeamInfoHolder> teamInfoHolder;
    void Abandon() override {}

  protected:
    void OnEnable() override;
};

// The row of the three tab buttons over a player's views without a team.
class TeamTopNodeHandler : public host::Component {
  public:
    std::array<host::Handle<host::controls::Button>, 3> buttons;  // in TabIndex order
    std::array<host::Handle<host::render::Canvas>, 3> buttonCanvases;
    std::array<host::Handle<host::text::Label>, 3> buttonTexts;
    host::render::Rgba textColor{255, 255, 255, 255};
    host::render::Rgba textDimdColor{200, 180, 230, 255};
    ITeamTopNodeListener* listener = nullptr;  // an ancestor: it outlives this row

    void Init();
    void OnClickTab(int tabIndex);
    // An index that is none of the row's tabs is refused with a logged assertion and changes
    // nothing.
    void SetCurrentTab(TabIndex tabIndex);
    TabIndex CurrentTab() const noexcept { return current_; }

  protected:
    void OnEnable() override { SetCurrentTab(TabIndex::Join); }

  private:
    bool HasTab(int tabIndex) const;
    TabIndex current_ = TabIndex::Join;
};

class TeamScreens : public host::Component, public ITeamTopNodeListener {
  public:
    host::Handle<host::Node> noConnection;
    host::Handle<host::Node> lockUI;
    host::Handle<host::Node> unLockUI;
    host::Handle<host::Node> tutorial;
    host::Handle<TeamTopNodeHandler> topNodeHandler;
    host::Handle<host::Node> soloGO;
    host::Handle<TeamUIBase> joinUI;
    host::Handle<TeamUIBase> searchUI;
    host::Handle<TeamUIBase> createUI;
    host::Handle<host::Node> groupGO;
    TabIndex CurrentTabIndex = TabIndex::Join;

    // Once per main page: starts the team module with the game's rules.
    void Init(const host::Ref<platform::band::Band>& band);
    // Reads the player's team state again; the answer comes through the my-data notification.
    void Refresh();
    // Sends the player's score to the team's server; nothing waits for it.
    static void UpdateScore(int level, int crown = -1);
    void OnClickTab(TabIndex tabIndex) override;
    // The tutorial's join button. While no guild exists yet it offers to found the first, and
    // its tap opens the create view.
    void OnClickJoin();
    // The team list found no guild at all (or found some again).
    void SetNoGuildsYet(bool none);
    // The tutorial's nudge stands on the tab or in the tutorial over it.
    bool TutorialNudgeShown() const { return tutorial && tutorial->IsActiveInHierarchy(); }

    void OnChangeDBConnection(bool connected);
    void OnChangeMyData(const platform::band::User& user, const platform::band::Team& team);
    void UpdateChat(const std::vector<platform::band::ChatMessage>& chats);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ActiveOneOfLockUIAndUnlockUI(bool isLock);
    void KeepMyLevel();
    TeamUIBase* ViewOf(TabIndex index) const;
    host::Task<> ConnectSocket();
    host::Subscriptions notifications_;
    bool shownOnce_ = false;
    bool hadTeam_ = false;
    bool noGuildsYet_ = false;
};

// The main page's Team tab: its type's value is the main page's "Team".
class TeamTab : public ui::Tab {
  public:
    host::Handle<TeamScreens> tab;
    host::Ref<platform::band::Band> bandCustom;  // the game's rules (BandCustom)

    ui::TabType GetTabType() const override;
    void Initialize(ui::TabSwiper& parentTabSwiper) override;
    void Refresh() override;
    void OnWillLoad() override;
    void OnClickHowToPlay();
};

}  // namespace game::team

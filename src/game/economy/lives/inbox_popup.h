#pragma once
// The inbox popup ("InboxPopup"): the free lives waiting as mails, one row each; a row's button
// takes that mail as a life, which flies to the heart counter. With no mails it offers to ask the
// player's team for lives, or to join a team, and with teams switched off only says so. Rows
// come from the pool "MailItem"; the flying life from the pool "InboxHeartImagePoolKey".

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "game/economy/lives/inbox_system.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host::text {
class Label;
}
namespace host::controls {
class Button;
}
namespace host::prefab {
class Registry;
}
namespace host {
class App;
}
namespace ui {
class TableView;
}

namespace game {

// One row: a mail's title and sender, and the button that takes it.
class MailItem : public host::Component {
  public:
    host::Handle<host::controls::Button> getButton;
    host::Handle<host::text::Label> titleText;
    host::Handle<host::text::Label> description;
    host::Handle<host::Node> StartPos;  // where the taken life starts its flight

    int Index = 0;
    MailItemContents contents;
    host::Signal<> onClickGet;
    host::Subscription listener;  // the popup's, while the row is in its list

    void Initialize(int index, MailItemContents mail);
    void OnClickGet();

  protected:
    // Back in its pool: the row forgets who listened.
    void OnDisable() override {
        listener.Reset();
        onClickGet.DisconnectAll();
    }
};

class InboxPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "InboxPopup";
    static constexpr const char* HeartImagePoolKey = "InboxHeartImagePoolKey";
    static constexpr const char* kMailItemPool = "MailItem";
    static constexpr float kRowWidth = 525;
    static constexpr float kRowHeight = 96;

    host::Handle<ui::TableView> tableScrollRect;
    host::Handle<host::Node> inboxRoot;
    host::Handle<host::Node> emptyRoot;      // shown when no mail waits and teams are off
    host::Handle<host::Node> askLivesRoot;   // no mail, in a team: ask the team for lives
    host::Handle<host::Node> joinGuildRoot;  // no mail, no team: join one
    host::Handle<host::text::Label> mailCount;
    host::Handle<host::Node> flightLayer;  // where the flying life is drawn

    std::vector<MailItemContents> items;
    bool isAnimating = false;

    // Plays the button's feedback, opens the popup and answers what it closed with.
    static host::Task<ui::HandlerParam> ShowAsync();

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    bool HandleClickOutside() const override { return true; }
    void OnClickClose() override;

    // Closes the inbox and moves the main page, when it is the current page, to its team tab.
    void OnClickAskLives();
    // Takes the mail at `index` as a life unless lives are full; its life flies from `startPos`.
    host::Task<> OnClickGet(int index, glm::vec3 startPos);
    void UpdateContent();

  private:
    host::Node* GetCell(int index);
    void ReleaseCell(host::Node& cell);

    host::Subscription released_;
};

// The main page's inbox button: opens the inbox, shows how many mails wait, and takes the lives
// that fly to "Inbox" as mails.
class InboxButtonHandler : public host::Component, public IGainAnimatable {
  public:
    static constexpr const char* kGainKey = "Inbox";

    host::Handle<host::Node> badgeRoot;
    host::Handle<host::text::Label> badgeText;

    void OnClickButton();

    host::Node& sceneObject() override;
    void GainItem(const RewardInfo* rewardInfo) override;
    void OnArrived(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestScale() override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ShowCount(int count);
    host::Task<> OpenInbox();

    host::Subscription countChanged_;
};

// The prefab tags of the inbox, its row pool and where its prefabs live. Start-up calls it once.
void RegisterInboxComponents(host::prefab::Registry& registry);
void InstallInbox(host::App& app);

}  // namespace game

#pragma once
// The heart store, "HeartStorePopup": where a player short of lives gets them. It refills every
// missing life for coins (180 a life), offers the lives waiting in the inbox, and shows the time to
// the next life. It opens when a play button finds no life (the ready and fail popups pass their
// name) and from the heart counter. While open it lifts the counters above itself, once per
// opening, and takes rewards that fly to "HeartStorePopup". Its content follows the lives: a life
// that arrives while it is open rebuilds it. A player who has not paid and has not bought a coin
// continue today may watch a video for one life.
//
//   HeartStorePopup::Show("FailPopup");

#include <functional>
#include <string>

#include "game/economy/reward_view/gain_item_helper.h"
#include "host/core/handle.h"
#include "ui/popup/base_popup.h"

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}
namespace host::render {
class ParticleSystem;
}
namespace host::text {
class Label;
}

namespace game {

enum class FetchingFromPopup { NONE = 0, READYPOPUP = 1, FAILPOPUP = 2 };

// What the heart store asks of the level's continue offer, which sits above it: whether the player
// continued a level with coins today, which takes the video life away for the day. The level's
// popups fill it when they are installed; empty, no coin continue was bought.
struct HeartStoreHooks {
    std::function<bool()> continuedWithCoinsToday;

    static HeartStoreHooks& Instance();
    bool ContinuedWithCoinsToday() const { return continuedWithCoinsToday && continuedWithCoinsToday(); }
};

class HeartStorePopup : public ui::BasePopupHandler, public IGainAnimatable {
  public:
    static constexpr const char* kName = "HeartStorePopup";
    static constexpr int HeartPrice = 180;

    host::Handle<host::Node> refillButton;
    host::Handle<host::Node> watchAdButton;
    host::Handle<host::Node> watchAdButtonOn;   // its look while videos can be asked for
    host::Handle<host::Node> watchAdButtonOff;  // and after two failed videos
    host::Handle<host::Node> inboxButton;
    host::Handle<host::Node> useOneInboxButton;
    host::Handle<host::text::Label> currentHeartCountText;
    host::Handle<host::text::Label> remainTimerText;
    host::Handle<host::text::Label> refillCostText;
    host::Handle<host::Node> layouts;  // the button column, arranged again when enabled
    host::Handle<host::Node> heartRoot;
    host::Handle<host::text::Label> messageText;
    host::Handle<host::Node> itemAnimDestPos;
    host::Handle<host::render::ParticleSystem> buttonFlare;

    static void Show(const std::string& fetchingFromPopup);
    static int RefillPrice();

    FetchingFromPopup FetchingFrom() const noexcept { return fetchingFrom_; }

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    bool HandleClickOutside() const override { return true; }
    void OnClickClose() override;
    // A tap beside the store, on its curtain, closes it as the close button does.
    void OnClickObject();
    void OnClickCurtain() override { OnClickObject(); }

    void OnClickRefill();
    // A video watched to its end gives one life.
    void OnClickWatchAd();
    void UpdateWatchAdButton();
    void OnClickTake1HeartInbox();
    void OnClickShowInBox();

    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}
    void OnArrived(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestScale() override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Rebuild();
    void UpdateToSetButtonsActive();
    // Pays `price` coins; with too few coins opens the coin shop instead and answers false.
    bool TryBuyHeart(int price);

    FetchingFromPopup fetchingFrom_ = FetchingFromPopup::NONE;
    int initialHeartCount_ = 0;
    bool initialInfinityHeart_ = false;
    bool overlayRaised_ = false;
    bool entered_ = false;
};

// The prefab tags of the heart store and where its prefab lives. Start-up calls it once.
void RegisterHeartStoreComponents(host::prefab::Registry& registry);
void InstallHeartStore(host::App& app);

}  // namespace game

#pragma once
// The status overlay: the strip at the top of the screen with the coin and heart counters, the
// overlay "StatusOverlay". The main page opens it each time it is entered; a popup that needs
// the counters raises it above itself when it enters and lowers it when it leaves, each raise
// saving the view state it replaced. It also plays rewards flying into the frozen counters, and
// keeps the coin jar: bonus coins of a level that fly in when the main page next shows.
//
// Its state (whether it was ever entered, the saved view states, the jar) is the app's and
// outlives the overlay's closing and reopening. Before the first entering the popup and shop-tab
// operations do nothing, so popups opened before the main page was ever shown leave it alone.

#include <string>
#include <vector>

#include "game/economy/lives/heart_status.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/status/status_listeners.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/page/overlay.h"

namespace host::render {
class Canvas;
}

namespace game {

class CoinStatus;
class HeartStatus;

// Whether a popup of that name can be opened: registered, or its prefab exists. Buttons that lead
// to popups of features not built yet check this, so that none of them leads nowhere.
bool IsPopupBuilt(const std::string& popupName);

struct StatusViewState {
    bool HeartActive = true;
    bool CoinActive = true;
    bool CoinBlockInteraction = false;
    std::string SortingLayerName = "Tool";
    int SortingOrderIndex = 0;

    // Both counters shown, not blocked, on "Tool" at order 0.
    static StatusViewState Default() { return {}; }
};

struct StatusOverlayParam {
    ICoinStatusListener* mainPage = nullptr;
    IHeartStatusMediator* heartManager = nullptr;
};

class StatusOverlay : public ui::OverlayHandler {
  public:
    static constexpr const char* kName = "StatusOverlay";

    host::Handle<HeartStatus> heartStatus;
    host::Handle<CoinStatus> coinStatus;
    host::Handle<host::render::Canvas> overlayCanvas;
    host::Handle<host::Node> rootTransform;
    ICoinStatusListener* coinMediator = nullptr;
    IHeartStatusMediator* heartMediator = nullptr;

    // --- the app's overlay state
    static StatusOverlay* Instance();
    static host::Node* RootTransform();
    static bool IsInited();
    static int CoinJar();
    static const std::vector<StatusViewState>& StatusActiveStack();

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;

    // Hand the counters their sources once the overlay exists; callers do not wait.
    static void SetLazyHeartMediator(IHeartStatusMediator& mediator);
    static void SetLazyCoinMediator(IMainCoinStatusListener& mediator);
    // Raises the overlay above the top popup; `selectStatus` "HeartStatus" or "CoinStatus" shows
    // only that counter. The heart counter's button is not affected by `willInteractHeart`.
    static void ShowUpOnPopup(bool willInteractCoin = true, bool willInteractHeart = true,
                              const std::string& selectStatus = "");
    static void ShowDownUnderPopup(bool willForceToInteract = false);
    static void ShowUpOnShopTab();
    static void ShowDownOnShopTab();
    // Flies the first life and the first coin reward of the list into their counters; grants
    // nothing.
    static host::Task<> AnimateRewardGain(std::shared_ptr<RewardInfo> rewardInfo);
    static host::Task<> AnimateRewardGain(RewardList rewardInfos);
    static void DisableAutoUpdate();
    static void EnableAutoUpdate();
    static void AddCoinJar(int coinAmount);
    static bool WillBreakCoinJar();
    static host::Task<> BreakCoinJarAsync();
    // Flights that outlive the popup that started them.
    static host::TaskScope& Tasks();

    // The view state shown now.
    StatusViewState CurrentState() const;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Apply(const StatusViewState& state, bool coinFirst);
};

}  // namespace game

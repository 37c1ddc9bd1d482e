#pragma once
// The coin counter of the status overlay. It shows the coins held and follows the wallet while
// its auto-update is on; frozen, it keeps a cached number (a reward is flying in) and its button
// takes no taps. Coins that fly here count the number up when they land. A tap opens the shop
// ("ShopPopup" over a popup, else the main page's shop tab) where the shop exists.
//
// Freezing, unfreezing and the block listener are the app's, not the counter's: they apply to the
// counter that exists at the time and outlive it.

#include <glm/vec3.hpp>
#include <vector>

#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/status/overlay_status_handler.h"
#include "game/economy/status/status_listeners.h"
#include "host/core/task.h"

namespace host::render {
class ParticleSystem;
}
namespace host::text {
class Label;
}
namespace ui {
class IPopupHandler;
}

namespace game {

class GainedRewardItem;

class CoinStatus : public OverlayStatusHandler<IMainCoinStatusListener>, public IGainAnimatable {
  public:
    using BlockListener = ICoinStatusBlockListener<ui::IPopupHandler>;

    host::Handle<host::text::Label> txtCount;
    host::Handle<host::Node> goPlusIcon;
    host::Handle<host::render::ParticleSystem> particle;
    host::Handle<GainedRewardItem> coinRewardGroup;
    host::Handle<host::Node> coinDestPos;

    bool IsOnShopTab = false;

    // The counter on screen, or null.
    static CoinStatus* Instance();
    static bool AutoUpdate();
    static int CachedCoinCount();
    static void EnableAutoUpdate();
    static void DisableAutoUpdate(int cachedCount);
    static void DisableAutoUpdate();
    static void AddBlockListener(BlockListener& listener);
    static void RemoveBlockListener(BlockListener& listener);
    static BlockListener* GetBlockListener();

    void InitOverlay(StatusOverlay& parent, IMainCoinStatusListener* mediator) override;
    void OnItemChanged(InventoryItem& item, int amount) override;
    void CallbackOfWalletOnItemChanged(int amount) override { UpdateCountTextAsWallet(); }

    host::Task<> UpdateCountTextTween(int endValue);
    void UpdateCountTextAsWallet();
    bool IsCountTextUpdating() const noexcept { return countTextUpdating; }
    // Flies one coin (up to 10 won) or six into the counter; ends at once without the group.
    host::Task<> AnimateGroupCoin(int rewardCount);
    void OnClickToCoinPopup();
    void ToggleToBlockInteraction(bool willBlock);

    // --- IGainAnimatable
    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}  // coins are counted on arrival
    void OnArrived(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestScale() override;

  protected:
    void Start() override;
    void OnDestroy() override;
    bool PressLeadsSomewhere() override { return IsShopAvailable(); }

  private:
    // The group's coin pictures: the children of its "Coins" node.
    std::vector<host::Node*> CoinPictures() const;
    void ShowCount(int count);
    static bool IsShopAvailable();

    std::vector<glm::vec3> cachePositionOfEashCoin;
    bool countTextUpdating = false;
};

}  // namespace game

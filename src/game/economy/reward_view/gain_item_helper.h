#pragma once
// Gains flying to what stands for them. A won reward's icon flies from where it was shown to the
// counter or button registered for its kind, and that target reacts on arrival.
//
// Targets register by key while they are shown: "CoinStatus" and "HeartStatus" (the status
// overlay's counters), "PlayButton", "Inbox", "Inventory", the popups that take gains
// ("ShopPopup", "ContinuePopup", "ContinueWatchADPopup", "HeartStorePopup", "DailySpinPopup") and
// the main page's tab buttons.
//
// A coin or life reward flies only to its counter. When the counters have not been registered
// (the status overlay never came up, as on a first run that goes straight to level 1), such a
// reward has no target: it shrinks in place and nothing waits for a counter that is not there.

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "foundation/scene/asset_pool.h"
#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace host {
class Node;
}
namespace host::render {
class SpriteRenderer;
struct Sprite;
}  // namespace host::render

namespace game {

class RewardDrawer;

// What a target of flying gains offers. Implemented by scene components.
class IGainAnimatable {
  public:
    virtual ~IGainAnimatable() = default;
    virtual host::Node& sceneObject() = 0;
    // A reward is about to fly here.
    virtual void GainItem(const RewardInfo* rewardInfo) = 0;
    // The icon has arrived: the target plays its reaction and recounts.
    virtual void OnArrived(const RewardInfo* rewardInfo = nullptr) = 0;
    // World position the icon flies to.
    virtual glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) = 0;
    virtual glm::vec3 GetDestScale() = 0;
};

// A reward and the drawer that shows it (none when it has no icon on screen).
struct GainAnimationInfo {
    std::shared_ptr<RewardInfo> reward;
    host::Handle<RewardDrawer> gainObject;
};

// A pooled picture for gain effects.
class GainItem : public foundation::Recycler {
  public:
    host::Handle<host::render::SpriteRenderer> spriteRenderer;  // on the same node unless set
    void SetSprite(const host::render::Sprite* sprite);
};

class GainItemHelper {
  public:
    static constexpr const char* kCoinStatus = "CoinStatus";
    static constexpr const char* kHeartStatus = "HeartStatus";

    // A key already present keeps its target and raises nothing.
    static void AddAsListener(const std::string& key, IGainAnimatable& listener);
    static void ReleaseFromListener(const std::string& key);
    // The registered target of a key, or null (also once its component is gone).
    static IGainAnimatable* Find(const std::string& key);
    static IGainAnimatable* GetDestination(const RewardInfo* rewardInfo);

    // Flies `mold` to the reward's target, or shrinks it in place when there is none.
    static host::Task<> AnimateGainItem(host::Node& mold, std::shared_ptr<RewardInfo> rewardInfo);

    // Raised after a new key was registered, and after a key was released.
    static host::Signal<>& OnRegister();
    static host::Signal<>& OnUnregister();
};

}  // namespace game

#pragma once
// The heart counter of the status overlay: the lives held (or the infinity sign), the time to the
// next life or the rest of the infinite period, the word for full lives, and a badge with the
// number of lives waiting in the inbox. It redraws once a second while enabled and auto-updating.
// Lives fly here one at a time from a pool of flying hearts; lives sent to the inbox land on the
// inbox target beside it. A tap opens the heart store, or the inbox when lives are full or
// infinite (nothing with an empty inbox), where those exist.

#include <glm/vec3.hpp>
#include <string>

#include "game/economy/lives/heart_status.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/status/overlay_status_handler.h"
#include "host/core/task.h"

namespace host::render {
class ParticleSystem;
}
namespace host::text {
class Label;
}

namespace game {

class HeartStatus : public OverlayStatusHandler<IHeartStatusMediator>, public IGainAnimatable {
  public:
    static constexpr const char* PoolingName = "HeartStatusPoolKey";

    host::Handle<host::text::Label> txtTime;
    host::Handle<host::text::Label> txtCount;
    host::Handle<host::Node> goInfinityIcon;
    host::Handle<host::Node> goCountText;
    host::Handle<host::Node> goTimeText;
    host::Handle<host::Node> goFullText;
    host::Handle<host::Node> goPlusIcon;
    host::Handle<host::render::ParticleSystem> particle;
    host::Handle<host::Node> heartAnimBase;  // the flying heart's template, hidden
    std::string heartAnimPrefab;             // the prefab the pool makes flying hearts from
    host::Handle<host::Node> heartDestPos;
    host::Handle<host::Node> inboxTransform;
    host::Handle<host::Node> badgeRoot;
    host::Handle<host::text::Label> badgeText;

    static HeartStatus* Instance();
    static bool AutoUpdate();
    static void EnableAutoUpdate();
    static void DisableAutoUpdate();

    void InitOverlay(StatusOverlay& parent, IHeartStatusMediator* mediator) override;
    void OnItemChanged(InventoryItem& item, int count) override;
    void CallbackOfWalletOnItemChanged(int) override { UpdateHeart(); }

    void UpdateHeart();
    // Starts one heart's flight here (or to the inbox for an inbox reward) without waiting.
    void Animate1Heart(std::shared_ptr<RewardInfo> rewardInfo);
    void OnClickToHeartPopup();
    void ShowInboxCount(int count);

    // --- IGainAnimatable
    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}
    void OnArrived(const RewardInfo* rewardInfo = nullptr) override;
    // Throws std::out_of_range for a TEST reward.
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestScale() override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The press effect belongs to the heart store; at full lives it is off whatever the tap opens.
    bool PressLeadsSomewhere() override;

  private:
    host::Node* DestinationFor(const RewardInfo* rewardInfo);
    host::Task<> Countdown();
    host::Task<> AnimateGain(glm::vec3 startPos, std::shared_ptr<RewardInfo> reward, float startScale);

    IGainAnimatable* inboxAnimatable = nullptr;  // on inboxTransform, beside this counter
    host::Handle<host::Counted> inboxLife_;
    bool isInited = false;
    host::Handle<host::Node> flexibledestPos;
    host::Subscription inboxCount_;
    bool inboxCountShown_ = false;  // a count arrived before the counter started
};

}  // namespace game

#pragma once
// The small views that show rewards: they draw, they never grant.
// - RewardDrawer: one reward's icon with its amount (or its period, or the raised life cap).
// - RewardDrawerHolder: a row of pooled drawers kept in step with a reward list.
// - RewardPreviewer: a panel that previews a reward list and hides at the next press.
// - RewardBundleDrawer: one line of a bundle's contents.
// Icons are found by the reward's item id in the drawer's sprite table.

#include <map>
#include <string>
#include <vector>

#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"

namespace host::render {
class UiImage;
struct Sprite;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

// The period of a reward written short: 15m, 1h 30m, 2h, 1d 2h, 3d.
std::string RewardDurationText(int minutes);
// The drawers' sprite of an item id; null for an id outside the table or a sprite not drawn.
const host::render::Sprite* RewardSprite(const std::string& itemId);
// The item ids that a reward icon can show, with their sprite names.
const std::map<std::string, std::string, std::less<>>& RewardSpriteNames();

class RewardDrawer : public host::Component {
  public:
    static constexpr float kOriginFontSize = 36;
    static constexpr const char* kPoolName = "RewardDrawer";
    static constexpr const char* kPrefab = "economy/reward_drawer";
    // The raised life cap that "bonus_max_heart" stands for.
    static constexpr int kBonusMaxHeartCount = 8;

    host::Handle<host::render::UiImage> rewardImage;
    host::Handle<host::text::Label> rewardCount;
    host::Handle<host::text::Label> centerCount;  // optional
    host::Handle<host::Node> infinite;            // optional
    bool useCustomFontSize = true;

    // Throws std::out_of_range for a TEST reward.
    virtual void DrawReward(const RewardInfo& info);
    void SetFontSize(float targetSize);

  protected:
    void OnEnable() override;
};

// The pool of drawers that holders take from; registered on first use.
void RegisterRewardDrawerPool();

class RewardDrawerHolder : public host::Component {
  public:
    const std::vector<host::Handle<RewardDrawer>>& GetAllDrawers() const noexcept { return rewardDrawers; }
    // One drawer per reward, in order: drawers are taken from the pool or handed back to it.
    void SetDrawers(const RewardList& infos, float scaleRatio = 1,
                    float fontSize = RewardDrawer::kOriginFontSize);

  private:
    std::vector<host::Handle<RewardDrawer>> rewardDrawers;
};

class RewardPreviewer : public host::Component {
  public:
    // Laid out in the scene: the drawers below the panel, unless set.
    std::vector<host::Handle<RewardDrawer>> rewardViewer;

    virtual void Setup(const RewardList& rewards);
    void OnClick();
    void Hide();
    bool IsShown() const;

  protected:
    void Start() override;
    void OnDisable() override { pressWatch_ = {}; }

  private:
    void Show();
    host::Subscription pressWatch_;  // while shown: any press hides the panel
};

class RewardBundleDrawer : public host::Component {
  public:
    enum class ItemKind { NONE = 0, Coin = 1, ReadyBooster = 2, PlayBooster = 3 };

    host::Handle<host::Node> coin;
    host::Handle<host::Node> readyBoostersBundle;
    host::Handle<host::Node> playBoostersBundle;
    host::Handle<host::text::Label> countText;

    void Init(ItemKind itemKind, int count);
};

}  // namespace game

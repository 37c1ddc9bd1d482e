#pragma once
// "SeasonPassPopup", the Glimmer Pass's track: a header with the season's time left, the level
// medal, the key gauge and the premium pass's buy button, then a list of 33 cells: a fixed first
// cell naming the two lanes, a pooled row per step 0 to 30 (its medal, free reward and premium
// reward), and the fixed bonus cell of step 31. A level bar lies between the steps already shown
// unlocked and the rest.
//
// Steps reached since the last visit unlock with an animation as the popup opens; after a
// purchase the premium lane lights up row by row. Both hold the screen lock as guards, so a popup
// that goes midway gives input back. A claim records itself and grants in one write before its
// animation plays, so a kill at any moment pays it once.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/economy/reward/reward_info.h"
#include "game/events/event_controller.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace ui {
class ButtonTweener;
class TableView;
class TimerHolder;
}  // namespace ui

namespace game {

class GaugeWithText;
class RewardDrawer;
class RewardPreviewer;
class SeasonPassController;
class SeasonPassPopup;

enum class SeasonPassRewardStatus { None = 0, Locked = 1, Received = 2 };
enum class SeasonPassRank { Silver = 0, Gold = 1 };

// Counts the season's time down on `holder`, or switches it off without a season.
void BindSeasonTimer(const host::Handle<ui::TimerHolder>& holder);

// Told when the premium pass was bought from the popup's header.
class IPremiumPassBuyListener {
  public:
    virtual ~IPremiumPassBuyListener() = default;
    virtual void OnBuyPremiumPass() = 0;
};

// A step's medal: a star for step 0, else the step's number on gold (reached) or silver.
class SeasonPassLevelHolder : public host::Component {
  public:
    host::Handle<host::render::UiImage> medalImage;
    host::Handle<host::text::Label> levelText;

    void Setup(int zeroBasedLevel, SeasonPassRank rank);
    static std::string GetSprite(int zeroBasedLevel, SeasonPassRank rank);
};

// One lane of one step: locked, claimable or received, with its claim button and the rewards'
// flight after a claim.
class SeasonPassRewardHolder : public host::Component {
  public:
    host::Handle<host::Node> lockImage;
    host::Handle<host::Node> checkImage;
    host::Handle<host::animation::AnimatorComponent> lockAnimator;  // optional
    host::Handle<host::render::UiImage> dimdBG;                     // optional
    host::Handle<host::controls::Button> claimButton;
    host::Handle<host::controls::Button> itemButton;  // optional: a tap on the reward itself
    host::Handle<RewardDrawer> rewardDrawer;          // optional
    host::Handle<host::render::UiImage> chestImage;   // optional
    // The premium chests of step 0, of the last numbered step, of the first and second half of
    // the track, and the free chest.
    std::vector<std::string> iconItemSprites;
    host::Handle<host::Node> gainRewardRoot;
    host::Handle<host::Node> gainRewardRootDrawers;  // the gain drawers are its children, in order
    host::Handle<RewardPreviewer> rewardPreviewer;   // optional

    int Index() const noexcept { return index_; }
    bool IsPremium() const noexcept { return isPremium_; }
    bool ProgressOK() const noexcept { return progressOK_; }
    bool PremiumOK() const noexcept { return premiumOK_; }
    bool HasChest() const noexcept { return hasChest_; }
    // Shown exactly while the lane's reward can be claimed.
    bool IsClaimable() const;

    void Setup(int index, bool isPremium);
    void Redraw();
    void RedrawInternal(bool withAnimation);
    void DrawLockItem();
    void SetIcon(SeasonPassRewardStatus status);
    void DrawReward(const RewardList& rewards);
    void UnlockWithAnimation() { RedrawInternal(true); }
    host::Task<> GainRewardAnimation();
    void OnClickClaim();
    void OnClickItem();
    // The chest sprite of a lane with several rewards.
    static int ChestSpriteIndex(int step, bool premium, int rewardCount);

  protected:
    void Start() override;

  private:
    const RewardList& Rewards() const;
    std::vector<host::Handle<RewardDrawer>>& GainDrawers();
    std::vector<host::Handle<RewardDrawer>> gainDrawers_;
    host::Handle<SeasonPassPopup> popup_;
    host::Subscription claimClick_;
    host::Subscription itemClick_;
    int index_ = 0;
    bool isPremium_ = false;
    bool progressOK_ = false;
    bool premiumOK_ = false;
    bool hasChest_ = false;
};

// A pooled row of the list: one step.
class SeasonPassItem : public host::Component {
  public:
    static constexpr const char* kPoolName = "SeasonPassItem";

    host::Handle<SeasonPassRewardHolder> free;
    host::Handle<SeasonPassRewardHolder> premium;
    host::Handle<SeasonPassLevelHolder> levelHolder;

    int Index() const noexcept { return index_; }
    void Setup(int index);
    void Redraw();
    void UnlockWithAnimation();
    void UnlockPremiumPass();

  private:
    void DrawMedal();
    int index_ = 0;
};

// The bonus cell's bubble with the bonus step's rewards.
class SeasonPassBonusItemHolder : public host::Component {
  public:
    host::Handle<host::Node> talkBox;
    host::Handle<host::Node> drawersRoot;  // the drawers are its children, in order

    void OnClick();
    void Show();
    void Hide();

  protected:
    void Start() override;

  private:
    host::Handle<host::Node> home_;  // where the bubble rests while hidden
};

// The first cell: the premium lane's heading, pressable while the pass is not owned.
class SeasonPassFirstItemHolder : public host::Component {
  public:
    host::Handle<ui::ButtonTweener> glimmerPassButtonTweener;

  protected:
    void OnEnable() override;
};

class LevelBarController : public host::Component {
  public:
    host::Handle<host::animation::AnimatorComponent> animator;
    host::Handle<host::Node> underShine;

    void AnimateUnlock();
    void AnimateLock();

  protected:
    void OnEnable() override;
};

// Sounds at the moments the popup's animations name.
class SeasonPassAnimationEvent : public host::Component {
  public:
    static std::string SoundOf(const std::string& eventName);

  protected:
    void Update() override;

  private:
    host::Subscription events_;
    const void* animator_ = nullptr;
};

// The popup's header.
class SeasonPassInfoHolder : public host::Component {
  public:
    host::Handle<ui::TimerHolder> timerHolder;
    host::Handle<SeasonPassLevelHolder> levelHolder;
    host::Handle<GaugeWithText> gauge;
    host::Handle<host::text::Label> gaugeText;
    host::Handle<host::controls::Button> buyPremiumButton;

    void Redraw(SeasonPassPopup& popup);
    void RedrawLevelHolder();
    void OnClickBuyPremiumPass();

  protected:
    void Start() override;

  private:
    host::Task<> BuyPremiumPass();
    host::Handle<SeasonPassPopup> popup_;
    host::Subscription buyClick_;
};

class SeasonPassPopup : public ui::BasePopupHandler, public IEventView, public IPremiumPassBuyListener {
  public:
    static constexpr const char* kName = "SeasonPassPopup";
    static constexpr float ItemHeight = 220;
    static constexpr const char* kFreePlace = "seasonpass_free";
    static constexpr const char* kPremiumPlace = "seasonpass_premium";

    struct Param {
        bool animUnlockPremiumPass = false;
    };

    host::Handle<SeasonPassInfoHolder> passInfoHolder;
    host::Handle<host::animation::AnimatorComponent> levelUnlockAnim;
    host::Handle<host::animation::AnimatorComponent> premiumZoneLight;
    host::Handle<ui::TableView> tableView;
    host::Handle<host::Node> fixedScrollViewItem;
    host::Handle<host::Node> fixedScrollViewBonusItem;
    host::Handle<host::Node> levelBar;
    host::Handle<LevelBarController> levelBarController;

    // The premium lane draws locked until the unlock's shine reaches it.
    static bool IsShowingUnlockAnimation();
    // Cells laid out, by cell index (a step's row is its index + 1).
    const std::map<int, host::Handle<host::Node>>& ListItems() const noexcept { return listItems_; }
    static constexpr int TotalItemCount(int rewardCount) { return rewardCount + 1; }

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    bool CanEscape() const override;
    void Redraw() override;
    void OnBuyPremiumPass() override;
    void OnClickClaim(SeasonPassRewardHolder& holder);
    void OnClickHowToPlay();
    bool HasUnclaimedReward() const;
    void UpdatedCheckpoint(int currentLevel);
    void SetLevelBar(int passLevel);

    // After a purchase made elsewhere on the main page: the popup opens with the premium unlock.
    static void BuyPremiumPass();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct UnlockShowing;
    host::Task<> AnimUnlock(int before, int after);
    host::Task<> AnimUnlockPremiumPass();
    host::Task<> Claim(host::Handle<SeasonPassRewardHolder> holder);
    void BindList();
    void UnbindList();
    host::Node* CellItem(int index);
    void ReleaseCell(host::Node& cell);
    float ItemWidth();

    std::map<int, host::Handle<host::Node>> listItems_;
    std::optional<Param> popupParam_;
    std::shared_ptr<UnlockShowing> pendingUnlock_;
    host::Subscription released_;
    float itemWidth_ = 0;
    bool needSeasonStartAnimation_ = false;
    bool claiming_ = false;
};

}  // namespace game

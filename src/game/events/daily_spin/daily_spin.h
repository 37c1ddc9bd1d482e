#pragma once
// The daily spin: a prize wheel on the main page once the seven daily gifts are over. The first
// spin of a day is free on the lucky wheel; after it the bonus wheel spins for coins, 300, 400,
// then 500 a spin. A spin draws one reward by weight, pays for itself and grants it in one write
// when the button is pressed, and only then turns the wheel so that it stops inside the sector of
// what was granted (the bonus wheel's narrow jackpot sector grants five rewards). The wheel is
// locked on every day on which the daily gift counted a day. "Today" is the trusted clock's.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/store/reward_tables.h"
#include "game/events/event_controller.h"
#include "game/seams/side_bar_icon.h"
#include "host/core/handle.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace host::render {
class ParticleSystem;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}
namespace ui {
class TimerHolder;
}

namespace game {

class RewardChest;
class RewardDrawer;

class DailySpinManager {
  public:
    static constexpr const char* kCountKey = "DAILY_SPIN_COUNT_TODAY";
    static constexpr const char* kLockKey = "DAILY_SPIN_TODAY_LOCK";
    static constexpr const char* kOpenPopup = "DailySpinOpenPopup";

    static DailySpinManager& Instance();

    int GetSpinCountToday() const;
    void AddSpinCountToday(int value);
    bool IsFreeSpin() const { return GetSpinCountToday() == 0; }
    // The daily gift calls it whenever it counts a day.
    static void LockToday();
    // Locked today, or on a later day (the clock was set back).
    static bool IsLockToday();
    // No daily gift left and not locked today.
    static bool IsAbailable();
    bool IsOpen() const;
    // The next midnight: the free spin's countdown.
    static host::DateTime EndTime();

    void AddView(IEventView& view) { views_.AddView(view); }
    void RemoveView(IEventView& view) { views_.RemoveView(view); }
    void SendRedraw() { views_.SendRedraw(); }

  private:
    EventViewList views_;
};

// The rules of one spin, shared by the wheel popup and its tests.
struct DailySpinRules {
    static constexpr float FREE_SPIN_OFFSET = -23;
    static constexpr float BONUS_SPIN_OFFSET = -24.15f;
    static constexpr std::array<float, 8> angles_free{45, 45, 45, 45, 45, 45, 45, 45};
    static constexpr std::array<float, 8> angles_bonus{48.5f, 45.5f, 27.5f, 47, 46, 48.5f, 48.5f, 48.5f};

    // By today's spin count: the free spin, then 300, 400 and 500 coins.
    static int SpinCost(int spinCount);
    // Built anew each time, so that the bonus wheel's coins follow the cost.
    static RewardProbTable LuckyTable();
    static RewardProbTable BonusTable(int cost);
    static RewardList JackpotRewards(int cost);
    // The wheel's turn for a picked sector: five whole turns and the landing angle, `r` degrees
    // short of the sector's far edge (3 <= r <= width - 3).
    static float StopAngle(int spinCount, int sector, float r);
    // The sector under the pin once the wheel has turned by `degrees`.
    static int SectorAt(int spinCount, float degrees);
};

// One reward view per sector of a wheel.
class DailySpinWheelHandler : public host::Component {
  public:
    std::vector<host::Handle<RewardDrawer>> drawers;
    // Every sector but the jackpot, which keeps its own art.
    void Draw(const RewardProbTable& table);

  protected:
    void Start() override;
};

// A dot on the wheel's rim: passing the pin, it tells the popup to flick the pin.
class DailySpinDotHandler : public host::Component {
  public:
    static constexpr double INTERVAL_SEC = 0.1;
    int index = 0;
    std::function<void(int)> onSendEvent;

  protected:
    void Update() override;

  private:
    double lastTime_ = -1;
};

class DailySpinPopup : public ui::BasePopupHandler, public IGainAnimatable {
  public:
    static constexpr const char* kName = "DailySpinPopup";
    static constexpr const char* kRewardPopup = "DailySpinRewardPopup";
    static constexpr double kTurnSeconds = 4.5;
    // The zone of the bonus wheel's coin spins, in the offer and currency logs.
    static constexpr const char* kBonusZone = "daily_bonusspin";

    host::Handle<host::Node> wheel;
    host::Handle<DailySpinWheelHandler> wheelFree;
    host::Handle<DailySpinWheelHandler> wheelBonus;
    host::Handle<host::animation::AnimatorComponent> wheelFreeAnimator;
    host::Handle<host::animation::AnimatorComponent> wheelBonusAnimator;
    host::Handle<host::Node> wheelFreeRayEffect;
    host::Handle<host::Node> pin;
    host::Handle<host::render::UiImage> titleImage;
    host::Handle<host::Node> spinButton;
    host::Handle<host::text::Label> spinButtonText;
    host::Handle<host::Node> spinButtonCoin;  // beside the price of a bonus spin
    host::Handle<ui::TimerHolder> timerHolder;
    host::Handle<host::Node> itemAnimDestPos;
    host::Handle<host::render::ParticleSystem> buttonFlare;

    // The entry drawn by the last spin.
    std::shared_ptr<RewardAndProbInfo> spinReward;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnDidLeave() override;
    void OnClickSpin();
    void OnRotatePin(int index);
    void Setup();

    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}
    void OnArrived(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestScale() override;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    // Draws, sets the wheel turning and answers what to grant.
    RewardList Spin(int spinCount);
    host::Task<> Turn(float degrees, RewardList rewards);
    // "daily_spin": after a spin (1, its price, the item drawn, the count) or on leaving (0, the
    // next price, no item, the count), with the coins then held.
    static void LogSpinEvent(bool spun, int cost, const std::string& itemId, int count);
    int prevRotatePinIndex_ = -1;
    bool registered_ = false;
};

class DailySpinRewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "DailySpinRewardPopup";
    host::Handle<host::Node> rewardNormal;
    host::Handle<RewardChest> rewardChest;
    host::Handle<host::Node> claimButton;
    host::Handle<RewardDrawer> rewardDrawr;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnClickClose() override;
    bool CanEscape() const override { return false; }

  private:
    host::Task<> Present(RewardList rewards);
    host::Task<> FlyRewards(RewardList rewards);
    RewardList rewards_;
};

// Announces the wheel once; having been shown is what the button waits for.
class DailySpinOpenPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "DailySpinOpenPopup";
    std::string ClassName() const override { return kName; }
};

class DailySpinButton : public SideBarIcon, public IEventView {
  public:
    host::Handle<host::render::UiImage> backgroumd;
    host::Handle<host::Node> freeSpin;
    host::Handle<host::Node> bonusSpin;
    host::Handle<host::render::UiImage> titleBG;
    host::Handle<host::text::Label> titleText;
    host::Handle<host::controls::Button> button;
    host::Handle<ui::TimerHolder> timerHolder;

    bool CanShow() const override;
    void Redraw() override;
    void OnClickButton();

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void DrawFreeSpin();
    void DrawBonusSpin();

  private:
    host::Subscription click_;
    host::Subscription dayChanged_;
    host::Subscription serverTimeKnown_;
};

// The wheel's announcement from the second entry of a run on, once ever.
class DailySpinOpenCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return DailySpinOpenPopup::kName; }
    bool CanShow() override;
    host::Task<> CloseCallbackAsync(ui::HandlerParam closeParam) override;
};

}  // namespace game

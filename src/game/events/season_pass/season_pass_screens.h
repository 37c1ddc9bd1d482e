#pragma once
// The Glimmer Pass around its track popup:
// - SeasonPassButton, the left side bar's button: the key gauge, the time left, a badge with the
//   claimable rewards, "Completed" at the track's end; back from a won level the keys fly into
//   it, are banked and run the gauge up (a lap per step reached).
// - "SeasonPassOpenPopup": the season's announcement, or its end with the offer to claim the rest.
// - "SeasonPassRewardPopup": the end's summary of every unclaimed reward, merged by item.
// - "BuyPremiumPassPopup" sells the premium pass ("glimmerpass"); "PremiumPassGuidePopup" says
//   what it brings before the premium lane lights up.
// - "HowToPlaySeasonPassPopup": how keys are earned and spent.
// - The main page's checks: the season's end first of all, the announcement and the premium
//   unlock in their place.

#include <string>

#include "game/economy/reward/reward_info.h"
#include "game/events/quest_button.h"
#include "game/play/tutorial/feature_tutorial.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::text {
class Label;
}
namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

class RewardDrawer;
class SeasonPassController;
class ShopItem;

class SeasonPassButton : public QuestButton {
  public:
    static constexpr const char* kBackground = "btn_mainiconbg_seasonpass";

    host::Handle<host::Node> badge;
    host::Handle<host::text::Label> badgeText;

    CollectEventController& TargetEvent() override;
    // Shown in NORMAL, CLAIM, CLEAR and CLAIM_PAST.
    bool CanShow() const override;
    void Redraw() override;
    void OnClick() override;
    glm::vec3 GainItemOrgScale() const override { return glm::vec3(1); }
    host::Task<> GainWithAnimation(int count) override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    void BeforeRedraw() override;
    void DrawClaim() override;
    void ShowRelatedPopup() override;

  private:
    void DrawCleared();
    bool registered_ = false;
};

class SeasonPassOpenPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "SeasonPassOpenPopup";
    host::Handle<host::text::Label> description;
    host::Handle<host::text::Label> buttonText;
    host::Handle<ui::TimerHolder> timerHolder;
    host::Handle<host::animation::AnimatorComponent> animator;

    bool needClaim = false;
    bool isFinished = false;

    std::string ClassName() const override { return kName; }
    bool HandleClickOutside() const override { return true; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    void OnClickClose() override;
    void OnClickCurtain() override;
    void OnEscape() override;

  private:
    host::Task<> PlayAnimation();
    ui::HandlerParam Answer() const;
};

class SeasonPassRewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "SeasonPassRewardPopup";
    static constexpr const char* kGrantPlace = "seasonpass_all_claim";
    host::Handle<host::Node> rewardRoot;  // the drawers are its children, in order

    RewardList rewardInfos;

    std::string ClassName() const override { return kName; }
    bool HandleClickOutside() const override { return false; }
    ui::HandlerParam DefaultCloseParam() const override { return rewardInfos; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickClose() override;
    void OnEscape() override;

    // Every reached step's unclaimed rewards (premium ones with the pass), merged by item and kind
    // in the summary's order; the raised life cap is left out, its season being over.
    static RewardList GetUnclaimedRewards();
    void DrawRewards(const RewardList& rewards);

  private:
    std::vector<host::Handle<RewardDrawer>> drawers_;
};

class BuyPremiumPassPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "BuyPremiumPassPopup";
    enum class OpenWhere { None = 0, StorePage = 1, StorePopup = 2, ContinuePopup = 3, GlimmerpassPopup = 4 };

    host::Handle<host::controls::Button> buyButton;
    host::Handle<host::text::Label> priceText;
    host::Handle<ui::TimerHolder> timerHolder;

    bool purchased = false;
    OpenWhere openWhere = OpenWhere::None;

    static ShopItem* GetShopItem();
    // The zone of the offer's logs: the shop's own when it was opened from the shop.
    std::string GetWhere() const { return ZoneOf(openWhere); }
    static std::string ZoneOf(OpenWhere where);
    static std::string WhereName(OpenWhere where);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnClickBuy();

  protected:
    void Start() override;

  private:
    static host::Task<> Buy(host::Handle<BuyPremiumPassPopup> self, OpenWhere where);
    host::Subscription buyClick_;
};

class PremiumPassGuidePopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "PremiumPassGuidePopup";
    host::Handle<host::animation::AnimatorComponent> animator;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickClose() override;

  private:
    host::Task<> PlayEnterAnimation();
};

// How keys are earned and what they unlock; its pictures pop in one after another.
class HowToPlaySeasonPassPopup : public BaseHowToPlayPopup {
  public:
    static constexpr const char* kName = "HowToPlaySeasonPassPopup";
    std::string ClassName() const override { return kName; }
};

// The first check of the main page: a season that ended with rewards left.
class SeasonPassEndCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return SeasonPassOpenPopup::kName; }
    bool CanShow() override;
    host::Task<> CloseCallbackAsync(ui::HandlerParam closeParam) override;
};

// The announcement of a season not joined yet, or the premium unlock not played yet.
class SeasonPassPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override;
    ui::HandlerParam GetParam() override;
    bool CanShow() override;
    host::Task<> CloseCallbackAsync(ui::HandlerParam closeParam) override;
};

// Grants the summary's rewards as the season is reset, in one write, then shows them.
host::Task<> ClaimSeasonEnd(RewardList rewards);

void RegisterSeasonPassComponents(host::prefab::Registry& registry);
// Tags, the popups' folder, the rows' pool.
void InstallSeasonPass(host::App& app);

}  // namespace game

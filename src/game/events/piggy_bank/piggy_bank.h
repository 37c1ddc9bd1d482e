#pragma once
// The piggy bank: every won level from level 12 on saves 130 coins plus 30 a move left, up to
// 4000; from 2000 on the player can buy its coins (shop item "piggybank").
//
// A level's coins wait in memory (pending) until the main page's button takes them in with its
// gain flight; only then are they stored. A purchase grants the bank's coins and empties the bank
// in the store's one write, so a kill at any moment pays the coins once or not at all, and never
// leaves a bank that has paid out still full.
//
// - PiggyBankButton: the right side bar's piggy, its gauge to 4000, empty, half and full looks.
// - "PiggyBankPopup": the bank's coins and price; Buy from the buy requirement on.
// - "PiggyBankSavePopup": after a won level, the level's coins dropping into the piggy.

#include <string>
#include <vector>

#include "game/economy/reward_view/banner_animation.h"
#include "game/seams/side_bar_icon.h"
#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host {
class App;
}
namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace host::prefab {
class Registry;
}
namespace host::render {
class CanvasGroup;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

struct UserGlobalData;
class ShopItem;
class Gauge;
class GaugeWithText;

class PiggyBankManager {
  public:
    static constexpr int UNLOCK_LEVEL = 11;
    static constexpr int MAX_COINS = 4000;
    static constexpr int HALF_COINS = 2000;
    static constexpr const char* SHOP_ITEM_ID = "piggybank";
    static constexpr const char* kCoinsKey = "PIGGY_BANK_COINS";
    static constexpr const char* kCheckKey = "PIGGY_BANK_CHANGE";
    static constexpr const char* kLastShownKey = "PIGGYBANK_LAST_SHONW_PROGRESS_ON_POPUP";
    static constexpr const char* PiggyBankDidShowFullAnimKey = "PIGGYBANK_DID_SHOW_FULL_ANIM";
    static constexpr const char* kPendingKey = "PIGGY_BANK_PENDING_COINS";
    static constexpr int baseCoinAmount = 130;
    static constexpr int multipleCoinAmount = 30;

    // Takes back the coins a won level left for the main page on the run before.
    PiggyBankManager();
    static PiggyBankManager& Instance();

    static bool IsAvailableLevel();
    int CoinCount() const;
    static int MaxCoin() { return MAX_COINS; }
    bool IsFull() const { return CoinCount() >= MAX_COINS; }
    bool IsOverHarf() const { return CoinCount() >= HALF_COINS; }
    // 4000 in the second phase, else 2000.
    static int BUY_REQUIREMENT_COINS();
    bool CanBuy() const { return CoinCount() >= BUY_REQUIREMENT_COINS(); }
    bool CanAnim() const { return CollectCount > 0; }
    static ShopItem* shopItem();

    void SetCoins(int coins);
    // A won level: its coins wait until the main page takes them in, stored for the win's commit
    // so that a kill before then loses none.
    void Collect(int move);
    // Takes the pending coins in, up to 4000.
    void Achieve();
    void ResetPiggyBank();

    int LastShownProgressOnPopup() const;
    void SetLastShownProgressOnPopup(int value);
    bool NeedShowUpdateProgressOnPopup() const { return LastShownProgressOnPopup() < CoinCount(); }
    void OnAfterUpdatePopup() { SetLastShownProgressOnPopup(CoinCount()); }
    bool IsShowtimeToFullPopup() const;
    void SetHaveEverFullySeen(bool value);

    // The second purchase phase (only cleared here; the bank empty clears it too).
    static bool Is2ndDepthIAP();
    static void ResetTo1stDepthIAP();

    void SaveData(UserGlobalData& data) const;
    void LoadData(const UserGlobalData& data);

    int CollectCount = 0;  // pending; Collect and Achieve keep the stored copy
    host::Signal<> onPiggyBankReset;
    host::Signal<int> onCountChanged;
};

class PiggyBankButton : public SideBarIcon, public IEventAnimBanner {
  public:
    host::Handle<host::controls::Button> button;
    host::Handle<GaugeWithText> gauge;
    host::Handle<host::render::UiImage> piggyIcon;
    host::Handle<host::Node> piggyFullCoinFront;
    host::Handle<host::Node> piggyFullCoinBack;
    host::Handle<host::render::UiImage> piggyBGImage;
    host::Handle<host::animation::AnimatorComponent> animator;
    host::Handle<host::Node> icon;  // kept hidden
    host::Handle<host::text::Label> gainCountText;
    host::Handle<host::text::Label> coinCountText;
    host::Ref<EventBannerAnimHolder> animHolder = host::MakeRef<EventBannerAnimHolder>();

    bool CanShow() const override { return PiggyBankManager::IsAvailableLevel(); }
    void Redraw() override;
    void UpdatePiggy();
    void OnClick();

    // --- the side bar's gain
    host::Node& sceneObject() override { return GetNode(); }
    host::Task<> Animate() override;
    bool CanAnim() const override { return PiggyBankManager::Instance().CanAnim(); }
    bool IsFullWhenActive() const override { return PiggyBankManager::Instance().IsFull(); }
    int ProgressValueWhenGain() const override;
    int ProgressValueWhenActive() const override { return PiggyBankManager::Instance().CoinCount(); }
    int GainAmount() const override { return PiggyBankManager::Instance().CollectCount; }
    bool HasTimer() const override { return false; }
    int MaximumProgressValue() const override { return PiggyBankManager::MAX_COINS; }
    bool HasFullIcon() const override { return false; }
    void UpdateDataProcess() override { PiggyBankManager::Instance().Achieve(); }
    void UpdateGainAmountText() override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    void OnGainIcon();
    host::Subscription click_;
    host::CancellationSource destroyed_;
};

class PiggyBankPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "PiggyBankPopup";
    static constexpr const char* normalButtonSpriteName = "button_green";
    static constexpr const char* deactivatedButtonSpriteName = "btn_gray";
    static constexpr float kGaugeSeconds = 0.7f;
    // Where the offer and its purchase are logged.
    static constexpr const char* kChanceZone = "bank";

    host::Handle<host::text::Label> coinsText;
    host::Handle<host::text::Label> descText;
    host::Handle<host::text::Label> priceText;
    host::Handle<host::Node> okButton;
    host::Handle<host::Node> buyButton;
    host::Handle<host::render::UiImage> buyButtonImage;
    host::Handle<host::animation::AnimatorComponent> animator;
    host::Handle<Gauge> gauge;
    host::Handle<host::text::Label> openCoinCountText;
    host::Handle<host::text::Label> fullCoinCountText;
    host::Handle<host::render::UiImage> piggyImage;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnClickBuy();
    void OnClickQuit();

    static std::string DescriptionFor(int coins, bool firstOpening);

  private:
    void DrawStatus(bool firstOpening);
    host::Task<> AnimateGauge();
    host::Task<> Buy();
};

class PiggyBankSavePopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "PiggyBankSavePopup";

    host::Handle<host::render::CanvasGroup> coinBox;
    host::Handle<host::Node> totalCoinbox;
    host::Handle<host::text::Label> totalCoinCountText;
    host::Handle<host::text::Label> coinCountText;
    host::Handle<host::render::UiImage> piggyImage;
    host::Handle<host::Node> coinHalf;
    host::Handle<host::Node> coinFull;
    host::Handle<host::animation::AnimatorComponent> animator;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnSavedCoin();
    void OnFulledCoin();
    int TotalCoinCount() const noexcept { return totalCoinCount_; }

  private:
    host::Task<> PlayShow(host::CancellationToken token);
    int totalCoinCount_ = 0;
    host::CancellationSource cts_;
};

// On the main page: the bank's popup the first time the bank is open, and once when it is full.
class PiggyBankOpenPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return PiggyBankPopup::kName; }
    bool CanShow() override;
};

// The piggy's sprite for a coin count: empty, half, full.
std::string PiggyIconSprite(int coins);
std::string PiggySaveSprite(int coins);

// The bank's button and popups, for every app that builds their prefabs.
void RegisterPiggyBankComponents(host::prefab::Registry& registry);
void InstallPiggyBank(host::App& app);

}  // namespace game

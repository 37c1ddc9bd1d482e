#pragma once
// The booster store and unlock popup, opened by name "BoosterStoreUnlockPopup" with a
// BoosterItemInfo. As the store it sells a pack of three of a booster for coins; as the unlock
// gift (isFree) it gives a free pack of an in-level booster on the level it unlocks, and can only
// be left by claiming it. It closes with true when boosters were bought with coins, else false
// (or nothing, for the back key and the curtain, which callers read as false).

#include <string>

#include "game/economy/booster/booster_data.h"
#include "host/core/handle.h"
#include "ui/popup/base_popup.h"

namespace host::text {
class Label;
}
namespace host::controls {
class Button;
}
namespace host::render {
class UiImage;
}

namespace game {

class BoosterStoreUnlockPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "BoosterStoreUnlockPopup";
    static constexpr int kPackSize = 3;

    host::Handle<host::text::Label> title;
    host::Handle<host::text::Label> boosterUnlockDescText;
    host::Handle<host::text::Label> boosterStoreDescText;
    host::Handle<host::text::Label> boosterUnlockDescTitleText;
    host::Handle<host::Node> quitButton;
    host::Handle<host::Node> boosterGainAmount;
    host::Handle<host::controls::Button> buyButton;
    host::Handle<host::text::Label> buyButtonText;
    host::Handle<host::Node> freeButton;
    host::Handle<host::render::UiImage> boosterSprite;
    host::Handle<host::Node> infiniteIcon;

    BoosterItemInfo boosterInfo;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnEscape() override;
    void OnClickCurtain() override;

    void UpdateBoosterPurchasePopup(const BoosterItemInfo& info);
    void OnClickBuyBooster();
    void OnClickClaim();
    void OnClickQuit();
    void TryToBuyBooster();
    void GainBooster(const std::string& itemId, int gainAmount);
    void QuitPopup(bool didBuy);

    // The catalogue's price, or 9999 with a warning for a kind without one.
    static int GetBoosterPrice(BoosterType type);
    // The big picture of a kind: the ready boosters' own, the in-level boosters' icons.
    static const host::render::Sprite* GetBoosterSprite(BoosterType type);

  private:
    bool FreeButtonShown() const;
    bool raisedOverlay_ = false;
};

}  // namespace game

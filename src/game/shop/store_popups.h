#pragma once
// The small popups around the store: the inventory of boosters with the button that opens it, the
// two answers of a purchase ("BuySuccessPopup", "BuyFailPopup", which the purchase flow opens and
// waits on) and the note that a video could not be played although the device is online.

#include <string>

#include "game/economy/booster/booster_type.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "host/core/handle.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host::render {
class ParticleSystem;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

class InventoryPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "InventoryPopup";

    host::Handle<host::text::Label> levelText;  // the levels cleared

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
};

// One line of the inventory: the booster's picture and how many the wallet holds.
class InventoryPopupItem : public host::Component {
  public:
    BoosterType type = BoosterType::NONE;
    host::Handle<host::render::UiImage> itemImage;
    host::Handle<host::text::Label> countText;

  protected:
    void Start() override;
    void OnEnable() override;

  private:
    void ShowCount();
};

// The bag that opens the inventory; while enabled, the gain target "Inventory" for boosters.
class InventoryPopupButton : public host::Component, public IGainAnimatable {
  public:
    static constexpr const char* kGainKey = "Inventory";

    host::Handle<host::render::ParticleSystem> particle;  // played when an item arrives

    void OnClickInventory();
    // Boosters by their wallet ids, and golden tickets.
    static bool Accepts(const std::string& itemId);

    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}
    void OnArrived(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestScale() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class BuySuccessPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "BuySuccessPopup";
    std::string ClassName() const override { return kName; }
    void OnClickOk() { OnClickClose(); }
};

class BuyFailPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "BuyFailPopup";
    std::string ClassName() const override { return kName; }
    void OnClickOk() { OnClickClose(); }
};

// Opened without a parameter by the video offers when a video cannot be shown although the
// network is there; from the purchase flow's connection parameter it titles itself so.
class NoAdsPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "NoAdsPopup";

    host::Handle<host::text::Label> txtTitle;  // the title on its ribbon

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickQuit();
    void OnClickObject() { OnClickQuit(); }

  private:
    std::string layoutTitle_;
    bool layoutRead_ = false;
};

}  // namespace game

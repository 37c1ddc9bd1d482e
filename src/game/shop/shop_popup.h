#pragma once
// The shop over any screen, "ShopPopup": the shop table in a panel. It opens where coins run
// short and from the coin counter while another popup is open. While it is up the counters stand
// above it, the coin counter takes no taps (it is the counter's block listener), and gained
// icons fly to it.

#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/status/status_listeners.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "ui/list/tab_swiper.h"
#include "ui/popup/base_popup.h"

namespace game {

class ShopTableHandler;

class ShopPopup : public ui::BasePopupHandler,
                  public IGainAnimatable,
                  public ICoinStatusBlockListener<ui::IPopupHandler> {
  public:
    static constexpr const char* kName = "ShopPopup";

    host::Handle<ShopTableHandler> shopTable;
    host::Handle<host::Node> itemAnimDestPos;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnClickQuit() { OnClickClose(); }

    ui::IPopupHandler* Handler() override { return this; }

    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}
    void OnArrived(const RewardInfo*) override {}
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestScale() override;

  private:
    host::Subscription bought_;
    host::Subscription dayChanged_;
    bool raised_ = false;
};

// The main page's shop tab: the shop table, rebuilt each time the tab shows. While it is the
// current tab the coin counter knows it is on the shop and takes no taps.
class ShopTab : public ui::Tab {
  public:
    host::Handle<ShopTableHandler> shopTable;

    ui::TabType GetTabType() const override;
    void Initialize(ui::TabSwiper& parent) override;
    void OnWillLoad() override;
    host::Task<bool> OnDidLoad() override;
    void OnDidUnload() override;
};

}  // namespace game

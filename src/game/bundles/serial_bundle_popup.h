#pragma once
// The bases of a popup that sells several bundles one after another: each bundle is a cell that
// may stand locked behind a curtain until it is its turn. A concrete popup derives from
// SerialBundlePopup and places cells derived from SerialBundlePopupItem under `popupItemsRoot`;
// each cell's Refresh decides whether it is locked. A cell buys through the purchase flow
// without its thank-you popup and shows what was bought in the reward popup instead.

#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace game {

class ShopItem;
class SerialBundlePopupItem;

class SerialBundlePopup : public ui::BasePopupHandler {
  public:
    host::Handle<host::Node> popupItemsRoot;
    std::vector<host::Handle<SerialBundlePopupItem>> popupItems;  // found at the first opening

    void OnWillEnter(const ui::HandlerParam& param) override;
    // Refresh on every cell, in order.
    virtual void RefreshBundles();
};

class SerialBundlePopupItem : public host::Component {
  public:
    host::Handle<host::Node> curtain;  // the lock
    std::string ItemId;

    // The owning popup's class name: where purchases are booked.
    virtual std::string PopupName() const;
    virtual ShopItem* GetShopItem() const;
    virtual void Init(SerialBundlePopup& popup, std::string itemId);
    // Whether the cell is locked now, and how it looks.
    virtual void Refresh() = 0;
    virtual void UnlockManually() { UnLock(); }
    virtual void Lock();
    virtual void UnLock();
    virtual void OnClickBuy();
    // The goods are in the wallet already: the reward popup only shows them.
    virtual host::Task<> OnBuySuccess();

    SerialBundlePopup* Popup() const { return popup_.Get(); }

  private:
    host::Task<> BuyAsync(host::Ref<SerialBundlePopupItem> self);
    host::Handle<SerialBundlePopup> popup_;
};

}  // namespace game

#pragma once
// The base of the status overlay's two counters: a button on the counter's node with its press
// effect, the source it reads (T), and the wallet's item-changed event while it is enabled.

#include "game/economy/store/catalog.h"
#include "game/economy/store/wallet.h"
#include "host/controls/selectable.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "ui/effects/button_scale.h"

namespace game {

class StatusOverlay;

template <class T>
class OverlayStatusHandler : public host::Component {
  public:
    StatusOverlay* ParentOverlay = nullptr;  // the overlay holds its counters
    host::Handle<host::controls::Button> statusButton;
    host::Handle<ui::ButtonTweener> statusTweener;
    virtual void InitOverlay(StatusOverlay& parent, T* mediator) {
        ParentOverlay = &parent;
        mediator_ = mediator;
        auto* counted = dynamic_cast<host::Counted*>(mediator);
        mediatorLife_ = host::Handle<host::Counted>(counted);
        mediatorCounted_ = counted != nullptr;
    }
    // The source the counter reads, or null once it is gone. The lives' rules are an app service,
    // but the coin counter's source is the main page, which goes while a level is played and
    // hands itself over again when it comes back.
    T* Mediator() const { return !mediatorCounted_ || mediatorLife_ ? mediator_ : nullptr; }
    virtual void SetActive(bool isActive) { GetNode().SetActive(isActive); }
    virtual void OnItemChanged(InventoryItem& item, int amount) = 0;
    virtual void CallbackOfWalletOnItemChanged(int amount) = 0;

    bool WillInteractButton() const noexcept { return willInteractButton; }
    void SetWillInteractButton(bool value) {
        FindButton();
        if (statusButton) statusButton->SetInteractable(value);
        // The press effect promises a screen behind the counter: none while that screen is
        // switched off.
        if (statusTweener) statusTweener->SetEnabled(value && PressLeadsSomewhere());
        willInteractButton = value;
    }

  protected:
    // Whether a tap on the counter opens anything now.
    virtual bool PressLeadsSomewhere() { return true; }

    void OnEnable() override {
        walletChanged_ = Wallet::itemChangedCallback().Connect(
            [this](InventoryItem& item, int amount) { OnItemChanged(item, amount); });
        FindButton();
    }
    void OnDisable() override { walletChanged_ = {}; }

    bool willInteractButton = true;

  private:
    void FindButton() {
        if (!statusButton) statusButton = GetNode().template GetComponent<host::controls::Button>();
        if (!statusTweener) statusTweener = GetNode().template GetComponent<ui::ButtonTweener>();
    }
    host::Subscription walletChanged_;
    T* mediator_ = nullptr;
    host::Handle<host::Counted> mediatorLife_;  // the source's life, when it is counted
    bool mediatorCounted_ = false;
};

}  // namespace game

#pragma once
// The base of every booster button: the in-level bar's buttons and the ready-booster rows of the
// ready and fail popups. A button binds itself to its kind's catalogue record when it is set up,
// redraws when the wallet changes its item, opens the booster store when none is left, and can
// be lifted above the booster mask. The boosters' titles and descriptions live here too.
//
// The catalogue (game/economy/booster) knows no button: the button set up for a kind last is
// kept here, with the record it bound to, so that a rebuilt catalogue has no bound buttons.

#include <functional>
#include <string>

#include "game/economy/booster/booster_data.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "ui/screen/mask_handler.h"

namespace host {
class Node;
}
namespace host::render {
class Canvas;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game {

// The screen a booster button sits on.
enum class Zone { ReadyPopup = 0, FailPopup = 1, PlayPage = 2 };

class BoosterHandler : public host::Component, public ui::IBoosterButton {
  public:
    enum class DescType { INFINITE = 0, POPUP = 1, TUTORIAL = 2 };

    // Set on the button's prefab.
    BoosterType boosterType = BoosterType::NONE;
    host::Handle<host::render::UiImage> boosterSprite;
    host::Handle<host::render::UiImage> lockSprite;
    host::Handle<host::Node> availableRoot;    // the count badge
    host::Handle<host::Node> unavailableRoot;  // none left, or locked
    host::Handle<host::Node> unavailablePlus;  // buy more
    host::Handle<host::Node> selectedRoot;
    host::Handle<host::Node> infinityRoot;
    host::Handle<host::text::Label> countText;
    host::Handle<host::render::Canvas> canvas;  // optional

    // Set when the button is set up.
    BoosterInfo* boosterInfo = nullptr;  // the catalogue's record; the catalogue outlives the use
    std::string boosterItemId;           // empty until set up
    int levelIndex = 0;
    Zone zone = Zone::PlayPage;

    // The button of `type` set up last while the catalogue it bound to stands; null before any
    // was set up and once the catalogue is rebuilt.
    static BoosterHandler* BoundButton(BoosterType type);

    BoosterType GetBoosterType() const noexcept { return boosterType; }
    // Held count of the booster's item.
    int Count() const;

    // Binds the button to its kind's record (replacing an earlier button of that kind), reads its
    // wallet item and draws it.
    virtual void InitBooster(int levelIndex, Zone zone);
    void InitShopItem();
    void UpdateBooster();
    virtual void UpdateBoosterStatus() = 0;
    virtual void UpdateBoosterSelection() = 0;
    // The button's click handler.
    virtual void OnClickBooster() = 0;
    // A wallet change: redraws when it is this button's item.
    void OnItemChanged(const std::string& itemId, int change);

    // Opens "BoosterStoreUnlockPopup"; `callback` gets true only when boosters were bought.
    static void OpenBoosterStorePopup(BoosterType boosterType, bool isFree,
                                      std::function<void(bool)> callback);

    void SetSortingOrderToDefault() override;
    void SetSortingOrder(const std::string& layerName, int sortingOrder) override;
    void ActivateBadges(bool activate);

    // --- texts
    static std::string GetBoosterTitle(BoosterType boosterType);
    static std::string GetFireBallDesc(DescType type);
    static std::string GetIceArrowDesc(DescType type);
    static std::string GetThunderDesc(DescType type);
    static std::string GetTornadoDesc(DescType type);
    static std::string GetInfiniteBoosterDescription(BoosterType boosterType);
    static std::string GetBoosterDescription(BoosterType boosterType);
    static std::string GetIngameBoosterDescription(BoosterType boosterType);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Subscription itemChanged_;
};

}  // namespace game

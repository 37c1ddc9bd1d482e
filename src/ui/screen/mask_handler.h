#pragma once
// The dimming mask of the booster selection. While a booster is chosen the mask's children (the
// dimming layers) show, and the chosen booster's button is lifted above them onto the variant's
// sorting layer and order; the others go back to their own sorting. The screen's variant says
// which boosters it lifts, where to, and how to reach their buttons.
//
// The mask enabled last is the current one, which the static operations act on.

#include <string>

#include "host/core/handle.h"
#include "host/scene/component.h"

namespace ui {

// The boosters, as the level play numbers them; the dragon boosters follow from 8. Stored keys
// carry the value names, so they are spelled as they are.
enum class BoosterType {
    NONE = 0,
    ROCKET = 1,
    BOMB = 2,
    SPELLBOOK = 3,
    FIREBALL = 4,
    VERTICAL = 5,
    HORIZONTAL = 6,
    TORNADO = 7,
    DRAGON_MOVE1 = 8,
    DRAGON_ROCKET1 = 9,
    DRAGON_BOMB1 = 10,
};

// What the mask needs of a booster's button.
class IBoosterButton {
  public:
    virtual ~IBoosterButton() = default;
    virtual void SetSortingOrder(const std::string& layerName, int sortingOrder) = 0;
    virtual void SetSortingOrderToDefault() = 0;
};

class MaskHandler : public host::Component {
  public:
    static MaskHandler* CurrentMaskHandler();

    static void ToggleMask(bool active);
    static void ToggleBoosterMask(BoosterType selectedBoosterType, bool hideEverythingExceptBooster);
    static void UpdateBoosterOrderInLayer(BoosterType selectedBoosterType);
    static void UpdateBoosterOrderInLayerToDefault();
    static int GetCurrentBoosterSortingOrder();
    static std::string GetCurrentBoosterSortingLayerName();

    void ToggleBoosterMaskSelf(BoosterType selectedBoosterType, bool hideEverythingExceptBooster);
    void ToggleChildren(bool active);

    virtual void ToggleMaskSelf(bool active) { ToggleChildren(active); }
    virtual void UpdateBoosterOrderInLayerSelf(BoosterType selectedBoosterType) = 0;
    virtual void UpdateBoosterOrderInLayerToDefaultSelf() = 0;
    // Lifts the button of `boosterType` when it is the selected one, else returns it to its own
    // sorting; nothing when the screen has no such button.
    virtual void ToggleBoosterOrderInLayer(BoosterType boosterType, BoosterType selectedBoosterType);
    virtual int GetBoosterOrderInLayer() = 0;
    virtual std::string GetBoosterSortingLayerName() = 0;

    bool HidesEverythingExceptBooster() const noexcept { return hideEverythingExceptBooster; }

  protected:
    void OnEnable() override;
    // A prefab builds the children after the mask first wakes: hide them once it is built.
    void Start() override;
    // The button bound to a booster on this screen; none by default.
    virtual IBoosterButton* GetBoosterButton(BoosterType) { return nullptr; }

    bool hideEverythingExceptBooster = false;

  private:
    bool toggled_ = false;  // since the last enabling
};

}  // namespace ui

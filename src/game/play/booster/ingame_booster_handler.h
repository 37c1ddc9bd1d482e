#pragma once
// The in-level booster bar. A tap on a button arms its booster (the booster mask lifts the button
// and the armed ability waits for a tap on the board); the play page fires the armed ability at
// the tapped tile through ConsumeBooster, which spends one, releases the bar and plays the
// booster's hit animation up to its hit.
//
// The bar keeps one selection for the whole app: released (nothing armed), armed (one button
// chosen) or animating (a hit animation plays, the selection already released). A deselection
// from outside the bar (a popup, the level's end or replay, a tap on the mask) releases the
// chosen kind as well, so any booster can be armed next.

#include "game/play/booster/booster_handler.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace host::render {
class SortingGroup;
}
namespace custom::view {
class CustomPlayGameView;
}

namespace game {

class IngameBoosterHandler : public BoosterHandler {
  public:
    host::Handle<host::render::SortingGroup> sortingGroup;  // optional

    // --- the bar's one selection
    // The button whose booster is armed, or null.
    static IngameBoosterHandler* SelectedIngameBooster();
    static bool IsBoosterAnimating();
    // The kind chosen last on the bar, NONE once released.
    static BoosterType ChosenIngameBoosterNow();
    // Raised on every select and deselect.
    static host::Signal<>& OnSelectPlayBooster();

    static void SelectPlayBooster(IngameBoosterHandler* newSelectedBooster);
    // Removes the mask (unless a tutorial runs), disarms and releases the selection.
    static void DeselectPlayBooster();
    // Before the fired ability runs on the board: spends one of its booster (not while it is
    // unlimited), releases the bar and waits for the hit animation to reach its hit. Nothing for
    // an ability that no bar button owns.
    static host::Task<> ConsumeBooster(host::Ref<kestrova::Ability> usedAbility,
                                       custom::view::CustomPlayGameView& view, kestrova::TileList tiles);
    // Holds the animating flag and the board's input lock until the hit, or until the animation
    // fails, is cut off or is cancelled with its level.
    host::Task<> PlayBoosterAnimation(custom::view::CustomPlayGameView& view, kestrova::TileList tiles);

    // How long a hit animation may take to reach its hit before the bar gives up waiting.
    static constexpr double kHitTimeoutSeconds = 4.0;

    void UpdateBoosterStatus() override;
    void UpdateBoosterSelection() override;
    void OnClickBooster() override;
    void SetSortingOrderToDefault() override;
    void SetSortingOrder(const std::string& layerName, int sortingOrder) override;
    void SetSelectAnimation(bool value);
    bool IsInfinityShown() const;

  protected:
    void OnDestroy() override;
};

}  // namespace game

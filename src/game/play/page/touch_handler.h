#pragma once
// Taps on the board, turned into controller input. A tap goes to the controller as a tap on one
// tile, or, while an in-level booster is selected, becomes the booster's target: the controller's
// input is locked while the play page plays and spends the booster, and then the controller gets
// a copy of the booster's ability. The play page makes a new handler for every start of a level
// and disposes of the old one, which ends a booster use still running.

#include <optional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova_view/input/input_handlers.h"

namespace ui {
class EffectHandler;
}
namespace kestrova::view {
class PlayGameView;
}
namespace custom::view {
class CustomPlayGameView;
}

namespace game {

class IUseBoosterListener;

// The board's pointer: a release of the primary pointer after a press that counted, while at most
// one finger touches the screen, on whatever collider lies under it. A press counts only while
// no popup is open.
class CustomEditorTouch : public kestrova::view::InputHandler {
  public:
    static constexpr const char* kMouseTouchId = "board_pointer";
    using InputHandler::InputHandler;
    std::optional<kestrova::view::TouchData> Update() override;

  private:
    static bool CanPress();
    bool pressCounted_ = false;
};

// The selection marker on the board.
class SelectBlockHandler {
  public:
    static constexpr const char* kEffectName = "SelectBlock";
    void Show(kestrova::view::PlayGameView& view, glm::vec3 position);
    void Reset();
    host::Handle<ui::EffectHandler> effect;
};

class TouchHandler : public host::Counted {
  public:
    explicit TouchHandler(IUseBoosterListener& listener);
    ~TouchHandler() override;

    // A tap taken as a booster's target, before the booster is used.
    host::Signal<> OnPlayerInput;
    // Every plain tap, with its tile.
    host::Signal<kestrova::Tile&> onOneTileInput;
    // Kept for listeners of two-tile gestures; the board's taps never raise it.
    host::Signal<kestrova::Tile&, kestrova::Tile&> onTwoTileInput;

    // One frame of input. `selectedAbilities` is the selected in-level booster's ability, or null.
    void Update(kestrova::IPlayGameController& controller, custom::view::CustomPlayGameView& view,
                kestrova::Ability* selectedAbilities);
    void HandleSingleTile(const kestrova::view::TouchData& touchData,
                          kestrova::IPlayGameController& controller);
    void HandleAbilityInputOneTile(const kestrova::view::TouchData& touchData,
                                   kestrova::IPlayGameController& controller,
                                   custom::view::CustomPlayGameView& view,
                                   kestrova::Ability& selectedAbility);
    // The tile of a tile view, told to the plain-tap listeners; null for anything else.
    kestrova::Tile* SelectTile(const host::Handle<host::Node>& selectedObject,
                               kestrova::IPlayGameController& controller);
    static bool HandleDefaultInput(kestrova::IPlayGameController& controller,
                                   const kestrova::TileList& tiles);
    // A tile view's index from its name, or the smallest integer for any other object.
    static int GetTileIndexByObject(const host::Node* target);
    // Whether a booster may aim at the tile.
    static bool CanUseAbility(const kestrova::Tile* tile);
    // Starts the booster's use and returns at once.
    void UseAbility(kestrova::IPlayGameController& controller, custom::view::CustomPlayGameView& view,
                    kestrova::Ability& selectedAbility, kestrova::TileList tiles);
    // How many booster uses are under way.
    std::size_t RunningUses() const { return uses_.Count(); }

    void ClearSelectedTile();
    void ClearHighlightedTiles();
    void OnBoosterChanged();
    // Removes the marker and ends any booster use still under way.
    void Dispose();
    // Ends any booster use still under way and touches nothing else, for a page let go with the
    // app: a use holds the handler (and the board it was handed) until it ends.
    void EndUses() noexcept { uses_.Close(); }

    kestrova::view::InputHandler& DefaultInput() { return defaultInput; }

  private:
    host::Task<> RunAbility(host::Ref<kestrova::IPlayGameController> controller,
                            custom::view::CustomPlayGameView& view, host::Ref<kestrova::Ability> ability,
                            kestrova::TileList tiles);

    IUseBoosterListener* boosterListener;  // the play page, which disposes of the handler first
    CustomEditorTouch defaultInput;
    SelectBlockHandler selectBlockHandler;
    kestrova::Tile* lastSelectedTile = nullptr;
    std::vector<host::Handle<ui::EffectHandler>> highlightEffects;
    host::TaskScope uses_{"TouchHandler"};
};

}  // namespace game

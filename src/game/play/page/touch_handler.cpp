/*
 * Turns a finished tap of a finger or the mouse into an action on the board. The pointer code
 * yields a node only when a counted press is released, and that node's name is read as an index
 * into the controller's tiles. From there the tap is either ordinary input for the controller or,
 * with a booster selected, the start of a coroutine that plays the booster before the controller
 * applies its ability.
 */
#include "game/play/page/touch_handler.h"

#include <charconv>
#include <limits>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "game/play/page/play_page_events.h"
#include "game/play/tutorial/tutorial_data.h"
#include "game/play/tutorial/tutorial_popup.h"
#include "host/core/log.h"
#include "host/input/input.h"
#include "kestrova/abilities/board_abilities.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/effects/effect_handler.h"
#include "ui/popup/popup_manager.h"

namespace game {

using kestrova::IPlayGameController;
using kestrova::Tile;
using kestrova::view::TouchData;

// ---- the board's pointer

bool CustomEditorTouch::CanPress() {
    // A running tutorial whose step lets the player play counts as no popup.
    if (TutorialPopup::IsProcessingTutorial() && TutorialPopup::CanPlay()) return true;
    return ui::PopupManager::Instance().CurrentPopup() == nullptr;
}

// Gives a touch only in the frame a counted press is released, and nothing in the frames before.
// The ray is cast from the release point, so a finger that slides from one tile to another picks
// the second.
std::optional<TouchData> CustomEditorTouch::Update() {
    if (EditorPopupOpen()) return std::nullopt;
    const auto& touches = Input().Touches();
    if (touches.size() > 1) {
        pressCounted_ = false;  // a second finger cancels the tap
        return std::nullopt;
    }
    // The mouse fills these four values first; a single touch then replaces them all.
    std::string id = kMouseTouchId;
    glm::vec2 at = Input().MousePosition();
    bool pressed = Input().MouseButtonDown();
    bool released = Input().MouseButtonUp();
    if (Input().MouseButtonCanceled()) pressCounted_ = false;
    if (touches.size() == 1) {
        const auto& touch = touches.front();
        id = std::to_string(touch.fingerId);
        at = touch.position;
        pressed = touch.phase == kestrova::view::TouchPhase::Began;
        released = touch.phase == kestrova::view::TouchPhase::Ended;
        if (touch.phase == kestrova::view::TouchPhase::Canceled) pressCounted_ = false;
    }
    // Permission is settled when the press begins and kept until the release. A press begun under
    // a popup therefore stays uncounted even if the popup closes before the finger lifts.
    if (pressed) pressCounted_ = CanPress();
    if (!released || !pressCounted_) return std::nullopt;
    // Cleared before the ray is cast, so a release that hits nothing also uses up its press.
    pressCounted_ = false;
    const kestrova::view::RaycastHit2D hit = Raycast({at, 0});
    if (!hit) return std::nullopt;
    return TouchData(id, {hit.node});
}

// ---- the selection marker

void SelectBlockHandler::Show(kestrova::view::PlayGameView& view, glm::vec3 position) {
    // The earlier marker goes first, since only one handle is kept and overwriting it would leave
    // the old effect on the board.
    Reset();
    ui::EffectHandler* created = ui::EffectHandler::CreateEffect(kEffectName, &view.GetNode(), "play");
    if (!created) return;
    created->GetNode().SetWorldPosition(position);
    created->GetNode().SetLocalScale(glm::vec3(71));
    effect = created;
}

void SelectBlockHandler::Reset() {
    if (ui::EffectHandler* shown = effect.Get()) shown->DestroyEffect();
    effect = nullptr;
}

// ---- taps

TouchHandler::TouchHandler(IUseBoosterListener& listener) : boosterListener(&listener) {
    selectBlockHandler.Reset();
    lastSelectedTile = nullptr;
}

TouchHandler::~TouchHandler() {
    Dispose();
}

void TouchHandler::Update(IPlayGameController& controller, custom::view::CustomPlayGameView& view,
                          kestrova::Ability* selectedAbilities) {
    std::optional<TouchData> touch = defaultInput.Update();
    if (!touch) return;
    const std::string id = touch->TouchId;
    // Both handlers below read the first selected object without a check, so an empty list has to
    // stop here.
    if (touch->SelectedObjects.empty()) {
        defaultInput.RemoveTouchInfo(id);
        return;
    }
    // A tap on the booster bar belongs to the bar; the bar's buttons are interface elements
    // and never reach a world collider, so nothing on the board is taken for one.
    if (selectedAbilities && !dynamic_cast<kestrova::SwitchAbility*>(selectedAbilities))
        HandleAbilityInputOneTile(*touch, controller, view, *selectedAbilities);
    else
        HandleSingleTile(*touch, controller);
}

// Gives null for a node that is no tile, an index past the end or an empty slot: with 81 slots,
// the name "80" is the last that can match. The callback runs only for a tile that exists, before
// the tap is acted on.
Tile* TouchHandler::SelectTile(const host::Handle<host::Node>& selectedObject,
                               IPlayGameController& controller) {
    const int index = GetTileIndexByObject(selectedObject.Get());
    if (index < 0) return nullptr;
    const auto& tiles = controller.Tiles();
    if (static_cast<std::size_t>(index) >= tiles.size() || !tiles[static_cast<std::size_t>(index)])
        return nullptr;
    Tile& tile = *tiles[static_cast<std::size_t>(index)];
    onOneTileInput(tile);
    return &tile;
}

void TouchHandler::HandleSingleTile(const TouchData& touchData, IPlayGameController& controller) {
    // While a tutorial runs, only the tiles its step cuts out take a tap.
    if (TutorialPopup::IsProcessingTutorial()) {
        // The index only finds the tile; the tutorial is asked by the tile's own X and Y.
        const int index = GetTileIndexByObject(touchData.SelectedObjects.front().Get());
        const auto& tiles = controller.Tiles();
        const bool allowed =
            index >= 0 && static_cast<std::size_t>(index) < tiles.size() &&
            tiles[static_cast<std::size_t>(index)] &&
            TutorialManager::CanClickTile(foundation::Point(tiles[static_cast<std::size_t>(index)]->X(),
                                                            tiles[static_cast<std::size_t>(index)]->Y()));
        if (!allowed) {
            defaultInput.RemoveTouchInfo(touchData.TouchId);
            return;
        }
    }
    Tile* tile = SelectTile(touchData.SelectedObjects.front(), controller);
    if (tile) HandleDefaultInput(controller, {host::RefOf(tile)});
    defaultInput.RemoveTouchInfo(touchData.TouchId);
}

void TouchHandler::HandleAbilityInputOneTile(const TouchData& touchData, IPlayGameController& controller,
                                             custom::view::CustomPlayGameView& view,
                                             kestrova::Ability& selectedAbility) {
    const int index = GetTileIndexByObject(touchData.SelectedObjects.front().Get());
    Tile* tile = nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < controller.Tiles().size())
        tile = controller.Tiles()[static_cast<std::size_t>(index)].Get();
    // The tile's own test comes first and refuses null, so the controller is asked only about a
    // real tile. A refused tap uses nothing and just drops its touch record.
    if (CanUseAbility(tile) && controller.CanUseAbility(selectedAbility, {host::RefOf(tile)})) {
        OnPlayerInput();
        // An ability with a colour takes that of the tapped tile, and this must happen before the
        // use starts. A tile that gives no colour leaves the ability's colour as it was.
        if (auto* colored = dynamic_cast<kestrova::IColor*>(&selectedAbility))
            if (auto color = kestrova::play_tile::GetColor(tile)) colored->SetColor(*color);
        UseAbility(controller, view, selectedAbility, {host::RefOf(tile)});
    }
    defaultInput.RemoveTouchInfo(touchData.TouchId);
}

bool TouchHandler::HandleDefaultInput(IPlayGameController& controller, const kestrova::TileList& tiles) {
    return controller.HandleUserInput(tiles);
}

// Failure is the lowest int, and callers refuse any negative index, so a name such as "-3" parses
// here but selects nothing.
int TouchHandler::GetTileIndexByObject(const host::Node* target) {
    constexpr int kNoTile = std::numeric_limits<int>::min();
    if (!target) return kNoTile;
    const auto* collider = target->GetComponent<host::input::BoxCollider2D>();
    if (!collider || collider->layer != kestrova::view::ObjectLayerByName(kestrova::view::kTileViewLayer))
        return kNoTile;
    int index = 0;
    const std::string& name = target->name;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    // The whole name must be a number: "12" gives 12, while "12a" stops before its end and an
    // empty name fails to parse.
    if (error != std::errc() || end != name.data() + name.size()) {
        // The board names every tile view by its index: any other name is a fault of the scene.
        host::LogError("TouchHandler", "The tile view '{}' is not named by its tile index", name);
        return kNoTile;
    }
    return index;
}

bool TouchHandler::CanUseAbility(const Tile* tile) {
    if (!tile || tile->HasCreator() || !tile->IsVisible()) return false;
    const kestrova::Entity* piece = tile->Piece();
    if (!piece) return false;
    // The lock is tested before the kind of piece, so a locked tile takes a booster even over the
    // two pieces refused below. It still needs a piece.
    if (tile->HasLayer(kestrova::Layer::LOCK)) return true;
    const auto index = piece->Index();
    return index != kestrova::EntityIndex::TREASURE_PIECE &&
           index != kestrova::EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE;
}

void TouchHandler::UseAbility(IPlayGameController& controller, custom::view::CustomPlayGameView& view,
                              kestrova::Ability& selectedAbility, kestrova::TileList tiles) {
    // The coroutine outlasts this call, so it holds its own references and tile list. The view
    // goes in as a plain reference and must outlive the run.
    uses_.Start(RunAbility(host::RefOf(&controller), view, host::RefOf(&selectedAbility), std::move(tiles)));
}

host::Task<> TouchHandler::RunAbility(host::Ref<IPlayGameController> controller,
                                      custom::view::CustomPlayGameView& view,
                                      host::Ref<kestrova::Ability> ability, kestrova::TileList tiles) {
    if (!custom::CustomPlayGameController::From(*controller))
        throw std::logic_error("a booster is used only on the game's play controller");
    {
        // Held for the booster's animation only; released however that ends (a failure, or the
        // level left part way).
        const custom::InputLockHold lock(*controller);
        if (boosterListener) co_await boosterListener->UseBooster(view, *ability, tiles);
    }
    // The block above has closed, so the input lock is already released when the controller
    // applies the ability. The listener worked with the selected ability itself; the controller
    // gets a clone.
    host::Ref<kestrova::Ability> copy = ability->Clone();
    controller->UseAbility(*copy, tiles);
}

void TouchHandler::ClearSelectedTile() {
    lastSelectedTile = nullptr;
    selectBlockHandler.Reset();
    ClearHighlightedTiles();
}

void TouchHandler::ClearHighlightedTiles() {
    for (auto& effect : highlightEffects)
        if (ui::EffectHandler* shown = effect.Get()) shown->DestroyEffect();
    highlightEffects.clear();
}

void TouchHandler::OnBoosterChanged() {
    ClearSelectedTile();
}

// Also run by the destructor, so after an explicit call both steps run a second time and must bear
// that.
void TouchHandler::Dispose() {
    selectBlockHandler.Reset();
    uses_.Close();
}

}  // namespace game

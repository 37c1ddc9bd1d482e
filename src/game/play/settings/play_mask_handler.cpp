/*
 * Switches the mask's children and the greying of piece creators together, and orders the booster
 * buttons around the armed one. ToggleMaskSelf leads to HideEntities or UnHideEntities, which
 * share hiddenRenderers_: the first records each colour before changing it, the second writes it
 * back. A tap on the background is checked against the board under the pointer, and one that
 * misses it deselects the booster through a routine.
 */
#include "game/play/settings/play_mask_handler.h"

#include <charconv>

#include "custom/rules/play/custom_play_game_controller.h"
#include "game/economy/booster/booster_data.h"
#include "game/play/booster/booster_handler.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/current_game_data.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/input/input_handlers.h"
#include "kestrova_view/input/pointer_input.h"

namespace game {
namespace {

constexpr host::render::Rgba kGrey{128, 128, 128, 255};

// The piece kinds whose tiles the mask greys: the piece creator, by its exact class.
bool IsHiddenKind(const kestrova::Entity* entity) {
    // typeid matches the exact class, so a class derived from CreatorPiece is not greyed. The null
    // check comes first because typeid on a dereferenced null pointer throws.
    return entity && typeid(*entity) == typeid(kestrova::CreatorPiece);
}

}  // namespace

void PlayMaskHandler::ToggleMaskSelf(bool active) {
    ToggleChildren(active);
    UpdateTilesToHide(active);
}

void PlayMaskHandler::UpdateTilesToHide(bool active) {
    if (active)
        HideEntities();
    else
        UnHideEntities();
}

void PlayMaskHandler::HideEntities() {
    auto* controller = CurrentGameData::Get().PlayController();
    // Colours still held from an earlier greying go back first. Otherwise a white sprite already
    // at 128 would be recorded as 128 and stay grey after UnHideEntities.
    if (hiddenRenderers_)
        UnHideEntities();
    else
        hiddenRenderers_.emplace();
    if (!controller) return;
    auto* view = dynamic_cast<kestrova::view::PlayGameView*>(controller->View());
    if (!view) return;
    for (const auto& tile : controller->Tiles()) {
        if (!tile || !IsHiddenKind(tile->Piece())) continue;
        auto* tileView = view->GetTileView(*tile);
        if (!tileView) continue;
        for (const auto& entityView : tileView->VisibleViews()) {
            if (!entityView || !entityView->HasNode()) continue;
            for (auto* renderer :
                 entityView->GetNode().GetComponentsInChildren<host::render::SpriteRenderer>()) {
                if (!renderer->IsActiveAndEnabled()) continue;
                hiddenRenderers_->push_back({renderer, renderer->colour});
                renderer->colour = kGrey;
            }
        }
    }
}

void PlayMaskHandler::UnHideEntities() {
    if (!hiddenRenderers_) return;
    for (const auto& greyed : *hiddenRenderers_) {
        // A renderer destroyed since the greying leaves an empty handle and is skipped. The list
        // is emptied afterwards, so a second call changes nothing.
        if (greyed.renderer) greyed.renderer->colour = greyed.colour;
    }
    hiddenRenderers_->clear();
}

ui::IBoosterButton* PlayMaskHandler::GetBoosterButton(ui::BoosterType type) {
    return BoosterHandler::BoundButton(type);
}

void PlayMaskHandler::UpdateBoosterOrderInLayerSelf(ui::BoosterType selected) {
    // With nothing armed no button is lifted: all four go back to their default order.
    if (selected == ui::BoosterType::NONE) {
        UpdateBoosterOrderInLayerToDefaultSelf();
        return;
    }
    for (const auto kind : kBoosters)
        ToggleBoosterOrderInLayer(kind, selected);
}

void PlayMaskHandler::UpdateBoosterOrderInLayerToDefaultSelf() {
    for (const auto kind : kBoosters) {
        if (auto* button = GetBoosterButton(kind)) button->SetSortingOrderToDefault();
    }
}

bool PlayMaskHandler::IsClickingBoard() const {
    auto* controller = CurrentGameData::Get().PlayController();
    if (!controller) return false;
    const glm::vec2 pointer = host::App::Get().Service<kestrova::view::PointerFrame>().MousePosition();
    const auto hit = kestrova::view::RaycastWorld(kestrova::view::ScreenToWorldPoint(pointer),
                                                  kestrova::view::kDefaultRaycastLayers);
    if (!hit) return false;
    const std::string& name = hit.node->name;
    int index = 0;
    // The hit node's whole name has to be a tile index. "12" gives tile 12, while "12a" stops
    // short of its end and an empty name fails to parse, so neither counts as the board.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (error != std::errc() || end != name.data() + name.size()) return false;
    const kestrova::Tile* tile = controller->GetTile(index);
    return tile && tile->IsVisible() && tile->Piece() && !tile->Piece()->IsCreator() &&
           controller->IsInsideCurrentCamera(*tile);
}

void PlayMaskHandler::OnClickMiddleBackground() {
    if (hideEverythingExceptBooster || IsClickingBoard()) return;
    StartRoutine(DeselectNextFrame());
}

host::Task<> PlayMaskHandler::DeselectNextFrame() {
    // The booster stays armed for the rest of the frame in which the tap came.
    co_await host::NextFrame();
    IngameBoosterHandler::DeselectPlayBooster();
}

}  // namespace game

/*
 * Keeps the pictures of creators and spreaders in step with their entities. The views here redraw
 * from the entity they are handed, after a cast to the kind they expect, and a redraw given
 * another kind changes nothing. Both creator views go through DrawSelections, which matches the
 * chosen rows of the parameter against the creator's details and fills the icon slots from the
 * first on. The spreaders add state of their own: the bottle or pocket remembers that it has
 * closed, and the candy tree compares its sweets with the durability left. Hits start animations
 * and, apart from the candy tree's last one, return finished tasks.
 */
#include "custom/view/creators/creator_views.h"

#include "custom/rules/entities/spreaders.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/pieces/rect_piece_views.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/rect/area_pieces.h"
#include "kestrova/model/tile.h"
#include "ui/effects/effect_handler.h"

namespace custom::view {

namespace {

// The drawers under the child "Selections", in order; found once per view object.
void FindSelectionSlots(host::Node& root, std::vector<host::Handle<host::render::SpriteRenderer>>& slots) {
    // A filled list is never searched again. Children without a sprite renderer are left out, so a
    // slot's index need not be its child's index.
    if (!slots.empty()) return;
    if (host::Node* group = root.FindChild("Selections")) {
        for (const auto& child : group->Children())
            if (auto* renderer = child->GetComponent<host::render::SpriteRenderer>())
                slots.emplace_back(renderer);
    }
}

const kestrova::CreatorParameter* CreatorParameterOf(const kestrova::Creator& creator) {
    // Gives null both for a creator without a parameter and for a parameter of another kind.
    return dynamic_cast<const kestrova::CreatorParameter*>(creator.GetParameter());
}

int DrawCreatorIcons(CreatorView& view, const kestrova::Creator& creator) {
    // Stands in for a missing parameter, so the call still hides the old icons and then returns 0.
    static const std::vector<kestrova::CreatorSelectionParameter> kNone;
    const auto* parameter = CreatorParameterOf(creator);
    return view.DrawSelections(creator.CreatorDetails(), parameter ? parameter->creatorSelections : kNone);
}

// The lease is taken by value so that it lives in the coroutine across the wait; a reference could
// outlast what it refers to. After the delay the view is looked up again, and the redraw uses the
// entity bound at that moment, not the one that was hit.
host::Task<> WaitThenRedraw(host::Lease<kestrova::view::EntityView> lease, double seconds) {
    co_await host::Delay(seconds);
    auto* view = dynamic_cast<CustomPermanentPieceSpreaderView*>(lease.Get());
    if (view && view->entity) view->Redraw(*view->entity);
}

}  // namespace

// ---- icons

void CreatorView::HideAllSelections() {
    // Reaches only slots already found, so DrawSelections runs the search first.
    for (const auto& slot : selectionSprites)
        if (auto* renderer = slot.Get()) renderer->GetNode().SetActive(false);
}

int CreatorView::DrawSelections(const std::vector<kestrova::CreatorDetail>& creatorDetails,
                                const std::vector<kestrova::CreatorSelectionParameter>& creatorSelections) {
    FindSelectionSlots(GetNode(), selectionSprites);
    HideAllSelections();
    // Both the count of icons and the index of the next free slot: rows that are not selected do
    // not advance it and so leave no gap.
    int drawn = 0;
    for (const auto& selection : creatorSelections) {
        if (!selection.selected) continue;
        const kestrova::CreatorDetail* detail = nullptr;
        for (const auto& row : creatorDetails) {
            // Compared by CompareTo rather than by pointer, so the parameter and the details may
            // hold separate objects for the same entity. The first equal row wins.
            if (row.entity && row.entity->CompareTo(selection.createdEntity.Get()) == 0) {
                detail = &row;
                break;
            }
        }
        if (!detail) {
            host::LogError(
                "custom_view", "creatorDetail not found: {}",
                selection.createdEntity ? selection.createdEntity->ToString() : std::string("null"));
            // Icons already drawn stay. With three selected rows of which the second is unlisted,
            // the result is 1 and the third is not tried.
            return drawn;
        }
        // Running out of slots ends the drawing without a log entry: five selected rows and three
        // slots give 3. It must come before the indexing below.
        if (drawn >= static_cast<int>(selectionSprites.size())) return drawn;
        if (!SetSprite(selectionSprites[drawn].Get(), *detail)) return drawn;
        ++drawn;
    }
    return drawn;
}

bool CreatorView::SetSprite(host::render::SpriteRenderer* spriteRenderer,
                            const kestrova::CreatorDetail& creatorDetail) {
    // A slot can still be null here when its handle has become empty since the search.
    if (!spriteRenderer) {
        host::LogError("custom_view", "child not found: {}", creatorDetail.name);
        return false;
    }
    // DrawSelections has just hidden the slots, so each one used must be switched on again.
    spriteRenderer->GetNode().SetActive(true);
    SetSpriteByName(spriteRenderer, creatorDetail.spriteName);
    return true;
}

// ---- default creator

void CustomDefaultCreatorView::Redraw(Entity& shown) {
    const auto* creator = dynamic_cast<const kestrova::DefaultCreator*>(&shown);
    if (!creator) return;
    // In play the plate is hidden and the icons are not worked out at all.
    if (drawMode == DrawMode::GAME) {
        SetActive(background.Get(), false);
        return;
    }
    SetActive(background.Get(), true);
    DrawCreatorIcons(*this, *creator);
}

// ---- creator piece

void CustomCreatorPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Looked up once and kept in the handle, so a later OnCreate on the same view skips the
    // search.
    if (!animator) animator = GetNode().GetComponentInChildren<host::animation::AnimatorComponent>(true);
    if (mode == DrawMode::GAME) ResetRenderers("Game", "");
    // The tile is passed only here, so the hatch gets its turn at creation.
    Redraw(boundEntity, tile);
}

void CustomCreatorPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated, nullptr);
}

// Draws the icons first, because their number decides where they stand. Only the first drop
// direction of the tile counts, and a tile with none leaves the rotation unchanged.
void CustomCreatorPieceView::Redraw(Entity& shown, const Tile* tile) {
    const auto* creator = dynamic_cast<const kestrova::CreatorPiece*>(&shown);
    if (!creator) return;
    const int drawn = DrawCreatorIcons(*this, *creator);
    for (int i = 0; i < drawn; ++i) {
        host::Node& icon = selectionSprites[i]->GetNode();
        glm::vec3 position = icon.LocalPosition();
        // Centres the row on x = 0: three icons stand at -0.15, 0 and 0.15, two at -0.075 and
        // 0.075. The other two coordinates stay as the prefab set them.
        position.x = (static_cast<float>(i) - (drawn - 1) * 0.5f) * SELECTION_OFFSET_X;
        icon.SetLocalPosition(position);
    }
    // A creator's tile drops one way; the hatch faces it, unturned for a drop downwards.
    if (tile && !tile->DropDirections().empty())
        SetRotation(GetNode(),
                    static_cast<kestrova::Direction>(static_cast<int>(tile->DropDirections().front()) - 2));
}

void CustomCreatorPieceView::OnCreateEntityInCreator() {
    SetTrigger(animator.Get(), Create);
}

void CustomCreatorPieceView::OnStartMoveCamera() {
    SetTrigger(animator.Get(), Disappear);
}

void CustomCreatorPieceView::OnEndMoveCamera() {
    SetTrigger(animator.Get(), Appear);
}

// ---- perfume bottle and magic pocket

void CustomMissionEntitySpreaderView::OnCreate(
    Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Must be cleared before the Redraw below, or a view used again after closing would take the
    // new spreader for one already closed.
    isClose = false;
    const auto* spreader = dynamic_cast<const CustomMissionEntitySpreader*>(&boundEntity);
    // An entity that is not this kind of spreader gets the bottle. A spreader with any display
    // type other than the bubble one gets the pocket.
    if (spreader && spreader->displayType != CustomMissionEntitySpreader::DISPLAY_BUBBLE_SPAWNER)
        OnCreateMagicPocket();
    else
        OnCreateBubbleSpawner(tile, boundEntity);
    // A spreader that is already closed when its view is made plays its closing right away.
    Redraw(boundEntity);
}

void CustomMissionEntitySpreaderView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated);
}

void CustomMissionEntitySpreaderView::OnCreateBubbleSpawner(const Tile* tile, Entity& shown) {
    host::Node* bottle = bubbleSpawner.Get();
    if (bottle) {
        bottle->SetActive(true);
        // Goes back to the idle state, since the animator may still stand in the one an earlier
        // hit or closing left.
        PlayState(bottle->GetComponent<host::animation::AnimatorComponent>(), "idle");
    }
    SetActive(magicPocket.Get(), false);
    // On the left half of the board the bottle faces right, towards the middle.
    const auto* spreader = dynamic_cast<const CustomMissionEntitySpreader*>(&shown);
    // Compared in halves, so the middle column of an odd width counts as left: at width 9, 4.5 > 4
    // turns column 4 and leaves column 5. At width 8, column 3 turns and column 4 does not.
    // Outside play, or without a tile or controller, the bottle keeps its plain direction.
    const bool leftHalf = drawMode == DrawMode::GAME && tile && spreader && spreader->controller &&
                          spreader->controller->Width() * 0.5f > static_cast<float>(tile->X());
    if (host::Node* centre = bubbleSpawnerCenter.Get())
        centre->SetLocalScale({leftHalf ? -100 : 100, 100, 100});
}

void CustomMissionEntitySpreaderView::OnCreateMagicPocket() {
    if (host::Node* pocket = magicPocket.Get()) {
        // Activated before the state is played, and the bottle is hidden below, so one of the two
        // shows whichever was up before.
        pocket->SetActive(true);
        PlayState(pocket->GetComponent<host::animation::AnimatorComponent>(), "open_idle");
    }
    SetActive(bubbleSpawner.Get(), false);
}

void CustomMissionEntitySpreaderView::Redraw(Entity& shown) {
    const auto* spreader = dynamic_cast<const CustomMissionEntitySpreader*>(&shown);
    // Two flags share a name: the spreader's says it is finished, the view's says the closing has
    // been played. Updates keep coming after the end, and the second flag keeps them from
    // repeating the sound and animation.
    if (!spreader || !spreader->isClose || isClose) return;
    if (spreader->displayType == CustomMissionEntitySpreader::DISPLAY_PIECE_SPAWNER)
        MagicPocketCloseAnimation();
    else if (spreader->displayType == CustomMissionEntitySpreader::DISPLAY_BUBBLE_SPAWNER)
        BubbleSpawnerCloseAnimation();
}

host::Task<> CustomMissionEntitySpreaderView::OnHit(PlayGameView&, Tile&, Entity& hitEntity,
                                                    kestrova::HitType) {
    const auto* spreader = dynamic_cast<const CustomMissionEntitySpreader*>(&hitEntity);
    if (spreader && spreader->displayType == CustomMissionEntitySpreader::DISPLAY_PIECE_SPAWNER)
        MagicBallSpawnAnimation();
    else if (spreader && spreader->displayType == CustomMissionEntitySpreader::DISPLAY_BUBBLE_SPAWNER)
        BubbleSpawnAnimation();
    // Neither animation is waited for; the caller goes on at once.
    return host::Task<>::Done();
}

void CustomMissionEntitySpreaderView::BubbleSpawnAnimation() {
    // Tests the view's flag, not the spreader's, so a hit shown before the closing redraw still
    // plays and later ones are silent.
    if (isClose) return;
    PlayViewSound("perfume_match");
    if (host::Node* bottle = bubbleSpawner.Get())
        PlayState(bottle->GetComponent<host::animation::AnimatorComponent>(), "on");
}

void CustomMissionEntitySpreaderView::MagicBallSpawnAnimation() {
    if (isClose) return;
    PlayViewSound("pocket1");
    if (host::Node* pocket = magicPocket.Get())
        PlayState(pocket->GetComponent<host::animation::AnimatorComponent>(), "open_hit");
}

// Has no guard of its own; Redraw is what keeps it to one playing.
void CustomMissionEntitySpreaderView::BubbleSpawnerCloseAnimation() {
    PlayViewSound("perfume_close");
    if (host::Node* bottle = bubbleSpawner.Get())
        PlayState(bottle->GetComponent<host::animation::AnimatorComponent>(), "off");
    // Set even when the bottle node is missing, so later updates do not sound the closing again.
    isClose = true;
}

void CustomMissionEntitySpreaderView::MagicPocketCloseAnimation() {
    PlayViewSound("pocket2");
    if (host::Node* pocket = magicPocket.Get())
        PlayState(pocket->GetComponent<host::animation::AnimatorComponent>(), "close");
    isClose = true;
}

// ---- rain cloud

host::Task<> CustomMovableDestroyWithMissionEntitySpreaderView::OnDestroyEntity(kestrova::view::GameView&,
                                                                                bool) {
    MakeEffectAt("CrashMovableDestroyWithMissionEntitySpreader", nullptr, "play", GetNode().WorldPosition());
    PlayViewSound("cloud1");
    // The task is already done, so the destruction waits for neither the puff nor the sound.
    return host::Task<>::Done();
}

// ---- candy tree

void CustomPermanentPieceSpreaderView::OnCreate(
    Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Collected once per view object. The order of the children matters, because Redraw compares a
    // sweet's index with the durability.
    if (pieces.empty()) {
        if (host::Node* group = GetNode().Find("RectOffset/Pieces"))
            for (const auto& child : group->Children())
                pieces.emplace_back(child.Get());
    }
    Redraw(boundEntity);
}

void CustomPermanentPieceSpreaderView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated);
}

void CustomPermanentPieceSpreaderView::Redraw(Entity& shown) {
    const auto* tree = dynamic_cast<const kestrova::PermanentPieceSpreader*>(&shown);
    if (!tree) return;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        host::Node* sweet = pieces[i].Get();
        if (!sweet) continue;
        // Sweets appear from the end of the list: with five sweets, durability 5 shows none, 3
        // shows those at index 3 and 4, and 0 shows all five. Should durability rise, they are
        // hidden again.
        const bool show = static_cast<int>(i) >= tree->Durability();
        // Only a sweet that was hidden grows in, so a further redraw does not restart those
        // already out. The scale is zeroed before the node is switched on, so the sweet is not
        // seen at full size first.
        if (show && !sweet->IsActiveSelf()) {
            sweet->SetLocalScale(glm::vec3(0));
            host::Tween::Scale(*sweet, 1.0f, 0.5).Ease(host::Ease::OutBounce);
        }
        sweet->SetActive(show);
    }
    host::Node* offset = GetNode().FindChild("RectOffset");
    if (!offset) return;
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT || drawMode == DrawMode::MISSION) {
        // Position and scale are both put back, since the node may still carry the stretch of an
        // earlier use in play.
        offset->SetLocalPosition(glm::vec3(0));
        offset->SetLocalScale(glm::vec3(1));
        return;
    }
    offset->SetLocalPosition(RectCentre(tree->Width(), tree->Height()));
    // One unit of the art is stretched over the whole rectangle: a tree 2 wide and 3 high gets the
    // scale (2, 3, 0).
    offset->SetLocalScale({static_cast<float>(tree->Width()), static_cast<float>(tree->Height()), 0});
}

host::Task<> CustomPermanentPieceSpreaderView::OnHit(PlayGameView&, Tile&, Entity& hitEntity,
                                                     kestrova::HitType) {
    // Comes before the cast, so the burst plays for any entity passed in.
    ui::EffectHandler::CreateEffect("CandyTreeHit", particlePos.Get(), "play");
    const auto* tree = dynamic_cast<const kestrova::PermanentPieceSpreader*>(&hitEntity);
    // The hit that uses up the last point holds its redraw back by 0.3 s and returns a task that
    // lasts as long, so a caller can wait for it. Earlier hits redraw at once.
    if (tree && tree->Durability() == 0)
        return WaitThenRedraw(host::Lease<kestrova::view::EntityView>(this), 0.3);
    Redraw(hitEntity);
    return host::Task<>::Done();
}

}  // namespace custom::view

#pragma once
// What brings new things onto the board: the creators that drop pieces in from above a column and
// show the icons of what they may drop, and the spreaders that throw pieces or goal objects when
// hit (the perfume bottle and the magic pocket, the cloud that rains when it breaks, the candy
// tree that grows a sweet for every hit).

#include <vector>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/parameters/entity_parameters.h"

namespace host::animation {
class AnimatorComponent;
}

namespace custom::view {

// The common base of the two creator views: a row of icon slots.
class CreatorView : public CustomEntityView {
  public:
    std::vector<host::Handle<host::render::SpriteRenderer>> selectionSprites;

    void HideAllSelections();
    // One icon per selected row, in order, while slots last; the number drawn. A selection the
    // details do not list, or a missing slot, is logged and ends the drawing.
    int DrawSelections(const std::vector<kestrova::CreatorDetail>& creatorDetails,
                       const std::vector<kestrova::CreatorSelectionParameter>& creatorSelections);
    bool SetSprite(host::render::SpriteRenderer* spriteRenderer,
                   const kestrova::CreatorDetail& creatorDetail);
};

// The creator over a column: nothing in play; in the editor its plate and icons.
class CustomDefaultCreatorView : public RedrawnView<CustomDefaultCreatorView, CreatorView> {
  public:
    host::Handle<host::Node> background;

    // A tap on a creator neither wobbles nor sounds.
    void OnMatchFailed(PlayGameView&, Tile&) override {}
    void Redraw(Entity& shown);
};

// The hatch standing on the board, turned to its tile's drop direction.
class CustomCreatorPieceView : public CreatorView {
  public:
    static constexpr float SELECTION_OFFSET_X = 0.15f;
    static constexpr const char* Create = "create";
    static constexpr const char* Disappear = "disappear";
    static constexpr const char* Appear = "appear";

    host::Handle<host::animation::AnimatorComponent> animator;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    void OnCreateEntityInCreator() override;
    void OnStartMoveCamera() override;
    void OnEndMoveCamera() override;
    // Without a tile the icons are redrawn and the turn is kept.
    void Redraw(Entity& shown, const Tile* tile);
};

// The perfume bottle (display 0) or the magic pocket (display 1).
class CustomMissionEntitySpreaderView : public CustomEntityView {
  public:
    host::Handle<host::Node> bubbleSpawner;
    host::Handle<host::Node> magicPocket;
    host::Handle<host::Node> bubbleSpawnerCenter;
    bool isClose = false;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;

    void OnCreateBubbleSpawner(const Tile* tile, Entity& shown);
    void OnCreateMagicPocket();
    // Closes once, when the spreader has nothing more to throw.
    void Redraw(Entity& shown);
    void BubbleSpawnAnimation();
    void MagicBallSpawnAnimation();
    void BubbleSpawnerCloseAnimation();
    void MagicPocketCloseAnimation();
};

// The rain cloud: a puff and a sound when it goes, whatever the destruction asks.
class CustomMovableDestroyWithMissionEntitySpreaderView : public CustomEntityView {
  public:
    host::Task<> OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) override {
        return host::Task<>::Done();
    }
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    void Redraw() {}
};

// The candy tree over its rectangle: one sweet more for every point lost.
class CustomPermanentPieceSpreaderView : public CustomEntityView {
  public:
    std::vector<host::Handle<host::Node>> pieces;
    host::Handle<host::Node> particlePos;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void Redraw(Entity& shown);
};

}  // namespace custom::view

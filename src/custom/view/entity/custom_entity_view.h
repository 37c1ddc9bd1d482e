#pragma once
// The base of every game view of a board entity. It fixes, for the whole game, how a view is set
// up in each draw mode (one sorting group per view, no per-renderer lists), how it wobbles when a
// tap matches nothing, how a shock wave pushes it, how it pops when the engine makes a new
// entity, how a collected goal flies to its panel by default and how it returns to its pool.
//
// Beside it: DrawInfo, the entry of every view's sprite table; MatchableView, the slide of a
// gathered piece into the tapped tile; NormalPieceEffectHandler, the piece part of a crash effect.
//
// Views are pooled and reused while old tweens still run: every tween a view starts targets its
// own nodes (killed on the way back), and unawaited work goes to UseTasks().

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <string>

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"
#include "kestrova_view/entity/entity_view.h"

namespace kestrova {
class Mission;
}

namespace custom::view {

using kestrova::DrawMode;
using kestrova::Entity;
using kestrova::Layer;
using kestrova::MovingState;
using kestrova::Tile;
using kestrova::view::PlayGameView;

// A sprite name of the sprite cache and the tint it is drawn with.
struct DrawInfo {
    DrawInfo(std::string name, glm::vec4 color) : spriteName(std::move(name)), spriteColor(color) {}
    std::string spriteName;
    glm::vec4 spriteColor;

    // Puts the cached sprite and the tint on `renderer`; a name the cache lacks draws nothing.
    void Draw(host::render::SpriteRenderer& renderer) const;
};

inline constexpr glm::vec4 kWhiteTint{1, 1, 1, 1};
// The look of a piece whose colour is still to be drawn: the red art in grey.
inline constexpr glm::vec4 kRandomTint{0.5f, 0.5f, 0.5f, 1};

// The sprite of that name in the app's board atlases; null (and logged) when none has it.
const host::render::Sprite* CachedSprite(const std::string& name);

class CustomEntityView : public kestrova::view::EntityView {
  public:
    // The node that wobbles on a failed tap: the view's own on every creation; a subclass may
    // point it at a child after the base creation.
    host::Handle<host::Node> pivot;
    host::Handle<host::render::SortingGroup> sortingGroup;
    host::Handle<host::Node> rectTr;

    // The strategy's state; FINISHED for a view that has none.
    MovingState GetMovingState() const;

    // A piece on the board draws inside the board's mask, so that it enters at the board's edge
    // and never shows over the backdrop or the top bar; a view in flight off the board (to the
    // goals, thrown across it) or in a popup draws everywhere.
    static constexpr const char* kOnBoardMaterial = "MaskSprite1";
    static constexpr const char* kOffBoardMaterial = "MaskSprite0";

    using EntityView::ResetRenderers;
    // The sorting group's layer (the game's views sort as one unit) and, unless the name is empty,
    // whether the view's renderers keep to the board: "MaskSprite0" draws everywhere, any other
    // mask material inside the board. Renderers of a material of their own keep it.
    void ResetRenderers(const std::string& sortingLayer, const std::string& materialName) override;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnCreateInMission() override;
    void OnCreateInEditor(Entity& boundEntity, Layer visibleMaxLayer) override;
    void OnCreateInEditorForPlacement() override;
    void OnCreateInGame() override;
    void OnMatchFailed(PlayGameView& playGameView, Tile& tile) override;
    void DestroySelf() override;
    host::Task<> OnAchieveMission(PlayGameView& view, glm::vec3 goalPosition, Tile* tile,
                                  Entity* removedEntity) override;
    host::Task<> OnMakeEntity(Tile& tile, Entity& made, kestrova::MakeEntityReason reason,
                              host::CancellationToken token) override;

    // Anchors centred, position zero, no rotation, unit scale.
    virtual void ResetTransform();
    // The pop of a made entity; not awaited, so the task is complete at once.
    virtual host::Task<> AnimateMakeEntity();
    // Pushes the view away from `originPos` and back; at once when a push runs or the view has a
    // move strategy.
    virtual host::Task<> DoShockWaveMove(glm::vec3 originPos, float strengthMultiplier);
    virtual void SetSpriteForSpecialPieceMergeMission(const host::render::Sprite* sprite) {}
    // Called on every game view of the board when an entity changes colour.
    virtual void OnChangeColor(Tile& tile, Entity& changedEntity) {}
    // Called on every game view of the board when a mission is completed.
    virtual void OnCompleteMission(kestrova::Mission& mission) {}
    // Whether a collected goal flies a copy to its panel; false counts it at once.
    virtual bool HasGainAnimation(Tile* tile, Entity* removed) { return true; }

    bool CanShockWaveMove() const;
    bool BlockOtherShockWaveMove() const { return false; }
    // Kills a running push where it stands.
    void StopShockWave();
    void ResetCustomEntityView();
    void ResetSortingGroupLayer(const std::string& sortingLayer);

  protected:
    // Replaces the engine's renderer collection: a game view keeps only its rectangle and group.
    void Awake() override;

  private:
    host::Tween shockWaveTween;
};

// The slide of a gathered piece into the tapped tile, and its end.
class MatchableView {
  public:
    bool Matched() const { return matched_; }
    void Reset() { matched_ = false; }
    // Once per use: stops the view's move and slides it to `end`.
    void OnMatch(CustomEntityView& view, PlayGameView& playGameView, Tile& start, Tile& end);
    void MoveByTween(CustomEntityView& view, PlayGameView& playGameView, Tile& start, Tile& end);
    // A matched piece waits while its slide ends; another shrinks away.
    host::Task<> OnHit(CustomEntityView& view, Entity& entity);
    static int GetDelay();
    static double GetDelaySecond() { return GetDelay() * 0.001; }

  private:
    bool matched_ = false;
};

// On a colour crash effect: whether it shows the piece's shards.
class NormalPieceEffectHandler : public host::Component {
  public:
    host::Handle<host::Node> pieceObject;
    void SetActivePiece(bool active);
};

}  // namespace custom::view

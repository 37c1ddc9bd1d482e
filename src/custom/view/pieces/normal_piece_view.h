#pragma once
// The plain coloured piece. Its face shows what a tap on its group would leave behind: clear
// below 5 pieces, a line piece for 5 or 6, a bomb for 7 or 8, a rainbow book for 9 or more (the
// thresholds of the game's match condition). It crashes with a colour burst, slides into the
// tapped tile when its group gathers, and refreshes the group faces of the board after a fall.

#include <string>
#include <unordered_map>

#include "custom/view/entity/custom_entity_view.h"
#include "foundation/scene/asset_pool.h"

namespace custom::view {

using ColorDrawInfos = std::unordered_map<kestrova::ColorIndex, DrawInfo>;

class CustomNormalPieceView : public CustomEntityView {
  public:
    static const ColorDrawInfos& DRAW_INFOS();
    static const ColorDrawInfos& DRAW_INFOS_LINE();
    static const ColorDrawInfos& DRAW_INFOS_BOMB();
    static const ColorDrawInfos& DRAW_INFOS_RAINBOW();
    static const std::unordered_map<kestrova::ColorIndex, std::string>& EFFECT_INFOS();
    // The table that a group of `count` pieces is drawn from.
    static const ColorDrawInfos& DrawInfosForGroup(std::size_t count);

    MatchableView matchableView;
    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    // The "MergeBlock" glow while the piece is gathered.
    host::Lease<foundation::Recycler> matchEffect;
    host::Ref<Tile> parentTile;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    void OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    host::Task<> OnAchieveMission(PlayGameView& view, glm::vec3 goalPosition, Tile* tile,
                                  Entity* removedEntity) override;
    host::Task<> Move(kestrova::IPlayGameView& view, Tile& start, Tile& end,
                      kestrova::MovingReason reason) override;
    void AfterGameUpdate(kestrova::IGameController& controller, PlayGameView& playGameView,
                         kestrova::view::TileView& tileView) override;
    bool HasGainAnimation(Tile* tile, Entity* removed) override;
    void DestroySelf() override;

    void Redraw(Tile* tile, Entity* shown);
    void CreateDestroyEffect(bool ignoreEffect, bool showCrashPieceEffect);
    bool CanShowDestroyEffect(bool ignoreEffect) const;
    void ClearMatchEffect();
    // One frame after a fall: recomputes the groups around `tile` and redraws their pieces.
    host::Task<> UpdateColorConnected(PlayGameView& view, host::Ref<Tile> tile);

  protected:
    void OnDisable() override;

  private:
    host::Task<> EndGathering();
};

}  // namespace custom::view

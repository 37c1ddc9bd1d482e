#pragma once
// The paper plane: a coloured piece that takes off when released and flies to a target tile. On
// the board it idles with a glow; as the flying copy it gives its flight the departure, the trail
// and the sprite to drive. Its face tells what it brings on arrival: nothing, a line or a bomb.

#include <string>
#include <unordered_map>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/play/fly_away_piece_view.h"

namespace host::animation {
class AnimatorComponent;
}

namespace custom::view {

class CustomFlyAwayPieceView : public CustomEntityView, public IFlyAwayPieceView {
  public:
    static constexpr const char* Idle = "idle";
    static constexpr const char* Departure = "departure";

    // The view's own sprite table: one face for each arrival.
    struct DrawInfo {
        glm::vec4 color;
        std::string spriteName;
        std::string lineSpriteName;
        std::string bombSpriteName;
    };
    static const std::unordered_map<kestrova::ColorIndex, DrawInfo>& DRAW_INFOS();

    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    host::Handle<host::Node> idleEffect;
    host::Handle<host::Node> trailEffect;
    host::Handle<host::animation::AnimatorComponent> animator;
    bool hitted = false;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    // A piece that was hit hides and lets its burst play; one cleared otherwise goes at once.
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    void OnDestroyOtherEntity(Tile& tile, Entity& other) override;

    void ShowTrail() override;
    void HideTrail() override;
    void ShowSprite();
    void HideSprite() override;
    void AnimateDeparture() override;

    bool CanDisplayIdleEffect(const Tile* tile) const;
    void RedrawIdleEffect(const Tile* tile);
    void Redraw(Entity& shown);
    void DrawSprite(glm::vec4 color, const std::string& spriteName);
};

}  // namespace custom::view

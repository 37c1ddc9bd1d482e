#pragma once
// The tank car: a blocker in one of the colours that points one way, fills its gauge as pieces of
// its colour go, and when it fires jumps and then drives along the tiles it clears.

#include <string>
#include <vector>

#include "custom/view/blockers/fixed_blocker_views.h"
#include "host/core/completion.h"

namespace host::text {
class Label;
}
namespace kestrova {
class DirectionClearBlockerPiece;
}
namespace kestrova::view {
class TileView;
}

namespace custom::view {

struct DirectionClearBlockerPieceDrawInfo {
    glm::vec4 drawColor;
    std::string bodySpriteName;
    std::string gaugeSpriteName;
    std::string glassSpriteName;
    glm::vec4 fillEffectColor;
};

class CustomDirectionClearBlockerPieceView : public DetachedSequenceView {
  public:
    // The animation event at the end of the jump ("ready"), sent by the view's animator.
    static constexpr const char* kJumpEndEvent = "SetFinishedAnimReady";

    // The colour's row; a colour without one (none, all) is drawn as the grey random row.
    static const DirectionClearBlockerPieceDrawInfo& DrawInfoFor(kestrova::ColorIndex color);
    // The used-up share of the durability, 0 for a maximum of 0.
    static float GetCompleteAmount(const kestrova::DirectionClearBlockerPiece& piece);

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(kestrova::Tile* tile, kestrova::Entity& updated, kestrova::Layer visibleMaxLayer) override;
    void DestroySelf() override;

    // Completes when the jump animation reports its end.
    host::Task<> PlayJumpAnimation();
    // Ends the pending jump; without one it does nothing.
    void SetFinishedAnimReady();
    host::Task<> PlayMoveAnimation(float moveDurationPerTile, kestrova::view::TileView& targetTileView,
                                   int maxDistance);

    host::render::SpriteRenderer* bodyRenderer = nullptr;
    host::Node* gauge = nullptr;
    std::vector<host::render::SpriteRenderer*> gaugeRenderers;
    host::render::SpriteRenderer* glassRenderer = nullptr;
    host::render::SpriteRenderer* fillEffectRenderer = nullptr;
    host::text::Label* durabilityText = nullptr;
    host::text::Label* orderText = nullptr;

  private:
    void FindParts();
    void Redraw(const kestrova::Entity& entity);
    void DrawNormalSprites(const DirectionClearBlockerPieceDrawInfo& info);
    void SetRotation(const kestrova::DirectionClearBlockerPiece& piece);
    void DrawBody(const DirectionClearBlockerPieceDrawInfo& info, float completeAmount);
    void DrawFillEffect(float completeAmount);
    void DrawEditorInfos(const kestrova::DirectionClearBlockerPiece* piece);
    // Releases a jump that can no longer end (the view is reused or given back).
    void AbandonJump();
    host::Task<> AwaitJumpEnd();
    host::Task<> DriveAsync(float moveDurationPerTile, glm::vec3 target, int maxDistance);

    host::Ref<kestrova::Entity> piece;
    std::optional<host::CompletionSource<bool>> finishedAnimReady;
};

}  // namespace custom::view

#pragma once
// Pieces whose look follows their neighbours, their path or their direction: the lamps that share
// one outline with the lamps of their group, the keyboard roll whose segments fold up one by one
// towards its start, the pancake over its rectangle, the penguin climber in its colour and the
// arrow that turns it.

#include <string>
#include <unordered_map>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"

namespace host::text {
class Label;
}

namespace custom::view {

class CustomTurnOnPieceView : public CustomEntityView {
  public:
    // Whether the neighbour that way holds a lamp of the same group.
    struct DrawInfo {
        bool Up = false, Down = false, Left = false, Right = false;
        bool UpLeft = false, UpRight = false, DownLeft = false, DownRight = false;
    };

    host::Handle<host::Node> normalRoot;
    host::Handle<host::Node> missionRoot;
    host::Handle<host::Node> lamp;
    host::Handle<host::render::SpriteRenderer> upLeft, upRight, downLeft, downRight;
    host::Handle<host::text::Label> groupText;
    bool needPlayHitEffect = false;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    bool HasGainAnimation(Tile*, Entity*) override { return false; }

    static DrawInfo Neighbours(const Tile& tile, int group);

  private:
    void Draw(const Tile* tile, Entity& shown);
    void Redraw(Entity& shown);
    void DrawText(Entity& shown);
    void DrawUpLeft(const DrawInfo& info);
    void DrawUpRight(const DrawInfo& info);
    void DrawDownLeft(const DrawInfo& info);
    void DrawDownRight(const DrawInfo& info);
};

class CustomRollUpView : public RedrawnView<CustomRollUpView> {
    friend class RedrawnView<CustomRollUpView>;  // draws through the private Redraw

  public:
    static constexpr float HIT_DELAY = 0.2f;
    static const std::unordered_map<std::string, std::string>& DRAW_INFOS();

    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    host::Handle<host::Node> keyboardController;
    host::Handle<host::Node> center;
    host::Handle<host::Node> mission;

    // The end folds away; the others slide towards their input and pass the hit on that way.
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    std::map<std::pair<kestrova::Direction, kestrova::Direction>, kestrova::view::MirrorDirection>
    GetMirrorDirections() const override;
    static glm::vec3 GetLocalPositionByDirection(kestrova::Direction direction);

  private:
    void Redraw(Entity& shown);
    void SetSprite(const std::string& key);
};

class PancakeView : public RedrawnView<PancakeView> {
  public:
    void Redraw();
};

class CustomClimberPieceView : public RedrawnView<CustomClimberPieceView> {
  public:
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void Redraw(Entity& shown);
};

class CustomClimberChangerView : public CustomEntityView {
  public:
    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
};

}  // namespace custom::view

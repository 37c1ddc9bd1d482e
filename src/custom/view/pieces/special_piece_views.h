#pragma once
// The special pieces that matches and merges leave behind, and those that levels place: line
// (rocket), bomb, rainbow (magic book), cross, short cross, the two powder kegs and the mystery
// lamp. Each draws from its entity on creation and again on every update; the effects of the
// abilities they release belong to the play view's handlers, not to these views.

#include <string>
#include <unordered_map>
#include <vector>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"

namespace host::animation {
class AnimatorComponent;
}

namespace custom::view {

// The line and bomb views, as the line-and-bomb combination animates them.
class ICombineAnimatable {
  public:
    virtual ~ICombineAnimatable() = default;
    virtual host::Node* GetSpriteTransform() = 0;
    virtual void SetSpecialBlockSticker(bool active) = 0;
};

// Shown when the piece sits beside another line, bomb or rainbow it could merge with, neither
// tile holding anything that keeps them from matching or moving.
bool ShowsMergeSticker(const Tile* tile);

// The shrink of a special piece that goes off: 0.3 s, not awaited.
void ShrinkAway(host::Node& node);

class CustomLinePieceView : public CustomEntityView, public ICombineAnimatable {
  public:
    static const std::unordered_map<int, DrawInfo>& DRAW_INFOS();  // by LineDirection

    host::Handle<host::Node> specialBlockSticker;
    host::Handle<host::render::SpriteRenderer> spriteRenderer;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void SetSpriteForSpecialPieceMergeMission(const host::render::Sprite* sprite) override;
    host::Node* GetSpriteTransform() override;
    void SetSpecialBlockSticker(bool active) override;
    void Redraw(Entity& shown);
};

class CustomBombPieceView : public CustomEntityView, public ICombineAnimatable {
  public:
    static const std::unordered_map<kestrova::ColorIndex, DrawInfo>& DRAW_INFOS();

    host::Handle<host::Node> specialBlockSticker;
    host::Handle<host::Node> fuseEffect;
    host::Handle<host::render::SpriteRenderer> spriteRenderer;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    void OnDestroyOtherEntity(Tile& tile, Entity& other) override;
    void SetSpriteForSpecialPieceMergeMission(const host::render::Sprite* sprite) override;
    host::Node* GetSpriteTransform() override;
    void SetSpecialBlockSticker(bool active) override;
    host::Node* SpriteTr() const;

    bool CanDisplayFuseEffect(const Tile* tile) const;
    void RedrawFuseEffect(const Tile* tile);
    void Redraw(Entity& shown);
};

class CustomRainbowPieceView : public CustomEntityView {
  public:
    static constexpr const char* Idle = "idle";
    static constexpr const char* On = "on";
    static constexpr const char* Disappear = "disappear";
    static const std::unordered_map<kestrova::ColorIndex, std::string>& BOOK_DRAW_INFOS();
    static const std::unordered_map<kestrova::ColorIndex, std::string>& OPENBOOK_DRAW_INFOS();

    std::vector<host::Handle<host::render::SpriteRenderer>> bookSprites;
    std::vector<host::Handle<host::render::SpriteRenderer>> bookOpenSprites;
    host::Handle<host::Node> specialBlockSticker;
    host::Handle<host::animation::AnimatorComponent> animator;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    void AnimateOn();
    void AnimateDisappear();
    // Clears the idle trigger that creation set, for a copy the beams animate.
    void ResetTrigger();
    void PlayDisappearSound();
    void Redraw(Entity& shown);

  protected:
    void Awake() override;

  private:
    void FindParts();
    bool partsFound_ = false;
};

class CustomCrossPieceView : public RedrawnView<CustomCrossPieceView> {
  public:
    static const std::unordered_map<kestrova::ColorIndex, DrawInfo>& DRAW_INFOS();

    host::Handle<host::render::SpriteRenderer> spriteRenderer;

    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void SetSpriteForSpecialPieceMergeMission(const host::render::Sprite* sprite) override;
    void Redraw(Entity& shown);
};

// One child per colour, named after it; the piece's colour is shown.
class CustomShortCrossPieceView : public CustomEntityView {
  public:
    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
};

// The powder kegs: children "1" to "4" by durability; the last hit shrinks the keg, awaited.
class CustomExplosionPieceView : public CustomEntityView {
  public:
    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void Redraw(Entity& shown);
};
class CustomCrossExplosionPieceView : public CustomExplosionPieceView {};
class CustomSquareExplosionPieceView : public CustomExplosionPieceView {};

// The mystery lamp: one sprite per durability, and a flash when hit.
class CustomMysteryPieceView : public RedrawnView<CustomMysteryPieceView> {
  public:
    host::Handle<host::render::SpriteRenderer> spriteRenderer;

    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void Redraw(Entity& shown);
};

}  // namespace custom::view

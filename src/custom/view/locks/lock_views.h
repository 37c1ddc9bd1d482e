#pragma once
// The views of what locks a tile or a piece and loses a level with each hit: the cage, the slime
// that holds a captured piece, the ice of a movable capture lock, the wire cages, the chains of
// the match locks, and the vines and jelly that let matches pass. Each shows the entity's
// durability as it stands after a hit; the board awaits the hit's task, so the tile stays locked
// until the animation ends.

#include <map>
#include <string>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/view_setup.h"

namespace host::prefab {
class Registry;
}

namespace custom::view {

// The fixed cage: its art is the asset's; it only breaks.
class CustomBlockerLockView : public CustomEntityView {
  public:
    // In front of the piece on the same tile.
    void ResetTransform() override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    bool HasGainAnimation(Tile*, Entity*) override { return false; }
};

// The slime lock: a back and a front sprite by durability; the front clings to a captured piece.
class CustomCaptureLockView : public CustomEntityView {
  public:
    struct DrawInfo {
        const char* backSpriteName;
        const char* frontSpriteName;
        const char* frontSpriteNameOverCapturePiece;
    };
    static const std::map<int, DrawInfo>& DrawInfos();

    host::Handle<host::render::SpriteRenderer> backSprite;
    host::Handle<host::render::SpriteRenderer> frontSprite;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;

    void Redraw(const Tile* tile, const Entity& shown);
    void ResetSprite();
    static void SetSprite(const char* spriteName, host::render::SpriteRenderer* renderer);
};

// Views that show one level of their lock as a child named after the durability.
class ChildLevelLockView : public CustomEntityView {
  public:
    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    virtual void Redraw(const Entity& shown);
    void HideAllChildren();

  protected:
    // The children shown at `durability`, in order; none outside the view's levels.
    virtual std::vector<const char*> ChildrenAt(int durability) const = 0;
};

// Ice in layers: every level up to the durability shows, so the layers stack.
class CustomMovableCaptureLockView : public ChildLevelLockView {
  public:
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;

  protected:
    std::vector<const char*> ChildrenAt(int durability) const override;
};

class CustomMovableMatchLockView : public ChildLevelLockView {
  public:
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;

  protected:
    std::vector<const char*> ChildrenAt(int durability) const override;
};

class CustomUnmovableMatchLockView : public CustomMovableMatchLockView {
  protected:
    std::vector<const char*> ChildrenAt(int durability) const override;
};

class CustomPassThroughMatchLockView : public ChildLevelLockView {
  public:
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;

  protected:
    std::vector<const char*> ChildrenAt(int durability) const override;
};

class CustomPassThroughBlockerView : public CustomMovableCaptureLockView {
  protected:
    std::vector<const char*> ChildrenAt(int durability) const override;
};

// The wire cage, one sprite per level; it breaks where it stands and never flies to a goal.
class CustomFixedChangeableLockView : public CustomEntityView {
  public:
    host::Handle<host::render::SpriteRenderer> spriteRenderer;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    host::Task<> OnAchieveMission(PlayGameView&, glm::vec3, Tile*, Entity*) override {
        return host::Task<>::Done();
    }
    void Redraw(const Entity& shown);
};

// The prefab tags of these views, and the pool item of each entity class they draw.
void RegisterLockViews(host::prefab::Registry& registry);
const std::vector<ViewPrefab>& LockViewPrefabs();

// The pooled effects these views play, each a prefab under board/effects.
const std::vector<const char*>& LockViewEffects();

}  // namespace custom::view

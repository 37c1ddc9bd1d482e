#pragma once
// The collect-colour jar (a 2 x 2 piece holding four or five colours, one taken per hit, each
// flying to its goal) and the fill-colour jar (filled in stages, its lid closing when full).

#include <array>
#include <vector>

#include "custom/view/blockers/fixed_blocker_views.h"

namespace custom::view {

class CustomCollectColorPieceView : public CustomEntityView {
  public:
    static constexpr int kColorSlots = 6;

    host::Handle<host::Node> missionRoot, gameRoot, fourColor, fiveColor, rectOffset;
    host::Handle<host::render::SpriteRenderer> missionSprite;
    std::array<host::Handle<host::render::SpriteRenderer>, 4> sprites_four;
    std::array<host::Handle<host::render::SpriteRenderer>, 5> sprites_five;

    int nColor = 0;
    std::array<bool, kColorSlots> initialColors{};
    std::array<bool, kColorSlots> currentFlags{};
    bool hitted = false;
    bool destroyed = false;

    // The single colour that flies to the goal; every game colour has one.
    static const std::string* FlyingSpriteFor(std::int32_t colorValue);
    // The place of `colorValue` among the colours a jar started with, in ascending colour order:
    // the index of its sprite in the layout. None for a colour the jar did not start with.
    static std::optional<int> RankAmong(const std::array<bool, kColorSlots>& initial,
                                        std::int32_t colorValue);

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(kestrova::Tile* tile, kestrova::Entity& updated, kestrova::Layer visibleMaxLayer) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    host::Task<> OnAchieveMission(kestrova::view::PlayGameView& view, glm::vec3 goalPosition,
                                  kestrova::Tile* tile, kestrova::Entity* removedEntity) override;

    // The sprites of the layout in use.
    std::vector<host::render::SpriteRenderer*> CurrentSprites() const;

  private:
    void Redraw(const kestrova::Entity* entity, bool initial);
    void RedrawInGame(const kestrova::Entity& piece, bool initial);
    void CentreOver(const kestrova::Entity& piece);
    host::Task<> FlyColor(host::Handle<kestrova::view::PlayGameView> view, glm::vec3 goal,
                          host::Ref<kestrova::Tile> tile, host::Ref<kestrova::Entity> removed);
    static std::array<glm::vec3, 3> GetMovePath(glm::vec3 start, glm::vec3 end);

    bool fiveLayout_ = false;
};

class CustomFillColorPieceView : public CustomEntityView {
  public:
    host::Handle<host::render::SpriteRenderer> syrub, surface, cover;

    static const DrawInfo* DrawInfoFor(kestrova::ColorIndex color);

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    void Redraw(const kestrova::Entity& entity);

  private:
    host::animation::AnimatorComponent* Animator() const;
    void Fill(std::int32_t durability);
    void CloseCover();
    host::Task<> CloseAndWait();
};

}  // namespace custom::view

#pragma once
// Goal objects that span a rectangle of tiles, and the exit marker: the treasure chest that sinks
// with the pieces, bounces where it lands and flies open into the goal panel at its exit; the
// exit marker turned to the side the chest leaves by; and the toy picture under the tiles that
// rises and flies away once uncovered.

#include <string>
#include <unordered_map>
#include <vector>

#include "custom/view/entity/custom_entity_view.h"

namespace host::animation {
class AnimatorComponent;
}

namespace custom::view {

class CustomTreasurePieceView : public CustomEntityView {
  public:
    // One object per display type (0 small, others big).
    std::vector<host::Handle<host::Node>> sinkers;
    std::vector<host::Handle<host::Node>> entityRoot;
    std::vector<host::Handle<host::Node>> missionRoot;
    std::vector<host::Handle<host::Node>> crashRoot;
    host::Handle<host::animation::AnimatorComponent> animator;
    host::Handle<host::Node> rootTransform;
    int displayType = 0;

    // Bounces once when a fall has just ended.
    void AfterGameUpdate(kestrova::IGameController& controller, PlayGameView& playGameView,
                         kestrova::view::TileView& tileView) override;
    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    host::Task<> OnAchieveMission(PlayGameView& view, glm::vec3 goalPosition, Tile* tile,
                                  Entity* removedEntity) override;

  private:
    void FindParts();
    void Redraw(Entity& shown);
    void UpdatePositionToCenter(int width, int height);
    void IdleAnimation();
    void OpenAnimation();
};

class CustomTreasureGoalView : public CustomEntityView {
  public:
    static constexpr float CENTER_OFFSET = 42.8f;
    struct DrawInfo {
        DrawInfo(glm::vec3 position, glm::vec3 rotation) : localPosition(position), localRotation(rotation) {}
        glm::vec3 localPosition;
        glm::vec3 localRotation;  // Euler degrees
    };
    static const std::unordered_map<kestrova::Direction, DrawInfo>& DRAW_INFOS();

    host::Handle<host::Node> center;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
};

class CustomPuzzleView : public CustomEntityView {
  public:
    static constexpr float SPRITE_DEFAULT_SCALE = 80;
    static constexpr const char* Get = "get";
    static constexpr const char* Idle = "idle";
    struct MissionAchievementInfo {
        MissionAchievementInfo(std::string sprite, float spriteScale, int degrees, std::string effect)
            : spriteName(std::move(sprite)),
              scale(spriteScale),
              rotation(static_cast<float>(degrees)),
              effectName(std::move(effect)) {}
        std::string spriteName;
        float scale;
        float rotation;
        std::string effectName;
    };
    // By size key: the width and the height in decimal, "21" for 2 wide and 1 high.
    static const std::unordered_map<std::string, std::string>& DRAW_INFOS();
    static const std::unordered_map<std::string, MissionAchievementInfo>& MISSION_ACHIEVEMENT_INFOS();
    static std::string SizeKey(int width, int height);

    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    host::Handle<host::animation::AnimatorComponent> animator;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    // Rises from the middle of its rectangle and flies to the goal, shrinking; at once for a
    // size without a row or a rectangle off the board.
    host::Task<> OnAchieveMission(PlayGameView& view, glm::vec3 goalPosition, Tile* tile,
                                  Entity* removedEntity) override;

  private:
    void Redraw(Entity& shown, DrawMode mode);
};

}  // namespace custom::view

#pragma once
// Views of the floor that shapes how pieces travel: conveyor belts and the quarter pieces of
// conveyor loops, portal pairs, the roads a follower rides on, and the walls between tiles. None
// reacts to hits; the path and portal views redraw when created and when updated.

#include <map>
#include <string>
#include <vector>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"
#include "custom/view/view_setup.h"

namespace host::prefab {
class Registry;
}
namespace host::text {
class Label;
}

namespace custom::view {

class CustomNormalConveyorView : public RedrawnView<CustomNormalConveyorView> {
  public:
    static constexpr float CONVEYOR_SPRITE_WIDTH = 135.0f;
    static constexpr float CONVEYOR_SPRITE_HEIGHT = 135.0f;

    void Redraw(const Entity& shown);
    void HideAllChildren();
};

// One quarter piece of a loop, chosen by the side it is entered from.
class LoopConveyorView : public CustomEntityView {
  public:
    host::Handle<host::Node> rt;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    void Redraw(const Entity& shown);
    void HideAllChildren();

  protected:
    // The child of the quarter entered from `input`; null for none.
    virtual const char* QuarterFor(kestrova::Direction input) const = 0;
    virtual const char* ToolChild() const = 0;
};

class CustomClockwiseConveyorView : public LoopConveyorView {
  protected:
    const char* QuarterFor(kestrova::Direction input) const override;
    const char* ToolChild() const override { return "cw_tool"; }
};

class CustomCounterClockwiseConveyorView : public LoopConveyorView {
  protected:
    const char* QuarterFor(kestrova::Direction input) const override;
    const char* ToolChild() const override { return "ccw_tool"; }
};

// Where a portal's ring sits for one direction.
struct PortalInfo {
    glm::vec3 localPosition;
    glm::vec3 localRotation;
};

// The drawing both portal views share.
struct PortalDrawer {
    static const std::vector<glm::vec4>& LightColors();
    // The ring's drawer: the first under the ring's transform (the light comes after it).
    static host::render::SpriteRenderer* Ring(host::Node* portalSprite);
    static void Redraw(const Entity& shown, host::Node* portalSprite,
                       host::render::SpriteRenderer* lightSprite, host::text::Label* targetText,
                       DrawMode drawMode, const std::map<kestrova::Direction, PortalInfo>& info);
    static void DrawTargetText(const Entity& portal, host::text::Label* targetText, DrawMode drawMode);
    static void DrawColor(const Entity& portal, host::Node* portalSprite,
                          host::render::SpriteRenderer* lightSprite);
};

class PortalView : public CustomEntityView {
  public:
    static constexpr float OFFSET = 53.0f;
    static const std::map<kestrova::Direction, PortalInfo>& PortalInfos();

    host::Handle<host::Node> portalSprite;
    host::Handle<host::render::SpriteRenderer> lightSprite;
    host::Handle<host::text::Label> targetText;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    void Redraw(const Entity& shown);
};

class CustomEntrancePortalView : public PortalView {};
class CustomExitPortalView : public PortalView {};

class CustomPermanentRoadView : public RedrawnView<CustomPermanentRoadView> {
  public:
    void Redraw(const Entity& shown);
    void HideAllChildren();
};

class CustomRemovableRoadView : public CustomEntityView {
  public:
    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    host::Handle<host::Node> editorIn;
    host::Handle<host::Node> editorOut;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    // In the game the road catches up a moment later, once the top has passed.
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    void Redraw(const Entity& shown);
    void DrawRoad(const Entity& road);
    void DrawEditorDirection(const Entity& road);
    void HideEditorDirection();
    void SetLineSprite();
    void SetCurveSprite();
    void SetTerminalSprite();

  private:
    host::Task<> RedrawLater();
};

// Walls are drawn by their prefabs alone.
class CustomTopWallView : public CustomEntityView {};
class CustomRightWallView : public CustomEntityView {};

void RegisterFloorViews(host::prefab::Registry& registry);
const std::vector<ViewPrefab>& FloorViewPrefabs();

}  // namespace custom::view

#pragma once
// The level editor's overlay on a tile: drop arrows, an index or coordinate label, a dotted
// border for the copy tool (its colour, a second border, a spinning one) and a tutorial curtain
// that the mouse paints on and off. It switches its tile's touch target off while the curtain
// takes the pointer.

#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"
#include "host/text/label.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova::view {

class IColliderController;

class ITileDebugView {
  public:
    virtual ~ITileDebugView() = default;
    virtual bool IsBorderActive() const = 0;
    virtual void SetBorderActive(bool active) = 0;
    virtual bool IsSecondBorderActive() const = 0;
    virtual void SetSecondBorderActive(bool active) = 0;
    virtual glm::vec4 BorderColor() const = 0;
    virtual void SetBorderColor(glm::vec4 colour) = 0;
    virtual bool IsBorderTingle() const = 0;
    virtual void SetBorderTingle(bool tingle) = 0;
    virtual void Initialize(Tile& tile, IColliderController& colliderController, DrawMode mode) = 0;
    virtual bool IsActiveCoordinateText() const = 0;
    virtual void ActivateDropDirectionArrows(const std::vector<Direction>& directions, bool isOn) = 0;
    virtual void ActivateCoordinateText(bool isOn) = 0;
    virtual void ResetBorder() = 0;
    virtual host::Node& GetSceneObject() = 0;
};

class ITutorialCurtainController {
  public:
    virtual ~ITutorialCurtainController() = default;
    virtual bool IsEnabledTutorialCurtain() const = 0;
    virtual void EnableTutorialCurtain(bool isOn) = 0;
    virtual bool IsOnTutorialCurtain() const = 0;
    virtual void ActivateTutorialCurtain(bool isOn) = 0;
};

class TileDebugView : public host::Component, public ITileDebugView, public ITutorialCurtainController {
  public:
    static constexpr const char* kPoolName = "TileDebugView";
    static constexpr double kTingleSeconds = 0.25;

    // Parts of the prefab, found by name when not bound: "Canvas", "ArrowUp", "ArrowRight",
    // "ArrowDown", "ArrowLeft", "Coordinate", "CurtainRoot", "Curtain", "Border", "Border2".
    host::Handle<host::render::Canvas> canvas;
    host::Handle<host::render::SpriteRenderer> dropDirectionArrowUp;
    host::Handle<host::render::SpriteRenderer> dropDirectionArrowRight;
    host::Handle<host::render::SpriteRenderer> dropDirectionArrowDown;
    host::Handle<host::render::SpriteRenderer> dropDirectionArrowLeft;
    host::Handle<host::text::Label> coordinateText;
    host::Handle<host::render::UiImage> tutorialCurtainRoot;
    host::Handle<host::Node> tutorialCurtain;
    host::Handle<host::render::SpriteRenderer> dottedBorder;
    host::Handle<host::render::SpriteRenderer> dottedBorder2;

    bool IsBorderActive() const override;
    void SetBorderActive(bool active) override;
    bool IsSecondBorderActive() const override;
    void SetSecondBorderActive(bool active) override;
    glm::vec4 BorderColor() const override;
    void SetBorderColor(glm::vec4 colour) override;
    bool IsBorderTingle() const override { return tingling_; }
    void SetBorderTingle(bool tingle) override;
    void Initialize(Tile& tile, IColliderController& colliderController, DrawMode mode) override;
    bool IsActiveCoordinateText() const override;
    void ActivateDropDirectionArrows(const std::vector<Direction>& directions, bool isOn) override;
    void ActivateCoordinateText(bool isOn) override;
    void ResetBorder() override;
    host::Node& GetSceneObject() override { return GetNode(); }

    bool IsEnabledTutorialCurtain() const override;
    void EnableTutorialCurtain(bool isOn) override;
    bool IsOnTutorialCurtain() const override;
    void ActivateTutorialCurtain(bool isOn) override;

    void ToggleDebugText();
    void SetCanvasLayer(const char* layerName, int order);
    // Pointer hooks of the curtain: a click flips it; entering it with the left button held
    // hides it, with the right one shows it.
    void OnClickTutorialCurtain();
    void OnEnterTutorialCurtain(bool leftHeld, bool rightHeld);

  protected:
    void Awake() override;
    // The component's routines stop with it; so does the tingle.
    void OnDisable() override { tingling_ = false; }

  private:
    host::Task<> Tingle(std::uint64_t run);

    int coordinateX_ = 0;
    int coordinateY_ = 0;
    int tileIndex_ = 0;
    IColliderController* colliderController_ = nullptr;  // the tile view that owns this overlay
    bool toggleText_ = false;
    bool tingling_ = false;
    std::uint64_t tingleRun_ = 0;  // a new run makes the older one stop at its next step
};

}  // namespace kestrova::view

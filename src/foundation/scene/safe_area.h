#pragma once
// Keeping interface elements clear of notches and system bars, and world objects in place on
// screens of another shape than the one they were laid out for.
//
// ExtensibleSafeArea fits its node's anchors to the device's safe area in two passes, pixels then
// fractions of the screen, through which the extensions on the same node may change the area.
// GUIAnchor2 moves and scales a world object once, when it wakes, by the camera's aspect ratio
// against the reference ratio.

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace host::render {
class Camera;
}

namespace foundation {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// What the device tells of its screen. A service: the platform layer keeps it current; until then
// it is the render system's screen, all safe, upright.
struct DeviceScreen {
    int width = 0, height = 0;  // pixels; 0 until known
    host::Rect safeArea;        // pixels, origin bottom left
    bool isIPhone = false;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    bool autoRotateToLandscapeLeft = false;
    bool autoRotateToLandscapeRight = false;

    static DeviceScreen& Get();
    // The size, taken from the render system while none was set.
    int Width() const;
    int Height() const;
    host::Rect SafeArea() const;
};

class AbstractSafeAreaExtension : public host::Component {
  public:
    // True when the area must be fitted again this frame.
    virtual bool NeedUpdate() = 0;
    virtual void ChangeSafeAreaInPixel(host::Rect& safeArea) = 0;
    virtual void ChangeSafeAreaInRatio(host::Rect& safeArea) = 0;
};

class ExtensibleSafeArea : public host::Component {
  public:
    void UpdateAnchor();

  protected:
    void Start() override;
    void Update() override;

  private:
    std::vector<AbstractSafeAreaExtension*> extensions_;
};

// Extra offsets of the bottom and top edges on notched phones.
class IosNotchOffsetSafeAreaExtension : public AbstractSafeAreaExtension {
  public:
    float topRatioOffset = 0;
    float bottomRatioOffset = 0;
    bool NeedUpdate() override { return false; }
    void ChangeSafeAreaInPixel(host::Rect&) override {}
    void ChangeSafeAreaInRatio(host::Rect& safeArea) override;
};

// Keeps the area no wider than maxScreenWidth : maxScreenHeight, centred.
class PortraitSafeArea : public AbstractSafeAreaExtension {
  public:
    float maxScreenWidth = 3;
    float maxScreenHeight = 4;
    bool NeedUpdate() override;
    void ChangeSafeAreaInPixel(host::Rect&) override {}
    void ChangeSafeAreaInRatio(host::Rect& safeArea) override;

  private:
    int previousWidth_ = 0, previousHeight_ = 0;
};

class GUIAnchor2 : public host::Component {
  public:
    struct Range {
        float min = 0;
        float max = 2;
        std::string ToString() const;
    };
    struct Anchor {
        bool left = false, right = false, top = false, bottom = false;
    };
    enum class ScaleType { NONE = 0, ALL = 1, HORIZON = 2, ORTH_ALL = 3, ORTH_HORIZON = 4 };

    host::render::Camera* viewCamera = nullptr;  // the main camera when empty
    Range range;
    Anchor anchor;
    ScaleType scale = ScaleType::NONE;
    float rate = 1;

    static bool IsPortrate();
    // Adapts the placement once; Awake calls it.
    void Adapt();

  protected:
    void Awake() override { Adapt(); }

  private:
    glm::vec3 position_{0};
    glm::vec3 localScale_{1};
    float aspect_ = 1.5f;
};

}  // namespace foundation

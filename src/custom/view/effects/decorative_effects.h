#pragma once
// Small decorations that animate on their own once their object is live: the ribbon that
// announces a completed episode, a spinning shine, a trophy's glint, and three animators that
// scroll or turn a texture inside their renderer's material. The material animators work on the
// renderer's own property block (host::render::MaterialBlock), so that objects sharing one
// material animate independently.
//
// The loops advance once a frame by the frame's scaled time and pause with scaled delays. They
// stop when their object is switched off; the texture animators start over each time it is
// switched on again, the trophy's glint runs from its first start only.

#include <glm/vec2.hpp>
#include <string>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::prefab {
class Registry;
}
namespace host::render {
class MaterialBlock;
class Renderable;
}  // namespace host::render

namespace custom::view {

// The episode-complete ribbon; its animation calls Enter and OnComplete.
class ClearRibbon : public host::Component {
  public:
    host::Signal<> OnCompleteEvent;

    void Enter();       // plays "clear_logo"
    void OnComplete();  // raises OnCompleteEvent
};

// Turns its object about its own axes, in degrees a second.
class ShineRotate : public host::Component {
  public:
    float xSpeed = 0, ySpeed = 0, zSpeed = 0;

    void Update() override;
};

// A glint that sweeps across the trophy's second texture while it fades in, then rests.
class TrophyShineHandelr : public host::Component {
  public:
    host::Handle<host::render::Renderable> rend;  // the object's own when unset
    float tintColor = 0;
    float speed = 1;
    float delayTime = 1;  // seconds

    void Start() override;
    void OnDropped() override { loop_.Close(); }

  private:
    host::Task<> Shine();
    host::TaskScope loop_{"TrophyShineHandelr"};
};

// Scrolls a texture from offset A to offset B, or turns it a full round, then rests.
class UVStreamController : public host::Component {
  public:
    float xOffsetA = 1, xOffsetB = -1, yOffsetA = 1, yOffsetB = -1;
    float xSpeed = 1, ySpeed = 1;
    float RotationSpeed = 0;  // not 0: turns instead of scrolling
    float delayTime = 1;
    float rotationSet = 0;
    std::string TextureName;
    float xOffset = 0, yOffset = 0;  // where the scroll stands
    host::Handle<host::render::Renderable> rend;

    void OnEnable() override;
    void OnDisable() override;
    void OnDropped() override { loop_.Close(); }

  private:
    host::Task<> Stream();
    host::TaskScope loop_{"UVStreamController"};
};

// Scrolls a texture from its start offsets to its end offsets (and turns it when asked), each axis
// towards its end until it has passed it, then rests.
class UVStreamController02 : public host::Component {
  public:
    float xoffsetStart = 0, xoffsetEnd = 1, yoffsetStart = 0, yoffsetEnd = 1;
    float xSpeedDefault = 1, ySpeedDefault = 1;
    float RotationSpeed = 0;
    float delayTime = 1;
    std::string TextureName;
    float xOffset = 0, yOffset = 0;
    float refStrength = 0;
    host::Handle<host::render::Renderable> image;

    void OnEnable() override;
    void OnDisable() override;
    void OnDropped() override { loop_.Close(); }

  private:
    host::Task<> Stream();
    host::TaskScope loop_{"UVStreamController02"};
};

// Scrolls a texture for ever, wrapping after each run and resting `interval` between runs; can
// also keep the texture's tiling at a node's scale.
class UVStreamMain : public host::Component {
  public:
    float XSpeed = 0.5f, YSpeed = 0;
    float XOffset = 0, YOffset = 0;
    std::string TextureName;
    float interval = 1;
    bool mapTillingToScale = false;
    host::Handle<host::Node> scaleParent;

    void OnEnable() override;
    void OnDisable() override;
    void OnDropped() override { loops_.Close(); }

  private:
    host::Task<> Scroll();
    host::Task<> Tile();
    host::render::MaterialBlock* Block();
    host::TaskScope loops_{"UVStreamMain"};
    host::Handle<host::render::MaterialBlock> rend_;
};

void RegisterDecorativeEffectComponents(host::prefab::Registry& registry);

}  // namespace custom::view

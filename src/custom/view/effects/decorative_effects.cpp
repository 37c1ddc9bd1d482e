/*
 * Animates decorations frame by frame and makes them available to prefabs. The texture animators
 * run as coroutines in a task scope: each writes its offsets or angle to the renderer's material
 * block, waits a frame, and rests when a run is over. Enabling starts those loops and disabling
 * closes them, while the trophy's glint starts once. The registration at the end binds prefab
 * attributes to the public fields that the loops read.
 */
#include "custom/view/effects/decorative_effects.h"

#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/material_block.h"
#include "host/scene/node.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

using host::render::MaterialBlock;

namespace {

float FrameTime() {
    return static_cast<float>(host::Scheduler::Current().Time().deltaTime);
}

// A rest between runs; at least a frame, so that a loop with nothing to do never spins.
host::Task<> Rest(float seconds) {
    // Zero and negative rests take the frame wait below. Without it, a run whose condition fails
    // at once would send its outer loop round without ever giving control back.
    if (seconds > 0) return host::DelayTask(seconds, host::TimeKind::Scaled);
    return host::NextFrameTask();
}

// The block of `renderer`, or of the renderer on `node` when none is named.
host::Handle<MaterialBlock> BlockFor(const host::Handle<host::render::Renderable>& renderer,
                                     host::Node& node) {
    // The loops keep the block as a handle and test it before each write, since it may be gone
    // after any wait.
    host::Node& owner = renderer ? renderer->GetNode() : node;
    return host::Handle<MaterialBlock>(&MaterialBlock::Of(owner));
}

}  // namespace

// ---- the ribbon

void ClearRibbon::Enter() {
    ui::SimpleSound::Instance().Play("clear_logo");
}

void ClearRibbon::OnComplete() {
    OnCompleteEvent.Emit();
}

// ---- the spinning shine

void ShineRotate::Update() {
    const float dt = FrameTime();
    host::Node& node = GetNode();
    // Multiplying on the right applies the step in the object's own axes. The step is scaled by
    // the frame time: 90 degrees a second over a 0.02 s frame turns it 1.8 degrees.
    node.SetLocalRotation(node.LocalRotation() *
                          glm::quat(glm::radians(glm::vec3(xSpeed * dt, ySpeed * dt, zSpeed * dt))));
}

// ---- the trophy's glint

void TrophyShineHandelr::Start() {
    loop_.Start(Shine());
}

host::Task<> TrophyShineHandelr::Shine() {
    const host::Handle<MaterialBlock> block = BlockFor(rend, GetNode());
    for (;;) {
        // Looked at between runs only, so a run under way is finished first. Returning ends the
        // glint for good, because only Start begins the loop.
        if (!GetNode().IsActiveInHierarchy()) co_return;
        glm::vec2 sweep{1, 0};
        // The first run begins at the tintColor set in the prefab, later ones at 0. The sweep
        // moves at twice the tint's rate: as the tint goes from 0 to 1, the offset goes from 1 to
        // -1 and stands at 0 when the tint is 0.5.
        while (tintColor >= 0 && tintColor <= 1) {
            if (!block) co_return;
            block->SetFloat("_TintAlpha", tintColor);
            block->SetTextureOffset("_MainTex2", sweep);
            const float dt = FrameTime();
            sweep.x -= dt * speed * 2;
            tintColor += dt * speed;
            co_await host::NextFrame();
        }
        tintColor = 0;
        co_await Rest(delayTime);
    }
}

// ---- the texture streams

void UVStreamController::OnEnable() {
    // Closing first keeps a single stream alive; two of them would both advance the same offsets.
    loop_.Close();
    loop_.Start(Stream());
}

void UVStreamController::OnDisable() {
    loop_.Close();
}

host::Task<> UVStreamController::Stream() {
    const host::Handle<MaterialBlock> block = BlockFor(rend, GetNode());
    // Chosen once per start, so switching between turning and scrolling takes effect when the
    // object is next enabled.
    const bool turning = RotationSpeed != 0;
    for (;;) {
        if (turning) {
            xOffset = yOffset = 0;
            float angle = -3.14f;
            // One turn runs from -3.14 to 3.14 radians, which takes about 6.3 s at a RotationSpeed
            // of 1. The texture offset is held at zero meanwhile.
            while (angle >= -3.14f && angle <= 3.14f) {
                if (!block) co_return;
                block->SetTextureOffset(TextureName, {0, 0});
                block->SetFloat("_UVRotation", angle);
                angle += FrameTime() * RotationSpeed;
                co_await host::NextFrame();
            }
        } else {
            xOffset = xOffsetA;
            yOffset = yOffsetA;
            // Offsets count down from A to B, so A must not be below B on either axis, or the run
            // is skipped and only the rest happens. The run ends as soon as one axis leaves its
            // range: from 1 to -1, an x speed of 2 ends it after a second, with y at speed 1 only
            // halfway, at 0.
            while (xOffset >= xOffsetB && xOffset <= xOffsetA && yOffset >= yOffsetB && yOffset <= yOffsetA) {
                if (!block) co_return;
                block->SetTextureOffset(TextureName, {xOffset, yOffset});
                block->SetFloat("_UVRotation", rotationSet);
                const float dt = FrameTime();
                xOffset -= dt * xSpeed;
                yOffset -= dt * ySpeed;
                co_await host::NextFrame();
            }
        }
        co_await Rest(delayTime);
    }
}

void UVStreamController02::OnEnable() {
    loop_.Close();
    loop_.Start(Stream());
}

void UVStreamController02::OnDisable() {
    loop_.Close();
}

host::Task<> UVStreamController02::Stream() {
    constexpr float kPi = std::numbers::pi_v<float>;
    const host::Handle<MaterialBlock> block = BlockFor(image, GetNode());
    for (;;) {
        xOffset = xoffsetStart;
        yOffset = yoffsetStart;
        // Each axis moves towards its end.
        const float xSpeed = std::abs(xSpeedDefault) * (xoffsetStart > xoffsetEnd ? -1.0f : 1.0f);
        const float ySpeed = std::abs(ySpeedDefault) * (yoffsetStart > yoffsetEnd ? -1.0f : 1.0f);
        // An axis with no speed counts as finished and stays at its start. If nothing moves at
        // all, the inner loop is skipped and the material is not written.
        bool xDone = xSpeedDefault == 0;
        bool yDone = ySpeedDefault == 0;
        bool angleDone = RotationSpeed == 0;
        float angle = angleDone ? 0.0f : -kPi;
        while (!(xDone && yDone && angleDone)) {
            if (!block) co_return;
            // Multiplying both sides by the speed makes one test serve both directions. From 1
            // down to 0 at speed -1, an offset of 0.5 gives -0.5 > 0, not finished, while -0.1
            // gives 0.1 > 0, finished. A finished axis keeps its small overshoot while the others
            // go on.
            if (!xDone && xOffset * xSpeed > xoffsetEnd * xSpeed) xDone = true;
            if (!yDone && yOffset * ySpeed > yoffsetEnd * ySpeed) yDone = true;
            if (!angleDone && (angle < -kPi || angle > kPi)) angleDone = true;
            // Written after the tests, so the frame in which the last axis finishes still shows
            // the final values.
            block->SetTextureOffset(TextureName, {xOffset, yOffset});
            block->SetFloat("_UVRotation", angle);
            block->SetFloat("_RefStrength", refStrength);
            const float dt = FrameTime();
            if (!xDone) xOffset += dt * xSpeed;
            if (!yDone) yOffset += dt * ySpeed;
            if (!angleDone) angle += dt * RotationSpeed;
            co_await host::NextFrame();
        }
        co_await Rest(delayTime);
    }
}

void UVStreamMain::OnEnable() {
    loops_.Close();
    // Scrolling and tiling are separate loops in one scope, so the tiling keeps following the
    // scale while the scroll rests, and one Close ends both.
    loops_.Start(Scroll());
    loops_.Start(Tile());
}

void UVStreamMain::OnDisable() {
    loops_.Close();
}

MaterialBlock* UVStreamMain::Block() {
    // Found on first use and looked up again whenever the handle has become empty, so callers ask
    // for it at each write and do not keep the pointer.
    if (!rend_) rend_ = host::Handle<MaterialBlock>(&MaterialBlock::Of(GetNode()));
    return rend_.Get();
}

host::Task<> UVStreamMain::Scroll() {
    while (GetNode().IsActiveInHierarchy()) {
        // Only the x offset ends a run. With an x speed of 0 and an offset below 1 the run goes on
        // without rests, and y is not wrapped.
        while (XSpeed >= 0 ? XOffset < 1 : XOffset > -1) {
            Block()->SetTextureOffset(TextureName, {XOffset, YOffset});
            const float dt = FrameTime();
            XOffset += XSpeed * dt;
            YOffset += YSpeed * dt;
            co_await host::NextFrame();
        }
        // Taking off a whole unit keeps the overshoot: 1.02 becomes 0.02, so a repeating texture
        // does not jump. A leftward scroll stays between -1 and 0, while y is brought back above
        // 0, as in -0.25 to 0.75.
        if (XOffset > 1) XOffset -= 1;
        if (XOffset < -1) XOffset += 1;
        if (YOffset > 1) YOffset -= 1;
        if (YOffset < 0) YOffset += 1;
        co_await Rest(interval);
    }
}

host::Task<> UVStreamMain::Tile() {
    // Clearing the flag ends this loop, and setting it again has no effect until the object is
    // next enabled. A missing scale parent only skips the write; the loop looks again next frame.
    while (mapTillingToScale && GetNode().IsActiveInHierarchy()) {
        if (host::Node* parent = scaleParent.Get()) {
            const glm::vec3 scale = parent->LocalScale();
            Block()->SetTextureScale(TextureName, {scale.x, scale.y});
        }
        co_await host::NextFrame();
    }
}

// ---- set-up

namespace {

template <class C>
std::function<void(C&, const host::prefab::Attribute&)> Number(float C::* member) {
    // The member pointer is captured by value, so the setter outlives this call and serves every
    // component of the class.
    return [member](C& component, const host::prefab::Attribute& attribute) {
        component.*member = attribute.Float();
    };
}

template <class C>
std::function<void(C&, const host::prefab::Attribute&)> Text(std::string C::* member) {
    return [member](C& component, const host::prefab::Attribute& attribute) {
        component.*member = std::string(attribute.Text());
    };
}

}  // namespace

void RegisterDecorativeEffectComponents(host::prefab::Registry& registry) {
    // One name stands for the whole group, so the components below must be registered together
    // with the ribbon.
    if (registry.Find("ClearRibbon")) return;
    registry.Add<ClearRibbon>("ClearRibbon")
        .Action("Enter", [](ClearRibbon& ribbon) { ribbon.Enter(); })
        .Action("OnComplete", [](ClearRibbon& ribbon) { ribbon.OnComplete(); });
    registry.Add<ShineRotate>("ShineRotate")
        .Field("xSpeed", Number(&ShineRotate::xSpeed))
        .Field("ySpeed", Number(&ShineRotate::ySpeed))
        .Field("zSpeed", Number(&ShineRotate::zSpeed));
    registry.Add<TrophyShineHandelr>("TrophyShineHandelr")
        .Reference("rend", &TrophyShineHandelr::rend)
        .Field("tintColor", Number(&TrophyShineHandelr::tintColor))
        .Field("speed", Number(&TrophyShineHandelr::speed))
        .Field("delayTime", Number(&TrophyShineHandelr::delayTime));
    using A = UVStreamController;
    registry.Add<A>("UVStreamController")
        .Reference("rend", &A::rend)
        .Field("xOffsetA", Number(&A::xOffsetA))
        .Field("xOffsetB", Number(&A::xOffsetB))
        .Field("yOffsetA", Number(&A::yOffsetA))
        .Field("yOffsetB", Number(&A::yOffsetB))
        .Field("xSpeed", Number(&A::xSpeed))
        .Field("ySpeed", Number(&A::ySpeed))
        .Field("RotationSpeed", Number(&A::RotationSpeed))
        .Field("delayTime", Number(&A::delayTime))
        .Field("rotationSet", Number(&A::rotationSet))
        .Field("TextureName", Text(&A::TextureName));
    using B = UVStreamController02;
    registry.Add<B>("UVStreamController02")
        .Reference("image", &B::image)
        .Field("xoffsetStart", Number(&B::xoffsetStart))
        .Field("xoffsetEnd", Number(&B::xoffsetEnd))
        .Field("yoffsetStart", Number(&B::yoffsetStart))
        .Field("yoffsetEnd", Number(&B::yoffsetEnd))
        .Field("xSpeedDefault", Number(&B::xSpeedDefault))
        .Field("ySpeedDefault", Number(&B::ySpeedDefault))
        .Field("RotationSpeed", Number(&B::RotationSpeed))
        .Field("delayTime", Number(&B::delayTime))
        .Field("refStrength", Number(&B::refStrength))
        .Field("TextureName", Text(&B::TextureName));
    using M = UVStreamMain;
    // XOffset and YOffset are open to the prefab here because the scroll continues from them; the
    // other two controllers reset theirs at each run.
    registry.Add<M>("UVStreamMain")
        .Reference("scaleParent", &M::scaleParent)
        .Field("XSpeed", Number(&M::XSpeed))
        .Field("YSpeed", Number(&M::YSpeed))
        .Field("XOffset", Number(&M::XOffset))
        .Field("YOffset", Number(&M::YOffset))
        .Field("interval", Number(&M::interval))
        .Field("TextureName", Text(&M::TextureName))
        .Field("mapTillingToScale", [](M& stream, const host::prefab::Attribute& attribute) {
            stream.mapTillingToScale = attribute.Bool();
        });
}

}  // namespace custom::view

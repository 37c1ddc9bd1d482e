/*
 * Fits interface nodes to the usable part of the screen and shifts or scales world objects for
 * other aspect ratios. Both read DeviceScreen, which falls back to the render system's size while
 * no size was set. ExtensibleSafeArea collects its extensions once at Start, then refits whenever
 * one of them asks, passing the area through each in pixels and then in fractions. GUIAnchor2
 * works apart from this and compares the screen with a fixed reference ratio.
 */
#include "foundation/scene/safe_area.h"

#include <fmt/format.h>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"

namespace foundation {

// ---- the device's screen

DeviceScreen& DeviceScreen::Get() {
    return host::App::Get().Service<DeviceScreen>();
}

// A set width wins, then the render system's, then the reference width when there is no render
// system. Height follows the same order.
int DeviceScreen::Width() const {
    if (width > 0) return width;
    auto* render = host::App::Get().FindService<host::render::RenderSystem>();
    return render ? render->ScreenWidth() : static_cast<int>(host::render::kReferenceWidth);
}

int DeviceScreen::Height() const {
    if (height > 0) return height;
    auto* render = host::App::Get().FindService<host::render::RenderSystem>();
    return render ? render->ScreenHeight() : static_cast<int>(host::render::kReferenceHeight);
}

host::Rect DeviceScreen::SafeArea() const {
    // An area with either side at zero or below counts as not known, and the whole screen from the
    // origin is used instead.
    if (safeArea.size.x > 0 && safeArea.size.y > 0) return safeArea;
    return {{0, 0}, {static_cast<float>(Width()), static_cast<float>(Height())}};
}

// ---- safe area

void ExtensibleSafeArea::Start() {
    // Extensions added to the node after Start are not in this list and take no part.
    extensions_ = GetNode().GetComponents<AbstractSafeAreaExtension>();
    UpdateAnchor();
}

// Stops at the first extension that asks, since one refit runs all of them. Those after it are not
// asked until the next frame.
void ExtensibleSafeArea::Update() {
    for (auto* extension : extensions_) {
        if (extension->NeedUpdate()) {
            UpdateAnchor();
            return;
        }
    }
}

// Starts from the device's area each time, so extension offsets do not add up over repeated calls.
// On a 1000 by 2000 screen, an area at (0, 100) of size 1000 by 1800 becomes anchors (0, 0.05) to
// (1, 0.95).
void ExtensibleSafeArea::UpdateAnchor() {
    const DeviceScreen& screen = DeviceScreen::Get();
    host::Rect area = screen.SafeArea();
    for (auto* extension : extensions_)
        extension->ChangeSafeAreaInPixel(area);
    const float width = static_cast<float>(screen.Width()), height = static_cast<float>(screen.Height());
    area.min.x /= width;
    area.size.x /= width;
    area.min.y /= height;
    area.size.y /= height;
    for (auto* extension : extensions_)
        extension->ChangeSafeAreaInRatio(area);
    auto& rect = GetNode().EnsureRect();
    rect.anchorMin = area.min;
    rect.anchorMax = area.Max();
}

void IosNotchOffsetSafeAreaExtension::ChangeSafeAreaInRatio(host::Rect& safeArea) {
    const DeviceScreen& screen = DeviceScreen::Get();
    // The device's own area decides, not the one handed in, so changes by other extensions do not
    // count as a notch. The differences are squared, so their sign does not matter.
    const host::Rect pixels = screen.SafeArea();
    const float dw = pixels.size.x - static_cast<float>(screen.Width());
    const float dh = pixels.size.y - static_cast<float>(screen.Height());
    const bool notched = dw * dw >= 9.9999994e-11f || dh * dh >= 9.9999994e-11f;
    if (!screen.isIPhone || !notched) return;
    // The bottom edge moves with the top staying, then the top edge.
    safeArea.min.y += bottomRatioOffset;
    // With min.y 0.05, height 0.9, bottom offset 0.01 and top offset 0.02, min.y becomes 0.06 and
    // the height 0.91, so the top edge goes from 0.95 to 0.97.
    safeArea.size.y -= bottomRatioOffset;
    safeArea.size.y += topRatioOffset;
}

// Stores the size as it compares, so each change is reported once. The stored size starts at 0, so
// the first call reports a change for a real screen.
bool PortraitSafeArea::NeedUpdate() {
    const DeviceScreen& screen = DeviceScreen::Get();
    const int width = screen.Width(), height = screen.Height();
    const bool changed = width != previousWidth_ || height != previousHeight_;
    previousWidth_ = width;
    previousHeight_ = height;
    return changed;
}

void PortraitSafeArea::ChangeSafeAreaInRatio(host::Rect& safeArea) {
    const DeviceScreen& screen = DeviceScreen::Get();
    const float a = static_cast<float>(screen.Width()) / static_cast<float>(screen.Height());
    const float b = maxScreenWidth / maxScreenHeight;
    if (a <= b) return;
    // The share of the screen width beyond the limit, half of it taken from each side. A square
    // screen has a = 1 against b = 0.75, so k = 0.25 and a full-width area becomes 0.125 to 0.875.
    const float k = (a - b) / a;
    safeArea.min.x += k / 2;
    safeArea.size.x -= k;
}

// ---- world anchors

std::string GUIAnchor2::Range::ToString() const {
    return fmt::format("min({}), max({})", min, max);
}

bool GUIAnchor2::IsPortrate() {
    const DeviceScreen& screen = DeviceScreen::Get();
    switch (screen.orientation) {
        case ScreenOrientation::Portrait:
        case ScreenOrientation::PortraitUpsideDown:
            return true;
        case ScreenOrientation::LandscapeLeft:
        case ScreenOrientation::LandscapeRight:
            return false;
        case ScreenOrientation::AutoRotation:
            // A rotating device counts as upright only when both landscape directions are switched
            // off.
            return !screen.autoRotateToLandscapeLeft && !screen.autoRotateToLandscapeRight;
    }
    return true;
}

void GUIAnchor2::Adapt() {
    host::Node& node = GetNode();
    // Later steps compute from these recorded values. A second call would record the already
    // adapted placement and adapt it again.
    position_ = node.WorldPosition();
    localScale_ = node.LocalScale();
    if (!viewCamera) {
        if ((anchor.left && anchor.right) || (anchor.top && anchor.bottom))
            host::LogWarning("Anchor", "Invalid Camera !!!");
        if (auto* render = host::App::Get().FindService<host::render::RenderSystem>())
            viewCamera = const_cast<host::render::Camera*>(render->MainCamera());
    }
    if (!viewCamera) return;
    const DeviceScreen& screen = DeviceScreen::Get();
    float c = static_cast<float>(screen.Width()) / static_cast<float>(screen.Height());
    aspect_ = IsPortrate() ? 0.6666667f : 1.5f;
    // Turns the screen ratio to the same side of 1 as the reference: 1920 by 1080 against the
    // upright reference gives 0.5625 instead of 1.78.
    if ((c < 1) != (aspect_ < 1)) c = 1 / c;
    // Nothing moves at the reference ratio itself or on and beyond the range limits, which are
    // exclusive.
    if (c == aspect_ || c <= range.min || c >= range.max) return;

    const glm::vec3 camera = viewCamera->GetNode().WorldPosition();
    const float h = viewCamera->halfHeight;
    const glm::vec3 p = position_, s = localScale_;
    std::optional<float> x;
    // One side keeps its distance to that screen edge, both sides scale the distance from the
    // camera. With rate 1, half height 5, reference 1.5 and c = 1.2, a left anchor moves x by 5 *
    // 0.3 = 1.5; with both, an offset of 5 becomes 4.
    if (anchor.left && anchor.right)
        x = camera.x + rate * (p.x - camera.x) * c / aspect_;
    else if (anchor.left)
        x = p.x + rate * h * (aspect_ - c);
    else if (anchor.right)
        x = p.x - rate * h * (aspect_ - c);
    if (x) node.SetWorldPosition({*x, p.y, p.z});
    if (scale == ScaleType::ALL)
        node.SetLocalScale(node.LocalScale() * (rate * c / aspect_));
    else if (scale == ScaleType::HORIZON)
        node.SetLocalScale({s.x * rate * c / aspect_, s.y, s.z});

    // Vertical anchors and the ORTH scales apply only on screens narrower than the reference.
    if (c >= aspect_) return;
    // For c = 1.2 against 1.5, k is 0.25, so with half height 5 and rate 1 a top anchor rises by
    // 1.25 and a bottom one sinks by as much.
    const float k = aspect_ / c - 1;
    std::optional<float> y;
    if (anchor.top && anchor.bottom)
        y = camera.y + rate * aspect_ * (p.y - camera.y) / c;
    else if (anchor.top)
        y = p.y + k * h * rate;
    else if (anchor.bottom)
        y = p.y - k * h * rate;
    // Written from the recorded x, so it replaces a horizontal result.
    if (y) node.SetWorldPosition({p.x, *y, p.z});
    if (scale == ScaleType::ORTH_ALL)
        node.SetLocalScale(node.LocalScale() * (aspect_ * rate / c));
    else if (scale == ScaleType::ORTH_HORIZON)
        node.SetLocalScale({s.x, s.y * aspect_ * rate / c, s.z});
}

}  // namespace foundation

/*
 * Implements the fade and the spotlight that play between two pages. Each transition lazily builds
 * an inactive overlay in the active scene and keeps only weak handles to its nodes, so an empty
 * handle is the sign to build it again. A change awaits TransitionOut and later TransitionIn; both
 * set the starting look, activate the overlay, animate for half of Duration and deactivate it.
 */
#include "ui/page/page_transitions.h"

#include <algorithm>

#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/image.h"
#include "host/scene/scene.h"

namespace ui {

namespace {

// A root of the active scene: the overlays go with their scene and are built again after.
host::Ref<host::Node> OverlayRoot(const char* name) {
    host::Ref<host::Node> node = host::Node::Create(name);
    auto* scenes = host::SceneManager::Current();
    if (host::Scene* scene = scenes ? scenes->ActiveScene() : nullptr) scene->AddRoot(*node);
    auto& canvas = node->AddComponent<host::render::Canvas>();
    canvas.sortingOrder = 1000;
    node->EnsureRect();
    return node;
}

// Anchors at the parent's corners with no extra size make the child exactly as large as its
// parent. The returned reference stays valid through the parent, as the local one ends here.
host::Node& Stretched(const char* name, host::Node& parent) {
    host::Ref<host::Node> node = host::Node::Create(name, &parent);
    auto& rect = node->EnsureRect();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    return *node;
}

double Now() {
    return host::App::Get().Time().time;
}

}  // namespace

// ---- fade

void FadeTransition::EnsureOverlay() {
    if (image_) return;
    host::Ref<host::Node> canvas = OverlayRoot("[FadeTransition]");
    auto& image = Stretched("Image", *canvas).AddComponent<host::render::UiImage>();
    image.SetColour(fadeColor_);
    canvas->SetActive(false);
    canvas_ = canvas.Get();
    image_ = &image;
}

// Prepares both starting colours of a fade: for red they become {1, 0, 0, 0} and {1, 0, 0, 1},
// whatever alpha was passed in.
void FadeTransition::SetFadeColor(glm::vec4 colour) {
    fadeColor_ = colour;
    EnsureOverlay();
    glm::vec4 shown = image_->GetColour();
    image_->SetColour({colour.r, colour.g, colour.b, shown.a});
    fadeInColor_ = {colour.r, colour.g, colour.b, 0};
    fadeOutColor_ = {colour.r, colour.g, colour.b, 1};
}

host::Task<> FadeTransition::TransitionOut(PageHandler&) {
    // Starts from the transparent colour and covers the screen; TransitionIn starts from the
    // opaque one and clears it.
    return Fade(fadeInColor_, true);
}

host::Task<> FadeTransition::TransitionIn(PageHandler&) {
    return Fade(fadeOutColor_, false);
}

// Alpha follows time linearly: with Duration 1.0 each call lasts 0.5 s, so 0.25 s in, t is 0.5 and
// the screen is half covered.
host::Task<> FadeTransition::Fade(glm::vec4 from, bool toOpaque) {
    EnsureOverlay();
    const double start = Now();
    const double fadeTime = Duration * 0.5;
    // Must come before the loop: alpha left at its end value by an earlier fade would make done()
    // true at once and skip the animation.
    image_->SetColour(from);
    canvas_->SetActive(true);
    // Polled on the frame clock; the frame that reaches the end value is still shown.
    auto done = [&] { return toOpaque ? image_->GetAlpha() >= 1 : image_->GetAlpha() <= 0; };
    while (!done()) {
        // A zero duration jumps straight to the end instead of dividing by zero, and the clamp
        // makes t reach exactly 1, which done() waits for.
        const double t = fadeTime > 0 ? std::clamp((Now() - start) / fadeTime, 0.0, 1.0) : 1.0;
        image_->SetAlpha(static_cast<float>(toOpaque ? t : 1.0 - t));
        co_await host::NextFrame();
    }
    canvas_->SetActive(false);
}

// ---- spotlight

std::vector<std::uint8_t> CircleMaskPixels(int radius) {
    // The centre lies at pixel (radius, radius), so row 0 and column 0 stay empty. With radius 2
    // the side is 4 and the pixels 1 to 3 in both directions are set: (3, 3) gives 1 + 1 < 4,
    // while (0, 2) gives 4, which is not below 4.
    const int side = 2 * radius;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    const long long r2 = static_cast<long long>(radius) * radius;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const long long dx = radius - x, dy = radius - y;
            if (r2 > dx * dx + dy * dy) alpha[static_cast<std::size_t>(y) * side + x] = 255;
        }
    }
    return alpha;
}

void SpotlightTransition::EnsureOverlay() {
    if (mask_) return;
    host::Ref<host::Node> canvas = OverlayRoot("[SpotlightTransition]");
    auto* canvasComponent = canvas->GetComponent<host::render::Canvas>();
    const glm::vec2 screen = canvasComponent->ScreenSize();
    const float longer = std::max(screen.x, screen.y);
    // On a 1920 x 1080 screen this is 2304, more than the diagonal of about 2203, so the open
    // circle clears the corners.
    inSizeDelta_ = {1.2f * longer, 1.2f * longer};

    // The cover is the circle's complement: a black square with the circle cut out, ringed by
    // black far past the screen's edges, so only the inside of the circle shows the page.
    if (!hole_) {
        const int side = 2 * kCircleRadius;
        const auto alpha = CircleMaskPixels(kCircleRadius);
        host::render::Image image(side, side);
        // Inverts the mask: 255 inside the circle becomes alpha 0 and shows the page, 0 outside
        // becomes opaque black. The atlas is owned by the transition, so it is made once and
        // reused when the nodes are rebuilt.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.Set(x, y, {0, 0, 0, static_cast<std::uint8_t>(255 - alpha[y * side + x])});
        host::render::Sprite sprite;
        sprite.name = "spotlight_hole";
        sprite.width = sprite.height = side;
        sprite.size = {static_cast<float>(side), static_cast<float>(side)};
        hole_ = host::render::SpriteAtlas::FromImage(std::move(image), {sprite}, 1.0f);
    }
    host::Ref<host::Node> mask = host::Node::Create("Mask", canvas.Get());
    mask->EnsureRect().sizeDelta = outSizeDelta_;
    auto& hole = mask->AddComponent<host::render::UiImage>();
    hole.sprite = hole_->Find("spotlight_hole");
    hole.preserveAspect = true;
    hole.SetColour({1, 1, 1, 1});
    // Each strip is anchored to one edge of the mask with its pivot on that same edge, so it grows
    // outwards and follows the edge as the circle changes size.
    const struct {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot;
    } sides[] = {
        {"MaskBgTop", {0, 1}, {1, 1}, {0.5f, 0}},
        {"MaskBgBottom", {0, 0}, {1, 0}, {0.5f, 1}},
        {"MaskBgLeft", {0, 0}, {0, 1}, {1, 0.5f}},
        {"MaskBgRight", {1, 0}, {1, 1}, {0, 0.5f}},
    };
    for (const auto& side : sides) {
        host::Ref<host::Node> part = host::Node::Create(side.name, mask.Get());
        auto& rect = part->EnsureRect();
        rect.anchorMin = side.anchorMin;
        rect.anchorMax = side.anchorMax;
        rect.pivot = side.pivot;
        // Far past the screen's edges whatever the circle's size; the strips above and below are
        // wide enough to cover the corners too.
        const bool horizontal = side.anchorMin.y == side.anchorMax.y;
        // The size adds to the anchored span: the strips above and below are the mask's width plus
        // 6000, reaching 3000 past it on each side, while the side strips keep the mask's height.
        rect.sizeDelta = horizontal ? glm::vec2{6000, 3000} : glm::vec2{3000, 0};
        auto& black = part->AddComponent<host::render::UiImage>();
        black.SetColour({0, 0, 0, 1});
    }
    canvas->SetActive(false);
    canvas_ = canvas.Get();
    mask_ = mask.Get();
}

host::Task<> SpotlightTransition::TransitionIn(PageHandler&) {
    // Has to run before the sizes are read, since building the overlay sets inSizeDelta_ from the
    // screen.
    EnsureOverlay();
    return Animate(outSizeDelta_, inSizeDelta_, host::Ease::InQuad);
}

host::Task<> SpotlightTransition::TransitionOut(PageHandler&) {
    EnsureOverlay();
    return Animate(inSizeDelta_, outSizeDelta_, host::Ease::OutQuad);
}

host::Task<> SpotlightTransition::Animate(glm::vec2 from, glm::vec2 to, host::Ease ease) {
    // A local weak handle for the setter to copy, so that it does not reach through the transition
    // and can skip a mask that has gone.
    host::Handle<host::Node> mask = mask_;
    // Sized before the canvas is activated, so the overlay does not appear at the size the last
    // animation left.
    mask->rect->sizeDelta = from;
    canvas_->SetActive(true);
    host::Tween tween = host::Tween::Value(from, to, Duration * 0.5,
                                           [mask](glm::vec2 size) {
                                               if (mask) mask->rect->sizeDelta = size;
                                           })
                            .Ease(ease)
                            .Target(*mask);
    // Dropping this task (a cancelled change) kills the animation with it.
    struct KillOnExit {
        host::Tween& tween;
        ~KillOnExit() { tween.Kill(); }
    } kill{tween};
    co_await tween;
    // Checked again because the scene may have taken the overlay away during the wait.
    if (canvas_) canvas_->SetActive(false);
}

}  // namespace ui

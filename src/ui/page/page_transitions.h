#pragma once
// Two ready-made page transitions. Each builds its own full-screen overlay on first use (and again
// when a scene change has taken it away) and spends half its duration on each of the two calls
// of a change.
// - FadeTransition: the screen fades to a colour as the old page leaves and back as the new one
//   enters.
// - SpotlightTransition: black closes in around a shrinking circle and opens again round a
//   growing one.

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "host/animation/tween.h"
#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "ui/page/page_manager.h"

namespace ui {

class FadeTransition : public host::Counted, public IPageTransition {
  public:
    explicit FadeTransition(float duration) : Duration(duration) {}

    float Duration;

    glm::vec4 FadeColor() const noexcept { return fadeColor_; }
    // Takes the colour's red, green and blue at once (the image keeps its alpha).
    void SetFadeColor(glm::vec4 colour);

    host::Task<> TransitionOut(PageHandler& outPage) override;
    host::Task<> TransitionIn(PageHandler& page) override;

    // The overlay, once built.
    host::Node* Overlay() const { return canvas_.Get(); }
    host::render::UiImage* Image() const { return image_.Get(); }

  private:
    void EnsureOverlay();
    host::Task<> Fade(glm::vec4 from, bool toOpaque);

    host::Handle<host::render::UiImage> image_;
    host::Handle<host::Node> canvas_;
    glm::vec4 fadeColor_{0, 0, 0, 1};
    glm::vec4 fadeInColor_{0, 0, 0, 0};
    glm::vec4 fadeOutColor_{0, 0, 0, 1};
};

// The alpha of a circle of radius r in a square of side 2r, row by row: 255 strictly inside,
// 0 elsewhere (the rim itself is outside).
std::vector<std::uint8_t> CircleMaskPixels(int radius);

class SpotlightTransition : public host::Counted, public IPageTransition {
  public:
    static constexpr glm::vec4 kMasked{1, 1, 1, 1};
    static constexpr glm::vec4 kTransparent{0, 0, 0, 0};
    static constexpr int kCircleRadius = 300;

    explicit SpotlightTransition(float duration) : Duration(duration) {}

    float Duration;

    host::Task<> TransitionOut(PageHandler& outPage) override;
    host::Task<> TransitionIn(PageHandler& page) override;

    // The open circle's size: 1.2 times the longer side of the screen when the overlay was built.
    glm::vec2 InSize() const noexcept { return inSizeDelta_; }
    host::Node* Overlay() const { return canvas_.Get(); }
    host::Node* Mask() const { return mask_.Get(); }

  private:
    void EnsureOverlay();
    host::Task<> Animate(glm::vec2 from, glm::vec2 to, host::Ease ease);

    host::Handle<host::Node> canvas_;
    host::Handle<host::Node> mask_;
    host::Ref<host::render::SpriteAtlas> hole_;  // black with the circle cut out
    glm::vec2 inSizeDelta_{1300, 1300};
    glm::vec2 outSizeDelta_{0, 0};
};

}  // namespace ui

#pragma once
// A text label of the interface: lays its text out in its node's rectangle and draws it with its
// outline and shadow. The layout is kept until the text, the style or the rectangle changes.

#include <string>

#include "host/render/graphics.h"
#include "host/text/text_draw.h"
#include "host/text/text_layout.h"

namespace host::text {

// The game's fonts, loaded from the content folder once. A service of the app.
class Fonts {
  public:
    Fonts();
    const FontSet& Default() const noexcept { return set_; }
    bool IsLoaded() const noexcept { return static_cast<bool>(set_.regular); }
    // Loads from `folder` (Quicksand for Latin text, Nanum for Hangul).
    bool Load(const std::string& folder, std::string* error);

  private:
    FontSet set_;
};

class Label : public render::Graphic {
  public:
    Label();

    const std::string& GetText() const noexcept { return text_; }
    void SetText(std::string text);
    TextStyle& Style() noexcept {
        dirty_ = true;
        return style_;
    }
    const TextStyle& GetStyle() const noexcept { return style_; }
    TextEffects effects;

    // The laid-out text for the node's current rectangle.
    const TextLayout& Layout();
    // The size the text wants, unwrapped.
    glm::vec2 PreferredSize();

    void Collect(render::RenderContext& context) override;

  private:
    std::string text_;
    TextStyle style_;
    TextLayout layout_;
    glm::vec2 laidOutFor_{-1, -1};
    bool dirty_ = true;
};

}  // namespace host::text

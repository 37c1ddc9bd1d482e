/*
 * Loads the app's font set and draws text labels with it. A label caches its layout; Collect,
 * which draws it, fetches that layout through Layout(), which rebuilds it only when the text or
 * style was marked dirty or the node's rectangle has a new size. Without an app or loaded fonts a
 * label has an empty layout and draws nothing.
 */
#include "host/text/label.h"

#include <filesystem>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/resources.h"

namespace host::text {

Fonts::Fonts() {
    std::string error;
    const auto folder = Resources().Root() / "fonts";
    if (!Load(folder.string(), &error)) Log(LogLevel::Warning, "Fonts", error);
}

// Fills a local set first, so a failed load leaves the current fonts in place. Only the main face
// is required: a missing Hangul face still answers true, though `error` may then hold its message,
// so go by the return value.
bool Fonts::Load(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    FontSet set;
    set.regular = Font::Load((fs::path(folder) / "Quicksand-Bold.ttf").string(), error);
    if (!set.regular) return false;
    set.bold = set.regular;
    if (auto hangul = Font::Load((fs::path(folder) / "NanumGothicBold.ttf").string(), error))
        set.fallbacks.push_back(hangul);
    set_ = std::move(set);
    return true;
}

Label::Label() {
    raycastTarget = false;
}

void Label::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    dirty_ = true;
}

// A label without a node gets a zero box, which LayoutText takes as no limit. Style() marks the
// layout dirty when called, so call it anew for each change and read through GetStyle().
const TextLayout& Label::Layout() {
    const glm::vec2 box = HasNode() ? GetNode().LocalRect().size : glm::vec2(0, 0);
    if (dirty_ || box != laidOutFor_) {
        const Fonts* fonts = App::Exists() ? &App::Get().Service<Fonts>() : nullptr;
        if (fonts && fonts->IsLoaded()) {
            layout_ = LayoutText(fonts->Default(), text_, style_, box);
        } else {
            layout_ = {};
        }
        laidOutFor_ = box;
        dirty_ = false;
    }
    return layout_;
}

glm::vec2 Label::PreferredSize() {
    const Fonts* fonts = App::Exists() ? &App::Get().Service<Fonts>() : nullptr;
    // The qualifier is needed: inside the class the bare name would find this member.
    return fonts && fonts->IsLoaded() ? text::PreferredSize(fonts->Default(), text_, style_)
                                      : glm::vec2(0, 0);
}

void Label::Collect(render::RenderContext& context) {
    if (text_.empty() || colour.a == 0) return;
    const TextLayout& layout = Layout();
    const Node& node = GetNode();
    const Rect rect = node.LocalRect();
    const glm::mat4 m = node.WorldMatrix();
    // Box space has its origin at the rectangle's top left.
    const glm::mat3 toWorld(glm::vec3(m[0].x, m[0].y, 0), glm::vec3(m[1].x, m[1].y, 0),
                            glm::vec3(glm::vec2(m * glm::vec4(rect.min.x, rect.Max().y, 0, 1)), 1));
    // A copy, so that the fade does not build up in `effects` from one draw to the next. Only the
    // alpha of `colour` counts here; a context alpha of 0.5 and an `a` of 51 give 0.5 * 0.2 = 0.1.
    TextEffects faded = effects;
    faded.alpha *= context.alpha * static_cast<float>(colour.a) / 255.0f;
    const render::DrawState state = context.StateFor(material);
    AppendText(context.list, layout, toWorld, context.KeyFor(sortingLayer, sortingOrder), faded, state.mask,
               state.maskValue);
}

}  // namespace host::text

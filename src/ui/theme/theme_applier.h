#pragma once
// Switches images, texts, objects and placements between named looks in one call, for screens
// that bind Apply to a control or an animation event. Each entry binds one target to its looks;
// Apply picks, entry by entry, the look named by the theme string, or the first look when none
// carries it.
//
// In a prefab each list is one attribute: entries split by ';', an entry is its target's path, a
// ':' and its looks split by '|'; a look is its theme name and its settings as key=value, vectors
// with commas. Target paths lead from the applier's node and are looked up at its first use:
//   <ThemeApplier objects="Fire: Normal isOn=false | Hard isOn=true"
//                 images="Back: Normal sprite=theme_popup_bg_normal | Hard sprite=theme_popup_bg_hard"
//                 transforms="Icon: Normal scale=1,1,1 | Hard scale=1.2,1.2,1 angles=0,0,8"/>

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/handle.h"
#include "host/scene/component.h"

namespace host::render {
struct Sprite;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace ui {

struct UIThemeElement {
    std::string theme;
    std::string material;  // empty: left as it is
    glm::vec4 color{1, 1, 1, 1};
    const host::render::Sprite* sprite = nullptr;
    bool setNativeSize = false;
};
struct ImageTheme {
    host::Handle<host::render::UiImage> image;
    std::vector<UIThemeElement> elements;
};

struct TextThemeElement {
    std::string theme;
    std::string fontSharedMaterial;  // empty: left as it is
    glm::vec4 color{1, 1, 1, 1};
    float size = -1;  // 0 or less: left as it is
};
struct TextTheme {
    host::Handle<host::text::Label> text;
    std::vector<TextThemeElement> elements;
};

struct SceneObjectThemeElement {
    std::string theme;
    bool isOn = false;
};
struct SceneObjectTheme {
    host::Handle<host::Node> sceneObject;
    std::vector<SceneObjectThemeElement> elements;
};

// Zero vectors leave the position and scale as they are; the rotation is always set.
struct TransformThemeElement {
    std::string theme;
    glm::vec3 localPosition{0};
    glm::vec3 localScale{1};
    glm::vec3 eulerAngles{0};
};
struct TransformTheme {
    host::Handle<host::Node> tfm;
    std::vector<TransformThemeElement> elements;
};

struct RectTransformThemeElement {
    std::string theme;
    glm::vec2 sizeDelta{0};
    glm::vec3 anchoredPosition{1, 1, 1};
    glm::vec3 localScale{1};
    glm::vec3 eulerAngles{0};
};
struct RectTransformTheme {
    host::Handle<host::Node> rectTfm;
    std::vector<RectTransformThemeElement> elements;
};

class ThemeApplier : public host::Component {
  public:
    std::vector<ImageTheme> imageThemes;
    std::vector<TextTheme> textThemes;
    std::vector<SceneObjectTheme> sceneObjectThemes;
    std::vector<TransformTheme> transformThemes;
    std::vector<RectTransformTheme> rectTransformThemes;

    // Images, texts, objects, transforms, then rectangles, each in list order. An entry without
    // looks, or with two looks of the theme asked for, is a scene error: logged, and passed over.
    void Apply(const std::string& themeString);

    // Entries read from a prefab, bound to their targets when the applier wakes.
    struct PendingTarget {
        std::string path;
        int list = 0;  // 0 images, 1 texts, 2 objects, 3 transforms, 4 rectangles
        std::size_t index = 0;
    };
    std::vector<PendingTarget> pendingTargets;

    // Binds the pending entries; Apply and Start call it.
    void BindPending();

  protected:
    void Start() override { BindPending(); }
};

class ThemeApplierPrefabs {
  public:
    // Reads one list attribute into `applier`; the reason of the first error, or empty.
    static std::string ReadList(
        ThemeApplier& applier, int list, std::string_view text,
        const std::function<const host::render::Sprite*(const std::string&)>& findSprite);
};

}  // namespace ui

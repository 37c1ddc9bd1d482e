/*
 * Reads theme lists from prefab text and puts the looks of a named theme on their targets.
 * ReadList cuts an attribute into entries, looks and settings, fills the applier's lists and notes
 * target paths in pendingTargets. BindPending later turns those paths into handles; Apply calls it
 * first, so a theme can be applied before Start has run. Apply then walks the five lists, has
 * Choose pick a look and writes it to the target. A pending path finds its entry by list number
 * and index, so entries must not be removed or moved between reading and binding.
 */
#include "ui/theme/theme_applier.h"

#include <cstdlib>
#include <glm/geometric.hpp>

#include "host/core/log.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "host/text/text_layout.h"

namespace ui {

namespace {

// Compares the squared length, which needs no square root: a vector shorter than 0.00001 counts as
// zero, with two components or three.
template <class V>
bool IsZero(V v) {
    return glm::dot(v, v) < 1e-10f;
}

host::render::Rgba ToRgba(glm::vec4 colour) {
    auto channel = [](float value) {
        // The clamp keeps the cast within a byte, and the added half rounds to the nearest: 0.5
        // gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
        return static_cast<std::uint8_t>(glm::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return {channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a)};
}

// The one look named `theme`, else the first; null, logged, when there is no single choice.
template <class Element>
const Element* Choose(const std::vector<Element>& elements, const std::string& theme, const char* list,
                      std::size_t entry) {
    if (elements.empty()) {
        host::LogError("ThemeApplier", "{} entry {} has no looks", list, entry);
        return nullptr;
    }
    const Element* match = nullptr;
    // The loop runs on after a match, because a second look of the same name makes the choice
    // ambiguous. With the looks Normal and Hard, asking for VeryHard matches neither and gives
    // Normal, the first.
    for (const Element& element : elements) {
        if (element.theme != theme) continue;
        if (match) {
            host::LogError("ThemeApplier", "{} entry {} has two looks named {}", list, entry, theme);
            return nullptr;
        }
        match = &element;
    }
    return match ? match : &elements.front();
}

// The rotation is set in world space, so a parent's tilt is not added to it. glm::quat takes
// radians, hence the conversion.
void SetWorldEuler(host::Node& node, glm::vec3 degrees) {
    node.SetWorldRotation(glm::quat(glm::radians(degrees)));
}

}  // namespace

void ThemeApplier::Apply(const std::string& themeString) {
    BindPending();
    for (std::size_t i = 0; i < imageThemes.size(); ++i) {
        auto* image = imageThemes[i].image.Get();
        // The look is chosen before the target is tested, so a faulty entry is logged even when
        // its target is gone.
        const auto* look = Choose(imageThemes[i].elements, themeString, "imageThemes", i);
        if (!image || !look) continue;
        image->SetColour(look->color);
        if (look->sprite) image->sprite = look->sprite;
        if (!look->material.empty()) image->material = look->material;
        // Measures the sprite the image has by now, so a look that names no sprite still sizes the
        // node to the one already there.
        if (look->setNativeSize && image->sprite)
            image->GetNode().EnsureRect().sizeDelta = image->sprite->size;
    }
    for (std::size_t i = 0; i < textThemes.size(); ++i) {
        auto* text = textThemes[i].text.Get();
        const auto* look = Choose(textThemes[i].elements, themeString, "textThemes", i);
        if (!text || !look) continue;
        text->Style().colour = ToRgba(look->color);  // Style() also marks the text for redrawing
        if (look->size > 0) text->Style().size = look->size;
        if (!look->fontSharedMaterial.empty()) text->material = look->fontSharedMaterial;
    }
    for (std::size_t i = 0; i < sceneObjectThemes.size(); ++i) {
        auto* object = sceneObjectThemes[i].sceneObject.Get();
        const auto* look = Choose(sceneObjectThemes[i].elements, themeString, "sceneObjectThemes", i);
        if (object && look) object->SetActive(look->isOn);
    }
    for (std::size_t i = 0; i < transformThemes.size(); ++i) {
        auto* node = transformThemes[i].tfm.Get();
        const auto* look = Choose(transformThemes[i].elements, themeString, "transformThemes", i);
        if (!node || !look) continue;
        // An unset scale is 1, not 0, so a look that names no scale puts the node back to 1, while
        // a scale written as 0,0,0 leaves it alone.
        if (!IsZero(look->localScale)) node->SetLocalScale(look->localScale);
        if (!IsZero(look->localPosition)) node->SetLocalPosition(look->localPosition);
        // There is no zero test here, because 0,0,0 is a real rotation: setting it undoes the tilt
        // of an earlier look, such as angles=0,0,8.
        SetWorldEuler(*node, look->eulerAngles);
    }
    for (std::size_t i = 0; i < rectTransformThemes.size(); ++i) {
        auto* node = rectTransformThemes[i].rectTfm.Get();
        const auto* look = Choose(rectTransformThemes[i].elements, themeString, "rectTransformThemes", i);
        if (!node || !look) continue;
        host::RectTransform& rect = node->EnsureRect();
        if (!IsZero(look->localScale)) node->SetLocalScale(look->localScale);
        // The zero test takes in z, which is then dropped: 0,0,1 puts the node at (0, 0), while
        // 0,0,0 leaves it where it is. An unset position is 1,1,1 and gives (1, 1).
        if (!IsZero(look->anchoredPosition)) rect.anchoredPosition = glm::vec2(look->anchoredPosition);
        if (!IsZero(look->sizeDelta)) rect.sizeDelta = look->sizeDelta;
        SetWorldEuler(*node, look->eulerAngles);
    }
}

}  // namespace ui

// ---- prefab lists

namespace ui {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The parts are views into the text, which must outlive them. Blank parts are dropped, so a
// closing separator or a run of spaces adds nothing: "a; b;" cut at ';' gives "a" and "b".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no separator left, find answers npos, the largest size, and min turns that into the
        // end of the text. The next start is then one past the size, which ends the loop.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        const std::string_view part = Trim(text.substr(start, end - start));
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Numbers are stored as they are read, so after a false answer some of the output may already have
// changed.
bool ReadFloats(std::string_view text, float* out, int count) {
    const auto parts = Split(text, ',');
    if (static_cast<int>(parts.size()) != count) return false;
    for (int i = 0; i < count; ++i) {
        // strtof reads up to a closing zero, which a view does not promise, so the part is copied
        // into a string first.
        const std::string part(parts[static_cast<std::size_t>(i)]);
        char* end = nullptr;
        out[i] = std::strtof(part.c_str(), &end);
        // The number must use up its whole part: "1.2" passes, but "1.2x" stops at the x and
        // fails.
        if (end != part.c_str() + part.size()) return false;
    }
    return true;
}

// Holds the sprite finder by reference, so a reader must not outlive the function it was given;
// ReadList keeps it within one call.
struct LookReader {
    const std::function<const host::render::Sprite*(const std::string&)>& findSprite;
    std::string error;

    // Answers false every time, so that a value reader can end in it. The first reason is kept,
    // and later ones do not replace it.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool Bool(std::string_view value, bool& out) {
        // The comma stores the value and then answers true: the answer says that the word was
        // understood, not what it meant.
        if (value == "true") return out = true, true;
        if (value == "false") return out = false, true;
        return Fail("not true or false: " + std::string(value));
    }
    bool Float(std::string_view value, float& out) {
        return ReadFloats(value, &out, 1) || Fail("not a number: " + std::string(value));
    }
    bool Vec2(std::string_view value, glm::vec2& out) {
        return ReadFloats(value, &out.x, 2) || Fail("not two numbers: " + std::string(value));
    }
    bool Vec3(std::string_view value, glm::vec3& out) {
        return ReadFloats(value, &out.x, 3) || Fail("not three numbers: " + std::string(value));
    }
    bool Colour(std::string_view value, glm::vec4& out) {
        host::render::Rgba rgba;
        if (!host::text::ParseColour(value, rgba)) return Fail("not a colour: " + std::string(value));
        // Bytes become figures from 0 to 1: 128 gives about 0.502, which ToRgba turns back into
        // 128.
        out = glm::vec4(rgba.r, rgba.g, rgba.b, rgba.a) / 255.0f;
        return true;
    }
    bool Sprite(std::string_view value, const host::render::Sprite*& out) {
        out = findSprite(std::string(value));
        return out || Fail("no sprite " + std::string(value));
    }

    // `set(key, value)` answers false for an unknown key.
    template <class Element, class Set>
    bool Looks(std::string_view text, std::vector<Element>& elements, Set set) {
        for (std::string_view look : Split(text, '|')) {
            const auto words = Split(look, ' ');
            Element element;
            // Split drops blank looks, so there is at least one word here and front() is valid.
            element.theme = std::string(words.front());
            for (std::size_t i = 1; i < words.size(); ++i) {
                // The first '=' ends the key, so a value may hold another. Settings are cut at
                // spaces, so a vector needs its commas without spaces: scale=1.2,1.2,1.
                const std::size_t equals = words[i].find('=');
                if (equals == std::string_view::npos) return Fail("not key=value: " + std::string(words[i]));
                const std::string_view key = words[i].substr(0, equals);
                // A false answer with no reason stored means that the key is unknown. A value
                // reader that failed has stored its own reason, which is kept.
                if (!set(element, key, words[i].substr(equals + 1)))
                    return error.empty() ? Fail("unknown setting " + std::string(key)) : false;
            }
            elements.push_back(std::move(element));
        }
        return true;
    }
};

}  // namespace

// Safe to repeat, since a second call finds the pending list empty. A path that leads nowhere is
// logged and then cleared with the rest, so it is not tried again, and its entry stays unbound.
void ThemeApplier::BindPending() {
    for (const PendingTarget& pending : pendingTargets) {
        host::Node* node = GetNode().Find(pending.path);
        if (!node) {
            host::LogError("ThemeApplier", "{} finds no node {}", GetNode().Path(), pending.path);
            continue;
        }
        switch (pending.list) {
            case 0:
                imageThemes[pending.index].image = node->GetComponent<host::render::UiImage>();
                break;
            case 1:
                textThemes[pending.index].text = node->GetComponent<host::text::Label>();
                break;
            case 2:
                sceneObjectThemes[pending.index].sceneObject = node;
                break;
            case 3:
                transformThemes[pending.index].tfm = node;
                break;
            // Number 4 and any number not listed above mean rectangles, here and in ReadList; the
            // two switches must agree on the numbers.
            default:
                rectTransformThemes[pending.index].rectTfm = node;
                break;
        }
    }
    pendingTargets.clear();
}

// Reading stops at the first error. Entries read before it stay in the applier with their pending
// paths; the failing entry stays too, but without one.
std::string ThemeApplierPrefabs::ReadList(
    ThemeApplier& applier, int list, std::string_view text,
    const std::function<const host::render::Sprite*(const std::string&)>& findSprite) {
    LookReader read{findSprite, {}};
    for (std::string_view entry : Split(text, ';')) {
        // The first ':' ends the path, so a path cannot hold one, while a later ':' belongs to the
        // looks.
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos) return "an entry has no ':' after its target";
        const std::string path(Trim(entry.substr(0, colon)));
        const std::string_view looks = entry.substr(colon + 1);
        std::size_t index = 0;
        bool ok = false;
        switch (list) {
            case 0:
                // The size before the new entry is added is that entry's index: after two images,
                // the third gets 2. An index stays right when a growing vector moves its storage,
                // where a pointer would not.
                index = applier.imageThemes.size();
                ok = read.Looks(looks, applier.imageThemes.emplace_back().elements,
                                [&](UIThemeElement& e, std::string_view key, std::string_view value) {
                                    if (key == "sprite") return read.Sprite(value, e.sprite);
                                    if (key == "colour") return read.Colour(value, e.color);
                                    if (key == "material") return e.material = std::string(value), true;
                                    if (key == "native") return read.Bool(value, e.setNativeSize);
                                    return false;
                                });
                break;
            case 1:
                index = applier.textThemes.size();
                ok = read.Looks(looks, applier.textThemes.emplace_back().elements,
                                [&](TextThemeElement& e, std::string_view key, std::string_view value) {
                                    if (key == "colour") return read.Colour(value, e.color);
                                    if (key == "size") return read.Float(value, e.size);
                                    if (key == "material")
                                        return e.fontSharedMaterial = std::string(value), true;
                                    return false;
                                });
                break;
            case 2:
                index = applier.sceneObjectThemes.size();
                ok =
                    read.Looks(looks, applier.sceneObjectThemes.emplace_back().elements,
                               [&](SceneObjectThemeElement& e, std::string_view key, std::string_view value) {
                                   // An unknown key answers false without a reason and a bad value
                                   // answers false with one, which is how Looks tells them apart.
                                   return key == "isOn" && read.Bool(value, e.isOn);
                               });
                break;
            case 3:
                index = applier.transformThemes.size();
                ok = read.Looks(looks, applier.transformThemes.emplace_back().elements,
                                [&](TransformThemeElement& e, std::string_view key, std::string_view value) {
                                    if (key == "position") return read.Vec3(value, e.localPosition);
                                    if (key == "scale") return read.Vec3(value, e.localScale);
                                    if (key == "angles") return read.Vec3(value, e.eulerAngles);
                                    return false;
                                });
                break;
            default:
                index = applier.rectTransformThemes.size();
                ok = read.Looks(
                    looks, applier.rectTransformThemes.emplace_back().elements,
                    [&](RectTransformThemeElement& e, std::string_view key, std::string_view value) {
                        if (key == "size") return read.Vec2(value, e.sizeDelta);
                        if (key == "position") return read.Vec3(value, e.anchoredPosition);
                        if (key == "scale") return read.Vec3(value, e.localScale);
                        if (key == "angles") return read.Vec3(value, e.eulerAngles);
                        return false;
                    });
                break;
        }
        if (!ok) return read.error;
        applier.pendingTargets.push_back({path, list, index});
    }
    return {};
}

}  // namespace ui

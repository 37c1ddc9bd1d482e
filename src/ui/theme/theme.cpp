/*
 * Turns the packaged theme assets into Theme values and picks one for a level. The first call to
 * Themes() reads and parses an asset for each type and keeps the results in an app service, so
 * later lookups only search that map. A level lookup asks the hook for a difficulty, checks its
 * range and uses the number as the theme type. An asset that fails to load or parse is logged and
 * leaves an empty slot, which GetTheme reports as null.
 */
#include "ui/theme/theme.h"

#include <fmt/format.h>

#include <stdexcept>

#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/resources.h"
#include "host/render/sprite.h"

namespace ui {

// The name is also the last part of the asset path built in Themes(), so changing one here means
// renaming its asset.
const char* ThemeTypeName(ThemeType type) {
    switch (type) {
        case ThemeType::Normal:
            return "Normal";
        case ThemeType::Hard:
            return "Hard";
        case ThemeType::VeryHard:
            return "VeryHard";
    }
    return "";
}

namespace {

// Writes colour only on success. "#ff8000" fills three channels and keeps alpha at 255, giving
// about (1, 0.5, 0, 1).
bool ParseColour(const std::string& text, glm::vec4& colour) {
    // "#rrggbb" or "#rrggbbaa"
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    unsigned channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        try {
            std::size_t used = 0;
            channels[i] = static_cast<unsigned>(std::stoul(text.substr(1 + i * 2, 2), &used, 16));
            // stoul stops quietly at the first non-hex character, so "1g" would pass as 1 without
            // this check.
            if (used != 2) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    colour = glm::vec4(channels[0], channels[1], channels[2], channels[3]) / 255.0f;
    return true;
}

}  // namespace

std::optional<Theme> Theme::Parse(std::string_view text, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<Theme> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const host::json::ParseResult parsed = host::json::Parse(text);
    if (!parsed) return fail(parsed.error->ToString());
    const host::json::Value& root = parsed.value;
    Theme theme;
    const std::string difficulty = root["difficulty"].AsString();
    if (difficulty == "NORMAL") {
        theme.difficulty = Difficulty::NORMAL;
    } else if (difficulty == "HARD") {
        theme.difficulty = Difficulty::HARD;
    } else if (difficulty == "VERY_HARD") {
        theme.difficulty = Difficulty::VERY_HARD;
    } else {
        return fail(fmt::format("unknown difficulty \"{}\"", difficulty));
    }
    const auto& library = host::App::Get().Service<host::render::SpriteLibrary>();
    std::string missing;
    // Sprites() hands over each field by reference, so this fills the theme in place. Only the
    // first missing sprite is kept for the error.
    auto read = [&](const char* field, const host::render::Sprite*& sprite) {
        const std::string name = root[field].AsString();
        if (name.empty()) return;  // a theme may leave a sprite out
        sprite = library.Find(name);
        if (!sprite && missing.empty()) missing = fmt::format("{}: no sprite \"{}\"", field, name);
    };
    theme.Sprites(read);
    if (!missing.empty()) return fail(missing);
    // Without this key the glow stays white; a malformed value rejects the whole theme.
    if (const auto* glow = root.Find("popupStarGlowColor")) {
        if (!ParseColour(glow->AsString(), theme.popupStarGlowColor))
            return fail(fmt::format("popupStarGlowColor: not a colour \"{}\"", glow->AsString()));
    }
    return theme;
}

ThemeHooks& ThemeHooks::Get() {
    return host::App::Get().Service<ThemeHooks>();
}

namespace {

struct ThemeStore {
    std::map<ThemeType, std::optional<Theme>> themes;
    bool loaded = false;
};

}  // namespace

const std::map<ThemeType, std::optional<Theme>>& ThemeHelper::Themes() {
    auto& store = host::App::Get().Service<ThemeStore>();
    if (store.loaded) return store.themes;
    // Set before loading, so a failed asset is not tried again on later calls.
    store.loaded = true;
    const auto& resources = host::App::Get().Service<host::Resources>();
    for (ThemeType type : kThemeTypes) {
        const std::string path = std::string(kResourceFolder) + ThemeTypeName(type);
        // Creates the entry even when loading then fails, so the map holds every type.
        auto& slot = store.themes[type];
        auto text = resources.LoadText(path);
        if (!text) {
            host::LogError("ThemeHelper", "no theme asset {}", path);
            continue;
        }
        std::string why;
        slot = Theme::Parse(*text, &why);
        if (!slot) host::LogError("ThemeHelper", "{}: {}", path, why);
    }
    return store.themes;
}

const Theme* ThemeHelper::GetTheme(ThemeType type) {
    const auto& themes = Themes();
    auto found = themes.find(type);
    return found != themes.end() && found->second ? &*found->second : nullptr;
}

const Theme* ThemeHelper::GetTheme(int levelIndex) {
    int difficulty = static_cast<int>(Difficulty::NORMAL);
    // The hook counts levels from one: index 0 asks for level 1.
    if (const auto& ask = ThemeHooks::Get().levelDifficulty) difficulty = ask(levelIndex + 1);
    if (difficulty < 0 || difficulty > static_cast<int>(Difficulty::VERY_HARD))
        throw std::out_of_range(
            fmt::format("difficulty {} of level {} has no theme", difficulty, levelIndex + 1));
    // The cast relies on Difficulty and ThemeType sharing their numbers, for example 2 for
    // VERY_HARD and VeryHard.
    return GetTheme(static_cast<ThemeType>(difficulty));
}

}  // namespace ui

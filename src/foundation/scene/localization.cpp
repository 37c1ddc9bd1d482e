/*
 * Holds the localised texts and keeps labels and sprites in the current language. A manager loads
 * JSON tables into a LocalizationString, and a change of language is stored in the preferences
 * before the listeners are told. Components join the manager's listener list while enabled and, on
 * each change, fetch their text or asset name again through LocalizationHelper. The default
 * manager has an empty table until Initialize is called, which loads the tables and then makes the
 * enabled components reload.
 */
#include "foundation/scene/localization.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/resource_caches.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/preferences.h"
#include "host/core/resources.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace foundation {
namespace {

// The position of a name is the number of its DeviceLanguage, so both lists must change together.
// The numbers are stored in the preferences, so moving an entry would also change the meaning of a
// saved choice.
constexpr std::string_view kLanguageNames[] = {"Afrikaans",
                                               "Arabic",
                                               "Basque",
                                               "Belarusian",
                                               "Bulgarian",
                                               "Catalan",
                                               "Chinese",
                                               "Czech",
                                               "Danish",
                                               "Dutch",
                                               "English",
                                               "Estonian",
                                               "Faroese",
                                               "Finnish",
                                               "French",
                                               "German",
                                               "Greek",
                                               "Hebrew",
                                               "Hungarian",
                                               "Icelandic",
                                               "Indonesian",
                                               "Italian",
                                               "Japanese",
                                               "Korean",
                                               "Latvian",
                                               "Lithuanian",
                                               "Norwegian",
                                               "Polish",
                                               "Portuguese",
                                               "Romanian",
                                               "Russian",
                                               "SerboCroatian",
                                               "Slovak",
                                               "Slovenian",
                                               "Spanish",
                                               "Swedish",
                                               "Thai",
                                               "Turkish",
                                               "Ukrainian",
                                               "Vietnamese",
                                               "ChineseSimplified",
                                               "ChineseTraditional",
                                               "Hindi",
                                               "Unknown"};
constexpr int kLanguageCount = static_cast<int>(std::size(kLanguageNames));

// The search resumes after the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty: an empty pattern matches at each position and the loop
// would not end.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

std::string_view ToString(DeviceLanguage language) noexcept {
    const int index = static_cast<int>(language);
    // A number can come from a stored preference or a table, so one outside the list is possible
    // and reads as "Unknown".
    return index >= 0 && index < kLanguageCount ? kLanguageNames[index] : std::string_view("Unknown");
}

std::optional<DeviceLanguage> ParseDeviceLanguage(std::string_view text) noexcept {
    for (int i = 0; i < kLanguageCount; ++i) {
        if (kLanguageNames[i] == text) return static_cast<DeviceLanguage>(i);
    }
    int number = 0;
    const char* end = text.data() + text.size();
    // The whole text must be a number: "10" gives English, while "10x" stops before the end and
    // gives none. The number is not compared with the list, so the result may have no enumerator.
    if (!text.empty() && std::from_chars(text.data(), end, number).ptr == end)
        return static_cast<DeviceLanguage>(number);
    return std::nullopt;
}

// The first entry whose prefix fits decides, and whatever follows the prefix is ignored:
// "ko_KR.UTF-8" begins with "ko" and gives Korean, "zh_CN" passes both longer entries and gives
// ChineseSimplified. The comparison is case-sensitive.
DeviceLanguage DeviceLanguageFromLocale(std::string_view locale) noexcept {
    struct Code {
        std::string_view prefix;
        DeviceLanguage language;
    };
    // Longer prefixes first, so that zh_TW is not taken for plain Chinese.
    static constexpr Code kCodes[] = {
        {"zh_TW", DeviceLanguage::ChineseTraditional},
        {"zh_HK", DeviceLanguage::ChineseTraditional},
        {"zh", DeviceLanguage::ChineseSimplified},
        {"af", DeviceLanguage::Afrikaans},
        {"ar", DeviceLanguage::Arabic},
        {"eu", DeviceLanguage::Basque},
        {"be", DeviceLanguage::Belarusian},
        {"bg", DeviceLanguage::Bulgarian},
        {"ca", DeviceLanguage::Catalan},
        {"cs", DeviceLanguage::Czech},
        {"da", DeviceLanguage::Danish},
        {"nl", DeviceLanguage::Dutch},
        {"en", DeviceLanguage::English},
        {"et", DeviceLanguage::Estonian},
        {"fo", DeviceLanguage::Faroese},
        {"fi", DeviceLanguage::Finnish},
        {"fr", DeviceLanguage::French},
        {"de", DeviceLanguage::German},
        {"el", DeviceLanguage::Greek},
        {"he", DeviceLanguage::Hebrew},
        {"hu", DeviceLanguage::Hungarian},
        {"is", DeviceLanguage::Icelandic},
        {"id", DeviceLanguage::Indonesian},
        {"it", DeviceLanguage::Italian},
        {"ja", DeviceLanguage::Japanese},
        {"ko", DeviceLanguage::Korean},
        {"lv", DeviceLanguage::Latvian},
        {"lt", DeviceLanguage::Lithuanian},
        {"nb", DeviceLanguage::Norwegian},
        {"nn", DeviceLanguage::Norwegian},
        {"no", DeviceLanguage::Norwegian},
        {"pl", DeviceLanguage::Polish},
        {"pt", DeviceLanguage::Portuguese},
        {"ro", DeviceLanguage::Romanian},
        {"ru", DeviceLanguage::Russian},
        {"sh", DeviceLanguage::SerboCroatian},
        {"sr", DeviceLanguage::SerboCroatian},
        {"hr", DeviceLanguage::SerboCroatian},
        {"sk", DeviceLanguage::Slovak},
        {"sl", DeviceLanguage::Slovenian},
        {"es", DeviceLanguage::Spanish},
        {"sv", DeviceLanguage::Swedish},
        {"th", DeviceLanguage::Thai},
        {"tr", DeviceLanguage::Turkish},
        {"uk", DeviceLanguage::Ukrainian},
        {"vi", DeviceLanguage::Vietnamese},
        {"hi", DeviceLanguage::Hindi},
    };
    for (const auto& code : kCodes) {
        if (locale.starts_with(code.prefix)) return code.language;
    }
    return DeviceLanguage::Unknown;
}

DeviceLanguage CurrentDeviceLanguage() {
    // LC_ALL overrides LC_MESSAGES, which overrides LANG, as in POSIX. A value that names no
    // listed language, such as "C", does not end the search; the next variable is tried, and
    // English is the last resort.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) {
            const DeviceLanguage language = DeviceLanguageFromLocale(value);
            if (language != DeviceLanguage::Unknown) return language;
        }
    }
    return DeviceLanguage::English;
}

std::string LocalizationStringKey::ToString() const {
    return "[" + std::string(foundation::ToString(language)) + ", " + key + "]";
}

// ---- the table

std::string LocalizationString::GetString(DeviceLanguage language, std::string_view key) const {
    // A text that is present but empty counts as found and is returned, so the English fallback
    // serves only missing entries. For a key absent in Danish, the same lookup object is tried
    // again as English before the error is logged.
    LocalizationStringKey lookup{language, std::string(key)};
    if (auto it = strings_.find(lookup); it != strings_.end()) return it->second;
    lookup.language = DeviceLanguage::English;
    if (auto it = strings_.find(lookup); it != strings_.end()) return it->second;
    Debugger::Error("LocalizationString Not Found: " + lookup.key);
    return lookup.key;
}

bool LocalizationString::TryGetString(DeviceLanguage language, std::string_view key,
                                      std::string& message) const {
    // Unlike GetString, there is no English fallback and nothing is logged; `message` is
    // overwritten in both cases.
    if (auto it = strings_.find({language, std::string(key)}); it != strings_.end()) {
        message = it->second;
        return true;
    }
    message = std::string(key);
    return false;
}

void LocalizationString::LoadStringInfosFromJson(std::string_view jsonText) {
    const auto parsed = host::json::Parse(jsonText);
    if (!parsed || !parsed.value.IsArray())
        throw std::invalid_argument("a string table is a JSON array: " +
                                    (parsed ? std::string("not an array") : parsed.error->ToString()));
    // The array is turned into entries before the table is touched, so text that fails to parse
    // leaves the loaded strings as they were.
    std::vector<LocalizationStringInfo> entries;
    for (const auto& item : parsed.value.Items()) {
        LocalizationStringInfo info{item["key"].AsString(), {}};
        for (const auto& value : item["values"].Items())
            info.values.push_back(value.AsString());
        entries.push_back(std::move(info));
    }
    LoadStringInfos(entries);
}

void LocalizationString::LoadStringInfos(const std::vector<LocalizationStringInfo>& entries) {
    // The columns belong to one call, so each table needs its own "Language" entry. Until that
    // entry is met the list is empty, and the values of other entries are skipped.
    std::vector<DeviceLanguage> languages;
    for (const auto& entry : entries) {
        if (entry.key == "Language") {
            for (const auto& name : entry.values)
                languages.push_back(ParseDeviceLanguage(name).value_or(DeviceLanguage::Unknown));
            continue;
        }
        // Values past the known languages have no column: skipped rather than misfiled.
        const std::size_t count = std::min(entry.values.size(), languages.size());
        // With the languages English and Korean and an entry of three values, count is 2 and the
        // third value is dropped; an entry with one value gets only its English text.
        for (std::size_t i = 0; i < count; ++i) {
            LocalizationStringKey key{languages[i], entry.key};
            // Checked before the emplace because the key is moved there, and the message still
            // needs it.
            if (strings_.contains(key)) {
                Debugger::Error(fmt::format("exception: stringKey: '{0}', {1}, ", key.ToString(),
                                            "an item with the same key has already been added"));
                continue;
            }
            strings_.emplace(std::move(key), entry.values[i]);
        }
    }
}

// ---- listeners

void LocalizationListeners::Remove(ILocalizationListener& listener) {
    auto it = std::find(items_.begin(), items_.end(), &listener);
    if (it == items_.end()) return;
    // During a walk the slot is only cleared: erasing it would shift the later listeners down by
    // one, and Notify would pass over the next one.
    if (walking_ > 0)
        *it = nullptr;
    else
        items_.erase(it);
}

void LocalizationListeners::Notify(DeviceLanguage oldLanguage, DeviceLanguage newLanguage) {
    // A counter rather than a flag, because a listener may change the language again and start a
    // nested walk. Only the end of the outermost walk may compact the list.
    ++walking_;
    // Listeners added during the walk hear the next change.
    const std::size_t count = items_.size();
    // Walked by index, since a listener that calls Add may make the vector reallocate, which would
    // invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        if (items_[i]) items_[i]->OnChangeLanguage(oldLanguage, newLanguage);
    }
    if (--walking_ == 0) std::erase(items_, nullptr);
}

// Slots cleared during a walk are left out, so the count is right even when asked for from inside
// a listener.
std::size_t LocalizationListeners::Count() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(items_.begin(), items_.end(), [](auto* l) { return l != nullptr; }));
}

// ---- managers

namespace {
host::Preferences& Stored() {
    return host::App::Get().Service<host::Preferences>();
}
}  // namespace

// A stored choice wins over the language passed in. It is cast from its number without a range
// check.
BaseLocalizationManager::BaseLocalizationManager(DeviceLanguage deviceLanguage)
    : currentLanguage_(deviceLanguage) {
    auto& stored = Stored();
    if (stored.HasKey(kCurrentLanguageKey))
        currentLanguage_ = static_cast<DeviceLanguage>(stored.GetInt(kCurrentLanguageKey));
}

// The new language is set and saved before anyone is told, so a listener that asks for a text
// during the call already gets the new language. Choosing the current language again writes
// nothing and tells nobody.
void BaseLocalizationManager::ChangeLanguage(DeviceLanguage language) {
    if (language == currentLanguage_) return;
    const DeviceLanguage old = currentLanguage_;
    currentLanguage_ = language;
    auto& stored = Stored();
    stored.SetInt(kCurrentLanguageKey, static_cast<int>(language));
    stored.Save();
    OnChangeLanguage(old, language);
}

void BaseLocalizationManager::OnChangeLanguage(DeviceLanguage oldLanguage, DeviceLanguage newLanguage) {
    // Initialize passes Unknown as the old language, so no one is told when the current language
    // is Unknown too.
    if (oldLanguage == newLanguage) return;
    listeners_->Notify(oldLanguage, newLanguage);
}

// Loads the tables first and announces the language last, so that components enabled earlier
// reload with the texts in place. Calling it again keeps the texts already loaded, and each
// repeated key is logged as a duplicate.
void LoadAllLocalizationManager::Initialize() {
    host::Resources resources;
    const auto folder = resources.Root() / kFolder;
    std::vector<std::filesystem::path> tables;
    std::error_code error;
    // With the error_code overload a folder that can't be opened gives an empty range instead of
    // an exception; no table is loaded then, but listeners are still told.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") tables.push_back(entry.path());
    }
    // Directory order is unspecified, and the first text of a key stays, so sorting makes the
    // winner between two files predictable: a key in both "a.json" and "b.json" keeps the text of
    // "a.json".
    std::sort(tables.begin(), tables.end());
    for (const auto& path : tables) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Caught for each file, so a malformed table is logged and the remaining ones still load.
        try {
            localizationString.LoadStringInfosFromJson(text.str());
        } catch (const std::exception& failure) {
            Debugger::Error(fmt::format("string table {}: {}", path.filename().string(), failure.what()));
        }
    }
    OnChangeLanguage(DeviceLanguage::Unknown, GetLanguage());
}

// ---- the helper

namespace {
// Owns the app's one manager; empty until SetManager or the first call of Manager.
struct LocalizationHome {
    std::unique_ptr<ILocalizationManager> manager;
};
LocalizationHome& Home() {
    return host::App::Get().Service<LocalizationHome>();
}
}  // namespace

void LocalizationHelper::SetManager(std::unique_ptr<ILocalizationManager> manager) {
    auto& home = Home();
    // Also thrown when Manager has already made the default one, so SetManager must come before
    // any other use of the helper.
    if (home.manager) throw LocalizationHelperInitializedException();
    home.manager = std::move(manager);
}

ILocalizationManager& LocalizationHelper::Manager() {
    auto& home = Home();
    // The default manager is created but not initialised here, so its lookups give back the key
    // until Initialize has run.
    if (!home.manager) home.manager = std::make_unique<LoadAllLocalizationManager>();
    return *home.manager;
}

namespace {
bool IsBlank(const std::string& text) {
    // True for an empty text as well. The characters are taken as unsigned because std::isspace is
    // undefined for negative values, which bytes of UTF-8 text can be where char is signed.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}
}  // namespace

// GetString gives back the key when no text exists, so the key itself is then tried as the asset
// name. Only a blank name skips the cache.
const host::render::Material* LocalizationHelper::GetMaterial(std::string_view key) {
    const std::string name = GetString(key);
    return IsBlank(name) ? nullptr : MaterialCacheHelper::Get(name);
}

// Resolves the name in the same way as GetMaterial, through the sprite cache.
const host::render::Sprite* LocalizationHelper::GetSprite(std::string_view key) {
    const std::string name = GetString(key);
    return IsBlank(name) ? nullptr : SpriteCacheHelper::Get(name);
}

// ---- components

void LocalizationText::Awake() {
    text = GetComponent<host::text::Label>();
    if (textKey.empty()) textKey = GetNode().name;
    // The suffix is cut so that the key is the plain material name: "Title (Instance)" becomes
    // "Title". A key that is already set is kept.
    if (fontMaterialKey.empty() && text) fontMaterialKey = ReplaceAll(text->material, " (Instance)", "");
}

// Unlike Awake, it overwrites keys that are already set, and it takes the text key from the
// label's shown text instead of the node's name.
void LocalizationText::Initialize() {
    if (!text) text = GetComponent<host::text::Label>();
    if (!text) return;
    textKey = text->GetText();
    fontMaterialKey = ReplaceAll(text->material, " (Instance)", "");
}

// Text and material are handled separately: a label marked with kNoTextKey or skipChangeText still
// gets the material of the language.
void LocalizationText::Reload() {
    if (!text) return;
    if (textKey != kNoTextKey && !skipChangeText) {
        const std::string shown = LocalizationHelper::GetString(textKey);
        // Tables may write a line break as a backslash followed by "n"; those two characters
        // become a real newline here. An empty text leaves the label as it is.
        if (!shown.empty()) text->SetText(ReplaceAll(shown, "\\n", "\n"));
    }
    // Compared by name, so the label is written to only when the material really differs.
    if (const auto* material = LocalizationHelper::GetMaterial(fontMaterialKey);
        material && material->name != text->material)
        text->material = material->name;
}

void LocalizationText::OnEnable() {
    // Language changes are not heard while disabled, so the label is brought up to date before it
    // joins the list.
    Reload();
    // The list itself is held rather than looked up again on disable, so the component leaves the
    // very list it joined, even if the manager is gone by then.
    listening_ = LocalizationHelper::Manager().Listeners();
    listening_->Add(*this);
}

void LocalizationText::OnDisable() {
    // The reference is null when OnEnable has not run or the list was already left; nothing is
    // removed then.
    if (listening_) listening_->Remove(*this);
    listening_.Reset();
}

// Takes the key from the sprite shown at the time, and only when none was set. Subclasses must
// find their component before calling it, because CurrentSprite reads through that pointer.
void LocalizedSpriteBase::FillKey() {
    if (spriteKey.empty()) {
        if (const auto* sprite = CurrentSprite()) spriteKey = sprite->name;
    }
}

void LocalizedSpriteBase::Reload() {
    const auto* sprite = LocalizationHelper::GetSprite(spriteKey);
    // A key that gives no sprite leaves the present one in place. Sprites are compared by address,
    // so the same sprite is not set again.
    if (sprite && sprite != CurrentSprite()) SetSprite(sprite);
}

// Follows the order of LocalizationText: reload first, then join the list and keep a reference to
// it for OnDisable.
void LocalizedSpriteBase::OnEnable() {
    Reload();
    listening_ = LocalizationHelper::Manager().Listeners();
    listening_->Add(*this);
}

void LocalizedSpriteBase::OnDisable() {
    if (listening_) listening_->Remove(*this);
    listening_.Reset();
}

void LocalizationImage::Awake() {
    image = GetComponent<host::render::UiImage>();
    FillKey();
}
const host::render::Sprite* LocalizationImage::CurrentSprite() const {
    // Null without an image component, in which case FillKey leaves the key empty and SetSprite
    // does nothing.
    return image ? image->sprite : nullptr;
}
void LocalizationImage::SetSprite(const host::render::Sprite* sprite) {
    if (image) image->sprite = sprite;
}

void LocalizationSpriteRenderer::Awake() {
    // Has to come before FillKey, which would otherwise find no sprite to name the key after.
    spriteRenderer = GetComponent<host::render::SpriteRenderer>();
    FillKey();
}
const host::render::Sprite* LocalizationSpriteRenderer::CurrentSprite() const {
    return spriteRenderer ? spriteRenderer->sprite : nullptr;
}
void LocalizationSpriteRenderer::SetSprite(const host::render::Sprite* sprite) {
    if (spriteRenderer) spriteRenderer->sprite = sprite;
}

}  // namespace foundation

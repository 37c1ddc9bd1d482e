#pragma once
// Localisation: one string table keyed by language and key, and a current language that is
// stored on the device and can change at run time. A text key maps to the text of each language;
// a material or sprite key maps to the name of the asset to use in each language, which the
// resource caches then resolve. Listeners hear of each change; the components below keep live
// labels, images and sprites in the current language.
//
// Tables are JSON arrays of {"key": ..., "values": [...]}; the entry "Language" names the
// languages of the columns, and must come first.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/counted.h"
#include "host/scene/component.h"

namespace host::render {
struct Material;
struct Sprite;
class UiImage;
class SpriteRenderer;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace foundation {

// The numbers are what the stored preference holds; the names are what tables list.
enum class DeviceLanguage : std::int32_t {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown
};

std::string_view ToString(DeviceLanguage language) noexcept;
// A name as tables write it (case-sensitive), or a decimal number; none for anything else.
std::optional<DeviceLanguage> ParseDeviceLanguage(std::string_view text) noexcept;
// From a locale name such as "ko_KR.UTF-8"; Unknown when it names no language of the list.
DeviceLanguage DeviceLanguageFromLocale(std::string_view locale) noexcept;
// The device's language, from the environment's locale.
DeviceLanguage CurrentDeviceLanguage();

struct LocalizationStringKey {
    DeviceLanguage language = DeviceLanguage::Unknown;
    std::string key;
    bool operator==(const LocalizationStringKey&) const = default;
    // "[English, key]".
    std::string ToString() const;
};

struct LocalizationStringKeyHash {
    std::size_t operator()(const LocalizationStringKey& k) const noexcept {
        return std::hash<std::string>()(k.key) ^ (static_cast<std::size_t>(k.language) * 397u);
    }
};

struct LocalizationStringInfo {
    std::string key;
    std::vector<std::string> values;
};

class LocalizationString {
  public:
    // The text of (language, key), else the English one, else the key itself with an error logged.
    std::string GetString(DeviceLanguage language, std::string_view key) const;
    // True and the text when (language, key) is present; else false and the key as `message`.
    bool TryGetString(DeviceLanguage language, std::string_view key, std::string& message) const;
    // Throws std::invalid_argument for text that is not a JSON table.
    void LoadStringInfosFromJson(std::string_view jsonText);
    // The first text of a (language, key) stays; a later one is logged and skipped.
    void LoadStringInfos(const std::vector<LocalizationStringInfo>& entries);
    void ClearStringInfos() { strings_.clear(); }
    std::size_t Count() const noexcept { return strings_.size(); }

  private:
    std::unordered_map<LocalizationStringKey, std::string, LocalizationStringKeyHash> strings_;
};

class ILocalizationListener {
  public:
    virtual ~ILocalizationListener() = default;
    virtual void OnChangeLanguage(DeviceLanguage oldLanguage, DeviceLanguage newLanguage) = 0;
};

// Listeners in the order added; one may stand twice. Counted, so that a component can leave it
// after the manager that owned it is gone.
class LocalizationListeners : public host::Counted {
  public:
    void Add(ILocalizationListener& listener) { items_.push_back(&listener); }
    void Remove(ILocalizationListener& listener);  // the first occurrence
    // Each listener in order; one removed during the walk is not called.
    void Notify(DeviceLanguage oldLanguage, DeviceLanguage newLanguage);
    std::size_t Count() const noexcept;

  private:
    std::vector<ILocalizationListener*> items_;  // null where removed during a walk
    int walking_ = 0;
};

class ILocalizationManager {
  public:
    virtual ~ILocalizationManager() = default;
    virtual void ChangeLanguage(DeviceLanguage language) = 0;
    virtual DeviceLanguage GetLanguage() const = 0;
    virtual void AddListener(ILocalizationListener& listener) = 0;
    virtual void RemoveListener(ILocalizationListener& listener) = 0;
    virtual void Initialize() = 0;
    virtual std::string GetString(std::string_view key) const = 0;
    virtual bool TryGetString(std::string_view key, std::string& message) const = 0;
    virtual host::Ref<LocalizationListeners> Listeners() const = 0;
};

class BaseLocalizationManager : public ILocalizationManager {
  public:
    static constexpr std::string_view kCurrentLanguageKey = "NORVMODULE_LOCALIZATION_LANGUAGE";

    void ChangeLanguage(DeviceLanguage language) override;
    DeviceLanguage GetLanguage() const override { return currentLanguage_; }
    void AddListener(ILocalizationListener& listener) override { listeners_->Add(listener); }
    void RemoveListener(ILocalizationListener& listener) override { listeners_->Remove(listener); }
    // Tells the listeners of a change from Unknown to the current language.
    void Initialize() override { OnChangeLanguage(DeviceLanguage::Unknown, currentLanguage_); }
    std::string GetString(std::string_view key) const override {
        return localizationString.GetString(GetLanguage(), key);
    }
    bool TryGetString(std::string_view key, std::string& message) const override {
        return localizationString.TryGetString(GetLanguage(), key, message);
    }
    host::Ref<LocalizationListeners> Listeners() const override { return listeners_; }

    LocalizationString localizationString;

  protected:
    // The stored language, or `deviceLanguage` when none is stored.
    explicit BaseLocalizationManager(DeviceLanguage deviceLanguage);
    virtual void OnChangeLanguage(DeviceLanguage oldLanguage, DeviceLanguage newLanguage);

  private:
    DeviceLanguage currentLanguage_;
    host::Ref<LocalizationListeners> listeners_ = host::MakeRef<LocalizationListeners>();
};

// Loads every JSON table of the packaged folder "Localization" (in name order) on Initialize.
class LoadAllLocalizationManager : public BaseLocalizationManager {
  public:
    static constexpr std::string_view kFolder = "Localization";
    explicit LoadAllLocalizationManager(DeviceLanguage deviceLanguage = CurrentDeviceLanguage())
        : BaseLocalizationManager(deviceLanguage) {}
    void Initialize() override;
};

// Loads nothing itself and never tells listeners; its owner fills the table.
class LoadOnlyLocalizationManager : public BaseLocalizationManager {
  public:
    explicit LoadOnlyLocalizationManager(DeviceLanguage deviceLanguage = CurrentDeviceLanguage())
        : BaseLocalizationManager(deviceLanguage) {}

  protected:
    void OnChangeLanguage(DeviceLanguage, DeviceLanguage) override {}
};

class LocalizationHelperInitializedException : public std::logic_error {
  public:
    LocalizationHelperInitializedException() : std::logic_error("ILocalizationManager already initialized") {}
};

// The access point over the app's one manager; the first use without SetManager makes a
// LoadAllLocalizationManager (not initialised).
class LocalizationHelper {
  public:
    static void SetManager(std::unique_ptr<ILocalizationManager> manager);
    static ILocalizationManager& Manager();

    static void Initialize() { Manager().Initialize(); }
    static void ChangeLanguage(DeviceLanguage language) { Manager().ChangeLanguage(language); }
    static DeviceLanguage GetLanguage() { return Manager().GetLanguage(); }
    static void AddListener(ILocalizationListener& listener) { Manager().AddListener(listener); }
    static void RemoveListener(ILocalizationListener& listener) { Manager().RemoveListener(listener); }
    static std::string GetString(std::string_view key) { return Manager().GetString(key); }
    static bool TryGetString(std::string_view key, std::string& message) {
        return Manager().TryGetString(key, message);
    }
    // The key's text taken as an asset name and resolved through the cache; null for an empty
    // name.
    static const host::render::Material* GetMaterial(std::string_view key);
    static const host::render::Sprite* GetSprite(std::string_view key);
};

// The marker of a text key whose label keeps its authored text.
inline constexpr std::string_view kNoTextKey = "__NONE__";

// Keeps a label's text and material in the current language. Empty keys are filled when the
// component wakes: the text key from the node's name, the material key from the label's material.
class LocalizationText : public host::Component, public ILocalizationListener {
  public:
    bool skipChangeText = false;
    std::string textKey;
    std::string fontMaterialKey;
    host::text::Label* text = nullptr;

    void OnChangeLanguage(DeviceLanguage, DeviceLanguage) override { Reload(); }
    void Reload();
    // Takes the keys from the label as it stands (an authoring aid).
    void Initialize();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Ref<LocalizationListeners> listening_;
};

// Shared by the image and sprite-renderer forms: a sprite key kept in the current language.
class LocalizedSpriteBase : public host::Component, public ILocalizationListener {
  public:
    std::string spriteKey;
    void OnChangeLanguage(DeviceLanguage, DeviceLanguage) override { Reload(); }
    void Reload();

  protected:
    virtual const host::render::Sprite* CurrentSprite() const = 0;
    virtual void SetSprite(const host::render::Sprite* sprite) = 0;
    void OnEnable() override;
    void OnDisable() override;
    void FillKey();

  private:
    host::Ref<LocalizationListeners> listening_;
};

class LocalizationImage : public LocalizedSpriteBase {
  public:
    host::render::UiImage* image = nullptr;

  protected:
    void Awake() override;
    const host::render::Sprite* CurrentSprite() const override;
    void SetSprite(const host::render::Sprite* sprite) override;
};

class LocalizationSpriteRenderer : public LocalizedSpriteBase {
  public:
    host::render::SpriteRenderer* spriteRenderer = nullptr;

  protected:
    void Awake() override;
    const host::render::Sprite* CurrentSprite() const override;
    void SetSprite(const host::render::Sprite* sprite) override;
};

}  // namespace foundation

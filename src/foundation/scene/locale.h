#pragma once
// The older localisation: five locales and CSV string tables ("platformCommonText", then
// "StringTable"), whose first row lists the keys and each further row holds one locale's texts.
// The locale is chosen once from the device language: Danish, German, Norwegian and Swedish have
// their own, every other language reads English.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/scene/localization.h"

namespace foundation {

enum class LocaleType { EN = 0, SE = 1, DK = 2, NO = 3, DE = 4, MAX_LOCALE = 5 };

class Locale {
  public:
    // Where tables come from (the packaged resources unless replaced) and the device language
    // the choice is made from; both for the rest of the run.
    using Source = std::function<std::optional<std::string>(std::string_view name)>;
    static void SetSource(Source source, DeviceLanguage deviceLanguage);

    static LocaleType Current();
    static std::string_view Name();
    // The text, or the key itself when absent.
    static std::string GetString(std::string_view key);
    static void ReloadLocale() {}
};

// One text per locale.
struct LocaleString {
    std::string EN, SE, DK, NO, DE;

    std::string ToString() const;
    operator std::string() const { return ToString(); }
    // `locale` is one of the five names; another name changes nothing.
    void Set(std::string_view locale, std::string value);
    void SetAll(const std::string& value) { EN = SE = DK = NO = DE = value; }
};

}  // namespace foundation

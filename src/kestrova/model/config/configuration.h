#pragma once
// The engine's tuning record: how many failures make a level easier, how often spawned pieces
// cascade into ready matches at each difficulty, and how strongly "high" colours are favoured.
// It is the packaged JSON text "Kestrova/Configuration/default", read once per app; without a
// usable text the built-in default serves.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kestrova/contracts/values.h"
#include "kestrova/model/config/text_resources.h"

namespace kestrova {

struct CascadingConfiguration {
    struct Option {
        std::int32_t remainMove = 0;  // applies while the moves left are at most this
        std::int32_t rate = 0;
    };
    std::vector<Option> options;

    // The rate of the first option, in list order, that applies; the lowest int when none does.
    std::int32_t RateFor(std::int32_t movesLeft) const;
};

// A lookup of a key that is not there; what() is the key.
class KeyNotFound : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

class Configuration {
  public:
    // What a text that names nothing gives: no fail limit and no cascading table.
    Configuration();
    // The record used when the packaged text is missing or unusable.
    static Configuration CreateDefault();
    // Applies a JSON text over a new record. Members the record lacks are ignored and missing ones
    // keep their values; map members add to (or replace) the entries they name. Null when a member
    // has the wrong kind of value; a malformed text throws host::json::Error.
    static std::optional<Configuration> FromJson(std::string_view text);

    // Throws KeyNotFound (what() = the difficulty's number) for a difficulty without an entry,
    // or when the record has no cascading table at all.
    const CascadingConfiguration& GetCascadingConfig(DynamicDifficulty difficulty) const;

    std::int32_t maximumFailCount = 0;
    std::optional<std::map<DynamicDifficulty, CascadingConfiguration>> cascadingConfigurations;
    std::map<DynamicDifficulty, std::int32_t> normalPieceHighRatio;
    // Carried for the level tools; play never reads these.
    std::optional<std::vector<std::string>> textAssetDirectories;
    std::string initializerName;
    bool hideEntityTooltip = false;
};

// The loaded configurations by name (an app service). Nothing reloads them, so a change made to
// the current one is seen by every later level.
class ConfigurationUtility {
  public:
    static constexpr std::string_view configDirectory = "Kestrova/Configuration";
    static constexpr std::string_view defaultConfigName = "default";
    static constexpr std::string_view configExt = ".txt";  // of the packaged file; not used to load

    void SetResources(TextResources resources) { resources_ = std::move(resources); }
    Configuration& GetCurrentConfiguration();
    static std::string GetResourcePath(std::string_view configName);

    std::string currentConfigName{defaultConfigName};

  private:
    Configuration Load(std::string_view configName) const;

    TextResources resources_;
    std::map<std::string, std::unique_ptr<Configuration>, std::less<>> configDict_;
};

}  // namespace kestrova

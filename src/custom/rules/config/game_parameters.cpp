/*
 * Builds the tuning record in layers: built-in values first, then the bonus score from the score
 * tables, then whatever the JSON text sets. Instance does this on its first call and keeps the
 * result in an app service, so score tables loaded after that call no longer change the bonus
 * score.
 */
#include "custom/rules/config/game_parameters.h"

#include <cmath>
#include <memory>
#include <optional>

#include "custom/rules/config/rules_data.h"
#include "foundation/data/json_asset.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "kestrova/model/score/score_tables.h"

namespace custom {

namespace {

// A new asset takes its bonus score from the score tables when they are loaded.
GameParametersManager Defaults() {
    GameParametersManager defaults;
    const kestrova::ScoreTables* tables =
        host::App::Exists() ? host::App::Get().FindService<kestrova::ScoreTables>() : nullptr;
    // Without an app or loaded tables the bonus score stays 0, so FromText also works where no app
    // runs. lround rounds halves away from zero: 2.5 becomes 3.
    if (tables && tables->variables.IsLoaded()) {
        try {
            defaults.bonusScore = static_cast<int>(
                std::lround(tables->variables.GetValue(kestrova::ScoreVariableKey::BonusScore)));
        } catch (const std::out_of_range&) {
            // The tables name no bonus score; the asset's own value serves.
        }
    }
    return defaults;
}

// Null until Instance has stored a record, which is how it tells the first call from later ones.
struct LoadedParameters {
    std::unique_ptr<GameParametersManager> asset;
};

}  // namespace

GameParametersManager GameParametersManager::FromText(std::string_view text) {
    GameParametersManager asset = Defaults();
    const host::json::Value root = foundation::ParseJson(text);
    // A JSON null leaves the defaults as they are.
    if (!root.IsNull()) foundation::FromJsonValue(root, asset);
    return asset;
}

const GameParametersManager& GameParametersManager::Instance() {
    auto& loaded = host::App::Get().Service<LoadedParameters>();
    if (!loaded.asset) {
        const std::string path = kRulesDataFolder + std::string(GetPathUnderResourcesFolder());
        const std::optional<std::string> text = foundation::LoadPackagedText(path);
        try {
            // Thrown so that a missing text takes the same fallback as a malformed one.
            if (!text) throw foundation::JsonError("the asset is missing");
            loaded.asset = std::make_unique<GameParametersManager>(FromText(*text));
        } catch (const foundation::JsonError& error) {
            host::LogError("GameParametersManager", "{} does not read ({}); the defaults serve", path,
                           error.what());
            // Storing the defaults also stops later calls from reading and logging again.
            loaded.asset = std::make_unique<GameParametersManager>(Defaults());
        }
    }
    return *loaded.asset;
}

}  // namespace custom

#pragma once
// What a board uses beyond its level: the pool its pooled tiles come from, the engine
// configuration, where a seed of -1 comes from, the score tables and the diagnostic switch. A
// controller takes them from its initializer when it is made and its clones share them, so two
// boards in one app use only what each was handed, and a look-ahead copy uses what its board does.

#include <cstdint>
#include <functional>
#include <memory>

#include "kestrova/model/util/editor_logger.h"

namespace kestrova {

class Configuration;
class EntityScoreManager;
class PoolHelper;
struct ScoreTables;

struct BoardServices {
    std::shared_ptr<PoolHelper> pool;                    // none: the board makes its own
    std::shared_ptr<const Configuration> configuration;  // none: the built-in record
    std::shared_ptr<const ScoreTables> scoreTables;      // none: every kind scores 0
    std::function<std::int32_t()> drawSeed;              // none: the host's entropy
    EditorLogger logger;

    const Configuration& ConfigurationInForce() const;
    // The entity scores once loaded, else null.
    const EntityScoreManager* EntityScores() const;
    // The tables once their entity scores are loaded, else null.
    const ScoreTables* LoadedScoreTables() const;
    // A seed for a board made with -1.
    std::int32_t DrawSeed() const;
};

}  // namespace kestrova

/*
 * Answers what a board asks of its services, standing in for the ones left empty with a built-in
 * configuration, a null table pointer or a freshly drawn seed.
 */
#include "kestrova/model/board_services.h"

#include "foundation/utility/random.h"
#include "kestrova/model/config/configuration.h"
#include "kestrova/model/score/score_tables.h"

namespace kestrova {

const Configuration& BoardServices::ConfigurationInForce() const {
    // Built on first use and then shared by all callers, so the returned reference outlives the
    // board.
    static const Configuration kBuiltIn = Configuration::CreateDefault();
    return configuration ? *configuration : kBuiltIn;
}

const ScoreTables* BoardServices::LoadedScoreTables() const {
    return scoreTables && scoreTables->entityScores.IsLoaded() ? scoreTables.get() : nullptr;
}

const EntityScoreManager* BoardServices::EntityScores() const {
    const ScoreTables* tables = LoadedScoreTables();
    return tables ? &tables->entityScores : nullptr;
}

std::int32_t BoardServices::DrawSeed() const {
    if (drawSeed) return drawSeed();
    foundation::Random unpredictable;
    return unpredictable.Next(0, 2147483647);
}

}  // namespace kestrova

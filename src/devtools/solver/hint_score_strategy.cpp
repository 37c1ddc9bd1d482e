/*
 * Scores a candidate move as its own priority plus a fixed amount for each hit on an entity that
 * an open mission wants. GetScore sorts the move by its interaction type: a match goes through
 * SplashScore, a single tap through SpecialScore, and both gather tiles for HitScore to count. The
 * move is not played; the score is read from the tiles as they stand.
 */
#include "devtools/solver/hint_score_strategy.h"

#include <algorithm>

#include "custom/rules/entities/pieces.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/match_interaction.h"

namespace devtools {

namespace {

using kestrova::Tile;

// The two overloads let HitScore walk lists of references and lists of plain pointers with the
// same code.
const Tile* TileOf(const host::Ref<Tile>& tile) {
    return tile.Get();
}
const Tile* TileOf(const Tile* tile) {
    return tile;
}

bool CountsForOpenMission(kestrova::IPlayGameController& controller, const Tile& tile,
                          const kestrova::Entity& entity) {
    for (const auto& mission : controller.Missions()) {
        // A mission with no entity, or with nothing left to collect, is passed over, so hits stop
        // paying once its goal is met.
        if (!mission || !mission->missionEntity || mission->GetRemainCount(controller) <= 0) continue;
        if (entity.IsValidMission(&tile, *mission->missionEntity)) return true;
    }
    return false;
}

// Each entity of each unlocked, visible tile that counts for an open mission scores once; with
// the splash test only what a match's splash can hit.
template <class Tiles>
int HitScore(kestrova::IPlayGameController& controller, const Tiles& tiles, bool splash, int scorePerHit) {
    int score = 0;
    std::vector<const kestrova::Entity*> counted;  // a tile listed twice scores its entities once
    for (const auto& link : tiles) {
        const Tile* tile = TileOf(link);
        if (!tile || tile->IsLocked() || !tile->IsVisible()) continue;
        for (const auto& entity : tile->Entities()) {
            // The splash test is made per entity, so one tile can hold some that score and some
            // that do not.
            if (splash &&
                (entity->PreventSplashHit() || !entity->CanSplashHitByHitType(kestrova::HitType::MATCH)))
                continue;
            if (std::find(counted.begin(), counted.end(), entity.Get()) != counted.end()) continue;
            if (!CountsForOpenMission(controller, *tile, *entity)) continue;
            counted.push_back(entity.Get());
            score += scorePerHit;
        }
    }
    return score;
}

// The matched tiles are scored without the splash test, their neighbours with it. A neighbour
// shared by several matched tiles is listed once, and null links are dropped.
int SplashScore(kestrova::IPlayGameController& controller, kestrova::IInteraction& match, int scorePerHit) {
    std::vector<Tile*> group;
    for (const auto& tile : match.InputTiles())
        group.push_back(tile.Get());
    for (const auto& tile : match.TargetTiles())
        group.push_back(tile.Get());
    std::vector<Tile*> around;
    for (Tile* tile : group) {
        if (!tile) continue;
        for (Tile* next : tile->AdjacentTiles())
            if (next && std::find(around.begin(), around.end(), next) == around.end()) around.push_back(next);
    }
    return HitScore(controller, group, false, scorePerHit) + HitScore(controller, around, true, scorePerHit);
}

// The piece on the tapped tile supplies the area: a line or a bomb lists the tiles it would clear,
// and those are scored without the splash test. A tile with no piece, or with another kind of
// piece, adds 0.
int SpecialScore(kestrova::IPlayGameController& controller, const kestrova::SingleTouchInteraction& tap,
                 int scorePerHit) {
    Tile* tile = tap.tile.Get();
    kestrova::Entity* piece = tile ? tile->Entities().Piece() : nullptr;
    if (!piece) return 0;
    if (const auto* line = dynamic_cast<const custom::CustomLinePiece*>(piece))
        return HitScore(controller, line->GetAffectedTiles(controller, *tile), false, scorePerHit);
    if (const auto* bomb = dynamic_cast<const custom::CustomBombPiece*>(piece))
        return HitScore(controller, bomb->GetAffectedTiles(controller, *tile), false, scorePerHit);
    return 0;
}

}  // namespace

kestrova::ScoredMove CustomGetScoreByHintStrategy::GetScore(kestrova::IInteraction& interaction,
                                                            kestrova::IPlayGameController& controller,
                                                            kestrova::IWeightStrategy&) {
    // With 20 moves left a hit is worth 100, with 21 it is worth 20. A match of priority 5 with
    // three hits thus scores 305 or 65.
    const int scorePerHit = controller.AllowedMove() <= kFewMoves ? kScoreFewMovesLeft : kScoreManyMovesLeft;
    int score = interaction.Priority();
    if (dynamic_cast<kestrova::MatchInteraction*>(&interaction)) {
        score += SplashScore(controller, interaction, scorePerHit);
    } else if (const auto* tap = dynamic_cast<kestrova::SingleTouchInteraction*>(&interaction)) {
        score += SpecialScore(controller, *tap, scorePerHit);
    }
    return {score, host::RefOf(&controller), false};
}

}  // namespace devtools

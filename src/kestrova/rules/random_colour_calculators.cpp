/*
 * Gives the coloured entities still RANDOM a drawn colour and redraws the whole set until the
 * board has a move, for at most kRandomRetryCount rounds. The two match-3 calculators also redraw
 * each single piece while its tile stands in a match; the same-match one leaves that test out. One
 * of the match-3 pair works on a clone and copies the colours over at the end, while the others
 * colour the given board directly. When the rounds run out, the last colours drawn stay.
 */
#include "kestrova/rules/random_colour_calculators.h"

#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/rules/interaction_helper.h"

namespace kestrova {

namespace {

// Bounds the rounds and, separately, the draws for one piece within a round: in match-3 a piece
// gets at most 100 x 100 draws.
constexpr int kRandomRetryCount = 100;

struct RandomPiece {
    host::Ref<Tile> tile;
    IColor* colored;
    host::Ref<Entity> entity;
};

// The coloured entities still RANDOM, tiles in board order and entities in tile order.
std::vector<RandomPiece> RandomPieces(IGameController& controller) {
    std::vector<RandomPiece> found;
    for (const auto& tile : controller.Tiles()) {
        if (!tile) continue;
        for (const auto& entity : tile->Entities())
            if (auto* colored = dynamic_cast<IColor*>(entity.Get());
                colored && colored->GetColor() == ColorIndex::RANDOM)
                found.push_back({tile, colored, entity});
    }
    return found;
}

bool HasMove(IPlayGameController& controller) {
    return InteractionHelper::IsInteractable(controller, std::nullopt);
}

}  // namespace

void Match3RandomColorCalculator::Calculate(IPlayGameController& controller) {
    host::Ref<IPlayGameController> clone = controller.Clone();
    for (int attempt = 0; attempt < kRandomRetryCount; ++attempt) {
        // Listed afresh each round: the reset below copies tiles from controller, whose pieces are
        // still RANDOM.
        for (const auto& piece : RandomPieces(*clone)) {
            for (int draw = 0; draw < kRandomRetryCount; ++draw) {
                piece.colored->SetColor(ColorCalculator::CalculateRandomColor(*clone, nullptr));
                if (!InteractionHelper::HasMatch(*clone, *piece.tile)) break;
            }
        }
        // The last round is copied even without a move.
        if (HasMove(*clone) || attempt == kRandomRetryCount - 1) {
            controller.CopyColorFrom(*clone);
            break;
        }
        clone->CloneTilesFrom(controller);
    }
    clone->DestroySelf();
}

void Match3NoCloneRandomColorCalculator::RepeatUntil(const std::function<bool()>& repeater,
                                                     int randomRetryCount,
                                                     const std::string& warningMessage) {
    if (!repeater) return;
    // With a count of 3 the calls run at attempts 0, 1 and 2; a count of 0 still gives one.
    for (int attempt = 0;; ++attempt) {
        if (repeater()) return;
        if (attempt + 1 >= randomRetryCount) break;
    }
    host::LogWarning("kestrova", "{}", warningMessage);
}

void Match3NoCloneRandomColorCalculator::Calculate(IPlayGameController& controller) {
    // Listed once, as a search after the first round would miss the pieces it had coloured.
    const auto pieces = RandomPieces(controller);
    RepeatUntil(
        [&] {
            for (const auto& piece : pieces)
                RepeatUntil(
                    [&] {
                        piece.colored->SetColor(ColorCalculator::CalculateRandomColor(controller, nullptr));
                        return !InteractionHelper::HasMatch(controller, *piece.tile);
                    },
                    kRandomRetryCount, "CalculateRandomColor: Cannot Found No Match");
            return HasMove(controller);
        },
        kRandomRetryCount, "Cannot Found Matchable Color Combination");
}

void SameMatchRandomColorCalculator::Calculate(IPlayGameController& controller) {
    const auto pieces = RandomPieces(controller);
    for (int attempt = 0; attempt < kRandomRetryCount; ++attempt) {
        for (const auto& piece : pieces)
            piece.colored->SetColor(ColorCalculator::CalculateRandomColor(controller, nullptr));
        if (HasMove(controller)) return;
    }
}

}  // namespace kestrova

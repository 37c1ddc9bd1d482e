/*
 * Scores how much mission work is left on a board and turns it into a measure of how close a win
 * or loss was. The constructor builds an ordered list of strategies and at once records the
 * mission score of the board as it stands, so missions and tiles must be in place by then. A later
 * loss is measured by scoring the same controller again and comparing with that record; a win
 * looks only at moves.
 */
#include "kestrova/model/score/narrowness.h"

#include <algorithm>
#include <stdexcept>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace kestrova {

// Claims only missions whose entity is a treasure piece; for others it returns false with a score
// of 0, and the next strategy is asked.
bool TreasurePieceNarrownessCalculationStrategy::TryCalculateMissionScore(Mission& mission,
                                                                          IPlayGameController& controller,
                                                                          std::int32_t& score) {
    score = 0;
    if (!mission.missionEntity || mission.missionEntity->Index() != EntityIndex::TREASURE_PIECE) return false;
    std::int32_t onBoard = 0;
    for (const auto& tile : controller.Tiles()) {
        if (!tile || !tile->GetEntity(EntityIndex::TREASURE_PIECE)) continue;
        // A piece at Y 0 still adds 1, so no piece on the board counts as finished.
        score += tile->Y() + 1;
        ++onBoard;
    }
    const std::int32_t remain = mission.GetRemainCount(controller);
    // Pieces still owed but not on the board cost a full board height each. With pieces at Y 2 and
    // 4, 3 remaining and height 9, the score is 3 + 5 + 9 = 17.
    if (remain > onBoard) score += (remain - onBoard) * controller.Height();
    return true;
}

// Accepts every mission, so it has to stand last in the list: a strategy after it would not be
// reached.
bool DefaultNarrownessCalculationStrategy::TryCalculateMissionScore(Mission& mission,
                                                                    IPlayGameController& controller,
                                                                    std::int32_t& score) {
    score = mission.GetRemainCount(controller);
    Entity* target = mission.missionEntity.Get();
    if (!target || !dynamic_cast<const IDurability*>(target)) return true;
    if (mission.Index() == MissionIndex::ELIMINATE_DURABILITY_ENTITY ||
        mission.Index() == MissionIndex::HIT_ENTITY)
        return true;

    std::int32_t sum = 0;
    std::int32_t count = 0;
    for (const auto& tile : controller.Tiles()) {
        if (!tile) continue;
        Entity* entity = tile->GetEntity(target->Index());
        if (!entity) continue;
        // A multi-tile entity stands on every tile it covers; it counts on its anchor only.
        if (const auto* rect = dynamic_cast<const IRect*>(entity); rect && !tile->IsRootInRect(*rect))
            continue;
        if (const auto* durable = dynamic_cast<const IDurability*>(entity)) sum += durable->Durability();
        ++count;
    }
    const std::int32_t remain = mission.GetRemainCount(controller);
    if (remain > count) {
        // Pieces not yet on the board take the durability of the first matching creator entity.
        // With 5 remaining, two on the board at 3 and 1, and a creator entity of 2, the score is 4
        // + 2 * 3 = 10. Without a match they add nothing.
        for (const auto& detail : controller.Initializer().CreatorEntities()) {
            if (!detail.entity || detail.entity->CompareTo(target) != 0) continue;
            const auto* durable = dynamic_cast<const IDurability*>(detail.entity.Get());
            if (!durable)
                throw std::logic_error("a creator entity of a durability mission has no durability");
            sum += durable->Durability() * (remain - count);
            break;
        }
    }
    score = sum;
    return true;
}

NarrownessCalculator::NarrownessCalculator(IPlayGameController& controller,
                                           const std::vector<INarrownessCalculationStrategy*>* strategies)
    : controller_(&controller) {
    // The caller's strategies go first and so override the built-in ones; nulls and repeats are
    // dropped. Only pointers are kept, so they must outlive the calculator.
    if (strategies)
        for (auto* strategy : *strategies)
            if (strategy && std::find(strategies_.begin(), strategies_.end(), strategy) == strategies_.end())
                strategies_.push_back(strategy);
    strategies_.push_back(&treasure_);
    strategies_.push_back(&default_);
    // Needs the finished strategy list, since MissionScore walks it.
    initialMissionScore_ = MissionScore();
}

std::int32_t NarrownessCalculator::MissionScore() {
    std::int32_t total = 0;
    for (const auto& mission : controller_->Missions()) {
        if (!mission) continue;
        for (auto* strategy : strategies_) {
            std::int32_t score = 0;
            if (strategy->TryCalculateMissionScore(*mission, *controller_, score)) {
                total += score;
                // The first strategy to accept a mission settles it, so no mission is counted
                // twice.
                break;
            }
        }
    }
    return total;
}

float NarrownessCalculator::CalculateNarrowness(bool isWin, std::int32_t remainMove) {
    float divisor = 0;
    float dividend = 0;
    if (isWin) {
        dividend = static_cast<float>(remainMove);
        divisor = static_cast<float>(controller_->InitialAllowedMove());
    } else {
        dividend = static_cast<float>(MissionScore());
        divisor = static_cast<float>(initialMissionScore_);
    }
    // Covers a level with no initial moves or no initial mission score, where the division has no
    // meaning.
    if (divisor == 0) return 0;
    // Winning with 5 of 20 moves left gives 0.75; losing with 3 of 30 points left gives 0.9.
    // Closer to 1 is narrower.
    return 1 - dividend / divisor;
}

}  // namespace kestrova

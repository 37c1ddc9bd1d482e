/*
 * Picks the colour of each newly created piece by a weighted draw over the setting's
 * probabilities, where a colour's number is its index in that list. ColorCalculator holds the
 * plain draw, which the strategies also fall back on. The cascading strategy shifts the weights by
 * whether a colour would meet its like where the piece lands, and draws from kept running totals
 * when nothing shifts them; the same-colour strategy builds on it and favours the colour a tile
 * produced last. The shuffle-minimizing strategy instead tries colours on a cloned board when no
 * move is left.
 */
#include "kestrova/rules/colour_strategies.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "host/core/log.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/steps/step_utility.h"

namespace kestrova {

namespace {

// Bounds the walk in GetDropDirectionTiles, which does not look for repeated tiles: where gravity
// leads in a circle, this ends it.
constexpr std::size_t kDropPathLimit = 101;

// Null when the board has no such setting; the strategies then answer ColorIndex::NONE.
const NormalPieceGlobalSetting* NormalSetting(IPlayGameController& controller) {
    return controller.NormalPieceSetting();
}

// Lists each colour of the setting with a weight, changed by `modify` (weight, colour) -> weight;
// a colour whose weight comes to nothing is left out.
template <class Modify>
void WeighColours(const NormalPieceGlobalSetting& setting, Modify&& modify,
                  ProbabilityCounter<ColorIndex>& result) {
    // Entries left from an earlier use are dropped here, so a caller may hand in a used buffer.
    result.Clear();
    result.probabilityInfos.reserve(setting.probabilities.size());
    for (std::size_t i = 0; i < setting.probabilities.size(); ++i) {
        int probability = setting.probabilities[i];
        // A colour of weight 0 is skipped before `modify` sees it, so no modifier can bring it
        // back.
        if (probability == 0) continue;
        const ColorIndex color(static_cast<int>(i));
        probability = modify(probability, color);
        if (probability > 0) result.Add(probability, color);
    }
}

// False for a missing tile, an empty one and a piece that has no colour, so callers may pass the
// result of a neighbour lookup unchecked.
bool PieceHasColor(const Tile* tile, ColorIndex color) {
    const Entity* piece = tile ? tile->Piece() : nullptr;
    const IColor* colored = piece ? piece->AsColor() : nullptr;
    return colored && colored->GetColor() == color;
}

// A strategy that weighed every colour to nothing draws from the setting's own weights.
[[gnu::noinline]] ColorIndex AllColoursExcluded(IPlayGameController& controller,
                                                const NormalPieceGlobalSetting& setting) {
    host::LogWarning("kestrova", "All Color is Excluded");
    return ColorCalculator::CalculateRandomColor(controller, setting, nullptr);
}

}  // namespace

namespace ColorCalculator {

void CalculateProbabilityCounter(IPlayGameController& controller, const NormalPieceGlobalSetting& setting,
                                 const ProbabilityModifier& probabilityModifier,
                                 ProbabilityCounter<ColorIndex>* result) {
    if (!result) return;
    WeighColours(
        setting,
        [&](int probability, ColorIndex color) {
            // An empty modifier leaves the setting's weights as they are.
            return probabilityModifier ? probabilityModifier(probability, color) : probability;
        },
        *result);
}

ProbabilityCounter<ColorIndex> CalculateProbabilityCounter(IPlayGameController& controller,
                                                           const NormalPieceGlobalSetting& setting,
                                                           const ProbabilityModifier& probabilityModifier) {
    ProbabilityCounter<ColorIndex> counter(controller);
    CalculateProbabilityCounter(controller, setting, probabilityModifier, &counter);
    return counter;
}

// With weights 3, 0, 5 and colours 0 and 2 excluded nothing is left, so the draw is repeated
// without exclusions. That second call passes null and so cannot repeat again: it answers NONE if
// the setting itself has no positive weight.
ColorIndex CalculateRandomColor(IPlayGameController& controller, const NormalPieceGlobalSetting& setting,
                                const std::vector<ColorIndex>* excludeColors) {
    ProbabilityModifier exclude;
    if (excludeColors)
        exclude = [excludeColors](int probability, ColorIndex color) {
            return std::find(excludeColors->begin(), excludeColors->end(), color) != excludeColors->end()
                       ? 0
                       : probability;
        };
    auto counter = CalculateProbabilityCounter(controller, setting, exclude);
    if (counter.IsValid()) return counter.Get();
    if (excludeColors) return CalculateRandomColor(controller, setting, nullptr);
    return ColorIndex::NONE;
}

ColorIndex CalculateRandomColor(IPlayGameController& controller,
                                const std::vector<ColorIndex>* excludeColors) {
    const auto* setting = NormalSetting(controller);
    return setting ? CalculateRandomColor(controller, *setting, excludeColors) : ColorIndex::NONE;
}

}  // namespace ColorCalculator

ColorIndex SimpleCreatorColorStrategy::CalculateRandomColor(IPlayGameController& controller, Tile&, Tile*) {
    return ColorCalculator::CalculateRandomColor(controller, nullptr);
}

bool CascadingCreatorColorStrategy::IsSameColor(ColorIndex colorIndex, const Tile* tile) {
    return PieceHasColor(tile, colorIndex);
}

// Fills and returns the strategy's own `result`, so the reference shows the new path after the
// next call. The path starts with dropToTile itself and is empty when that is null.
const TileLinks& CascadingCreatorColorStrategy::GetDropDirectionTiles(Tile* dropToTile) {
    result.clear();
    for (Tile* tile = dropToTile; tile && result.size() < kDropPathLimit;) {
        // A piece that neither moves nor lets others through closes the path before its tile;
        // movable pieces stay on it, since they fall ahead of the new one.
        if (tile->Piece() && !tile->CanPassThrough() && !tile->CanMove()) break;
        result.push_back(tile);
        const TileLinks& next = tile->GravityDirectionTiles();
        tile = next.empty() ? nullptr : next.front();
    }
    return result;
}

ColorIndex CascadingCreatorColorStrategy::CalculateRandomColor(IPlayGameController& callController,
                                                               Tile& parentTile, Tile* dropToTile) {
    // The neighbour counts look tiles up through this pointer, so it is set before any weighing.
    controller = &callController;
    // After HoldDraws has succeeded, a draw costs one random number and does not reread the
    // setting. The weights, the rate and the modifiers must stay as they were then, which the
    // assert checks in debug builds.
    if (held_.count != 0) {
        assert(NormalSetting(callController) && NormalSetting(callController)->probabilities == kept_.from &&
               !Steers(callController) && !ModifiesWeights() && "held draws over a changed setting");
        return held_.ColourOf(callController.Random().Next(0, held_.Total()));
    }
    const auto* setting = NormalSetting(callController);
    if (!setting) return ColorIndex::NONE;
    // The rate steers the weights only while it is a percentage (none is set without an engine
    // configuration, and a locked cascade sets 0); only then does the new piece's path count. The
    // steering stands out of line, so that a spawn without it runs through a few lines of code.
    const int rate = callController.GetCascadingRate();
    const bool steers = rate >= 0 && rate <= 100;
    ColorIndex kept = ColorIndex::NONE;
    // Kept totals hold the setting's bare weights, so they serve only when neither the rate nor a
    // modifier would change them.
    if (!steers && !ModifiesWeights() && DrawKept(callController, *setting, kept)) return kept;
    // ArrivalTile also fills `result`, which the weighing below passes on as the path, so it has
    // to run first. Without an empty tile on the path it gives null and the rate has no effect.
    Tile* arrived = steers ? ArrivalTile(dropToTile) : nullptr;
    // The weights are listed in the strategy's kept buffer, so a new piece allocates nothing here.
    ProbabilityCounter<ColorIndex> counter(callController);
    // Lends the kept buffer to the counter. It goes back after the draw, because Get still needs
    // the entries; validity is read before that for the same reason.
    counter.probabilityInfos.swap(weights);
    WeighColours(
        *setting,
        [&](int probability, ColorIndex color) {
            if (arrived)
                probability = CalculateProbabilityInternal(probability, color, rate, arrived, result);
            return ModifyCalculatedProbability(probability, color, parentTile);
        },
        counter);
    const bool weighed = counter.IsValid();
    const ColorIndex drawn = weighed ? counter.Get() : ColorIndex::NONE;
    counter.probabilityInfos.swap(weights);
    return weighed ? drawn : AllColoursExcluded(callController, *setting);
}

bool CascadingCreatorColorStrategy::DrawKept(IPlayGameController& board,
                                             const NormalPieceGlobalSetting& setting, ColorIndex& drawn) {
    KeepWeights(setting);
    // No colour of the setting has a positive weight.
    if (kept_.totals.empty()) return false;  // the long way warns and answers as it always did
    drawn = DrawFromKept(board);
    return true;
}

// Turns the weights into running totals, and only again once the setting's list differs from the
// copy in `from`. Weights 3, 0, 5 give totals 3, 8 for colours 0, 2: a draw of 0 to 2 means colour
// 0, and 3 to 7 means colour 2.
void CascadingCreatorColorStrategy::KeepWeights(const NormalPieceGlobalSetting& setting) {
    KeptWeights& kept = kept_;
    if (kept.from == setting.probabilities) return;
    // Worked out as WeighColours lists them: a colour of no weight is left out.
    kept.from = setting.probabilities;
    kept.totals.clear();
    kept.colours.clear();
    int total = 0;
    for (std::size_t i = 0; i < kept.from.size(); ++i) {
        if (kept.from[i] <= 0) continue;
        total += kept.from[i];
        kept.totals.push_back(total);
        kept.colours.emplace_back(static_cast<int>(i));
    }
}

ColorIndex CascadingCreatorColorStrategy::DrawFromKept(IPlayGameController& board) const {
    // The draw the counter makes: one number below the total, the first colour whose total passes it.
    const HeldWeights totals = KeptTotals();
    return totals.ColourOf(board.Random().Next(0, totals.Total()));
}

// Prepares totals for a series of draws. A false answer means that draws must be weighed one by
// one, or that no colour has a positive weight; when the setting is missing or the weights are
// shifted, held_ is left untouched.
bool CascadingCreatorColorStrategy::HoldDraws(IPlayGameController& board) {
    const auto* setting = NormalSetting(board);
    if (!setting || Steers(board) || ModifiesWeights()) return false;
    KeepWeights(*setting);
    held_ = KeptTotals();
    return held_.count != 0;
}

Tile* CascadingCreatorColorStrategy::ArrivalTile(Tile* dropToTile) {
    // The strategy's own list: nothing below walks another path.
    const TileLinks& path = GetDropDirectionTiles(dropToTile);
    // Pieces on the path fall to its far end and the empty tiles gather at its start, so the count
    // of empty ones gives the resting place. With five tiles and a piece on the second, four are
    // empty: that piece ends on path[4] and the new one on path[3].
    const auto empty =
        std::count_if(path.begin(), path.end(), [](const Tile* tile) { return !tile->Piece(); });
    // Where the new piece comes to rest once everything in its way has fallen.
    return empty > 0 ? path[static_cast<std::size_t>(empty - 1)] : nullptr;
}

// Splits the colours into those that would meet enough of their like and the rest, and scales them
// by rate and 100 - rate. At rate 30 a weight of 20 becomes 600 for a meeting colour and 1400 for
// another. Rate 50 keeps the proportions, 0 drops the meeting colours and 100 drops the others.
int CascadingCreatorColorStrategy::CalculateProbabilityInternal(int probability, ColorIndex colorIndex,
                                                                int rate, Tile* arrivedTile,
                                                                const TileLinks& path) {
    if (rate < 0 || rate > 100 || !arrivedTile) return probability;
    const int same = GetAdjacentSameColorCount(arrivedTile, colorIndex, path);
    const int square = GetAdjacentSameColorSquareCount(arrivedTile, colorIndex, path);
    return same > 1 || square > 2 ? probability * rate : probability * (100 - rate);
}

// Adds up the unbroken runs of the colour leading away from the tile in all of DIRECTIONS, so one
// piece on the left and one on the right make 2. The tile itself is not counted.
int CascadingCreatorColorStrategy::GetAdjacentSameColorCount(Tile* tile, ColorIndex colorIndex,
                                                             const TileLinks& path) {
    auto inPath = [&](const Tile* t) { return std::find(path.begin(), path.end(), t) != path.end(); };
    int count = 0;
    for (Direction direction : DIRECTIONS) {
        // Tiles of the path end a run, because their pieces will have fallen by the time the new
        // one lands; the loop below counts those.
        for (Tile* next = controller->GetTile(tile, direction);
             next && !inPath(next) && IsSameColor(colorIndex, next);
             next = controller->GetTile(next, direction))
            ++count;
    }
    // The first piece on the path comes to rest right after the new one, so the run is read from
    // there, skipping empty tiles. Pieces red, red, blue add 2 for red and 0 for blue.
    for (Tile* step : path) {
        if (!step->Piece()) continue;
        if (!IsSameColor(colorIndex, step)) break;
        ++count;
    }
    return count;
}

// Gives the longest stretch of matching neighbours that follow one another in SQUARE_DIRECTIONS,
// so the order of that list matters: match, match, none, match gives 2, not 3.
int CascadingCreatorColorStrategy::GetAdjacentSameColorSquareCount(Tile* tile, ColorIndex colorIndex,
                                                                   const TileLinks& path) {
    int longest = 0;
    int run = 0;
    for (Direction direction : SQUARE_DIRECTIONS) {
        if (HasSameColor(tile, colorIndex, controller->GetTile(tile, direction), direction, path)) {
            longest = std::max(longest, ++run);
        } else {
            run = 0;
        }
    }
    return longest;
}

bool CascadingCreatorColorStrategy::HasSameColor(Tile* tile, ColorIndex colorIndex, Tile* adjacentTile,
                                                 Direction direction, const TileLinks& path) {
    // A neighbour on the path will have changed its piece by the landing. In a drop direction the
    // path's first piece will lie there, so its colour is compared instead; in another direction
    // the neighbour counts as no match. A path without pieces gives no match either.
    if (adjacentTile && std::find(path.begin(), path.end(), adjacentTile) != path.end()) {
        if (std::find(tile->DropDirections().begin(), tile->DropDirections().end(), direction) ==
            tile->DropDirections().end())
            return false;
        adjacentTile = nullptr;
        for (Tile* step : path)
            if (step->Piece()) {
                adjacentTile = step;
                break;
            }
    }
    return adjacentTile && IsSameColor(colorIndex, adjacentTile);
}

SameCreatorColorStrategy::SameCreatorColorStrategy(IPlayGameController& controller, int maxRepeatCount,
                                                   float multiplier, float decreaseRate)
    : maxRepeatCount(maxRepeatCount),
      maxMultiplier(multiplier),
      decreaseRate(decreaseRate),
      subscribed(host::RefOf(controller)) {
    // The reference in `subscribed` keeps the controller alive until the destructor has
    // unsubscribed.
    controller.SubjectManager().SubscribeSubjects(*this);
}

SameCreatorColorStrategy::~SameCreatorColorStrategy() {
    subscribed->SubjectManager().UnsubscribeSubjects(*this);
}

ColorIndex SameCreatorColorStrategy::CalculateRandomColor(IPlayGameController& controller, Tile& parentTile,
                                                          Tile* dropToTile) {
    // The draw comes first, since ModifyCalculatedProbability reads the tile's previous colour
    // during it; the record is updated afterwards.
    const ColorIndex color =
        CascadingCreatorColorStrategy::CalculateRandomColor(controller, parentTile, dropToTile);
    auto found = previousColorInfos.find(&parentTile);
    if (found != previousColorInfos.end() && found->second.previousColor == color) {
        // Forgetting the tile at the limit ends the favour. With maxRepeatCount 3, a colour drawn
        // three times running counts 1, 2, 3 and is erased, so the fourth draw has no colour to
        // favour.
        if (++found->second.repeatCount >= maxRepeatCount) previousColorInfos.erase(found);
    } else {
        previousColorInfos.insert_or_assign(&parentTile, PreviousColorInfo{color, 1});
    }
    return color;
}

// Raises the weight of the colour this tile produced last and leaves the others. The fraction is
// cut off: weight 5 at multiplier 1.5 becomes 7. While the cascade is locked, nothing is raised.
int SameCreatorColorStrategy::ModifyCalculatedProbability(int calculatedProbability, ColorIndex colorIndex,
                                                          Tile& parentTile) {
    if (Controller()->IsLockCascade()) return calculatedProbability;
    auto found = previousColorInfos.find(&parentTile);
    if (found == previousColorInfos.end() || found->second.previousColor != colorIndex)
        return calculatedProbability;
    return static_cast<int>(std::trunc(Multiplier * static_cast<float>(calculatedProbability)));
}

// The favour starts each turn at its maximum and fades with each cascade: from 3 with a decrease
// of 0.5 it goes 2.5, 2 and so on down to 1, where it changes nothing.
void SameCreatorColorStrategy::OnStartNewTurn(IPlayGameController&) {
    Multiplier = std::max(maxMultiplier, 1.0f);
}

void SameCreatorColorStrategy::OnCascade(int) {
    Multiplier = std::max(Multiplier - decreaseRate, 1.0f);
}

ColorIndex MinimizeShuffleCreatorColorStrategy::CalculateRandomColor(IPlayGameController& controller,
                                                                     Tile& parentTile, Tile*) {
    // The costly search on a clone runs only when the current camera's area offers no interaction;
    // otherwise the draw is the plain one.
    if (!InteractionHelper::IsInteractable(controller, controller.CreateCurrentCameraBoardArea())) {
        TileLinks visited;
        if (Tile* end = GetDropEndTile(&parentTile, visited)) {
            host::Ref<IPlayGameController> clone = controller.Clone();
            // The end tile belongs to the real board, so its index is passed and looked up again
            // in the clone. The trial changes the clone freely, which is then destroyed whether or
            // not a colour was found.
            const ColorIndex color = CalculateMakeActionColor(*clone, end->Index());
            clone->DestroySelf();
            if (color != ColorIndex::NONE) return color;
            // No colour makes an action, so the first normal piece next to the end tile lends its
            // colour.
            for (Tile* adjacent : TileLinks(end->AdjacentTiles().begin(), end->AdjacentTiles().end()))
                if (auto* normal = dynamic_cast<NormalPiece*>(adjacent->Piece())) return normal->GetColor();
        }
    }
    return ColorCalculator::CalculateRandomColor(controller, nullptr);
}

// Searches depth first for the farthest tile where a piece could come to rest. `visited` is shared
// by all branches, which ends circles and tries a tile reached by two ways once.
Tile* MinimizeShuffleCreatorColorStrategy::GetDropEndTile(Tile* start, TileLinks& visited) {
    if (!start || std::find(visited.begin(), visited.end(), start) != visited.end()) return nullptr;
    visited.push_back(start);
    // A visible tile that takes no piece blocks the way, while an invisible one is passed through
    // to what lies below.
    if (start->IsVisible() && !start->CanPlacePiece()) return nullptr;
    for (Tile* next : TileLinks(start->DropDirectionTiles()))
        if (Tile* end = GetDropEndTile(next, visited)) return end;
    // Reached when nothing further down takes the piece: in a column of free tiles A, B over an
    // occupied C, the search ends at B.
    return start->CanPlacePiece() ? start : nullptr;
}

// Answers the first colour that gives a match at the target, either where it lies or after one
// swap with a neighbour, or NONE. It alters the board it is given, so it must get a clone.
ColorIndex MinimizeShuffleCreatorColorStrategy::CalculateMakeActionColor(IPlayGameController& clone,
                                                                         int dropEndTileIndex) {
    Tile* target = clone.GetTile(dropEndTileIndex);
    const auto* setting = NormalSetting(clone);
    host::Ref<Entity> piece = clone.CreateEntity(EntityIndex::NORMAL_PIECE);
    auto* colored = dynamic_cast<IColor*>(piece.Get());
    if (!target || !setting || !colored) return ColorIndex::NONE;
    target->SetEntitySilently(piece, true, true);
    std::vector<ColorIndex> candidates;
    // Weights only decide which colours take part; the order of trial comes from the shuffle.
    for (std::size_t i = 0; i < setting->probabilities.size(); ++i)
        if (setting->probabilities[i] > 0) candidates.emplace_back(static_cast<int>(i));
    candidates = ShuffleBySeededKeys(std::move(candidates), clone.Random());
    for (ColorIndex color : candidates) {
        colored->SetColor(color);
        if (InteractionHelper::HasMatch(clone, *target)) return color;
        // Walks a copy of the neighbour list, so the swaps cannot disturb the loop.
        for (Tile* adjacent : TileLinks(target->AdjacentTiles().begin(), target->AdjacentTiles().end())) {
            InteractionHelper::SwapMovableEntity(*target, *adjacent);
            if (InteractionHelper::HasMatch(clone, *target) || InteractionHelper::HasMatch(clone, *adjacent))
                return color;
            // Undoes the trial swap, so that the next neighbour and colour start from the same
            // board. After a hit the swap stays, as the caller discards the clone.
            InteractionHelper::SwapMovableEntity(*target, *adjacent);
        }
    }
    return ColorIndex::NONE;
}

}  // namespace kestrova

/*
 * Decides which shape the same-colour runs around one tile form, which tiles then clear and which
 * piece is left behind. MatchInteraction keeps the first condition whose CanMatch accepts, then
 * asks that same condition for the tiles and, after the hits, for the new piece. Each answer is
 * worked out afresh from the runs, so the runs must not change between those calls. The selected
 * tile is never in the returned lists; callers handle it separately. The pattern is the one piece
 * of state set here, and CanInjectPattern reads it to look for near matches left by a shuffle.
 */
#include "kestrova/rules/match_conditions.h"

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/match_interaction.h"
#include "kestrova/rules/shuffle_history.h"

namespace kestrova {

namespace {

// The centre tile is not part of its runs, so Up 1 and Down 1 give 2, which means three tiles in a
// line.
int Vertical(const MatchInteraction& data) {
    const MatchRuns& runs = data.Runs();
    return static_cast<int>(runs.Up.size() + runs.Down.size());
}
int Horizontal(const MatchInteraction& data) {
    const MatchRuns& runs = data.Runs();
    return static_cast<int>(runs.Left.size() + runs.Right.size());
}

void Append(TileList& to, const TileList& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The diagonal lists are left out; a shape that clears a diagonal tile has to add it itself.
TileList AllRuns(const MatchInteraction& data) {
    const MatchRuns& runs = data.Runs();
    TileList tiles;
    Append(tiles, runs.Up);
    Append(tiles, runs.Down);
    Append(tiles, runs.Left);
    Append(tiles, runs.Right);
    return tiles;
}

// Up and Down when the vertical run reaches the count, else Left and Right when the horizontal does.
TileList StraightRun(const MatchInteraction& data, int count) {
    const MatchRuns& runs = data.Runs();
    TileList tiles;
    // The vertical run wins when both reach the count, and the other axis is dropped whole. With
    // count 2, Up 2, Left 1 and Right 1, just the two Up tiles are returned.
    if (Vertical(data) >= count) {
        Append(tiles, runs.Up);
        Append(tiles, runs.Down);
    } else if (Horizontal(data) >= count) {
        Append(tiles, runs.Left);
        Append(tiles, runs.Right);
    }
    return tiles;
}

// One arm on each axis must be two long by itself: Up 1 and Down 1 do not add up here as they do
// for a cross.
bool IsCorner(const MatchInteraction& data) {
    const MatchRuns& runs = data.Runs();
    return (runs.Up.size() >= 2 || runs.Down.size() >= 2) &&
           (runs.Left.size() >= 2 || runs.Right.size() >= 2);
}
// Arms on the same axis add up, so one tile on each of the four sides is enough. Every corner
// passes this test too, so a cross condition tried before the corner one would take its matches.
bool IsCross(const MatchInteraction& data) {
    return Vertical(data) >= 2 && Horizontal(data) >= 2;
}

// A special piece of the kind, coloured by the match when the condition says so.
host::Ref<Entity> MakeColoredPiece(IPlayGameController& controller, const MatchInteraction& data,
                                   EntityIndex index, bool hasColor) {
    // A null entity is handed back as null, and one without a colour capability is returned
    // uncoloured.
    host::Ref<Entity> entity = controller.CreateEntity(index);
    if (IColor* colored = entity ? entity->AsColor() : nullptr)
        colored->SetColor(MatchCondition::GetColor(data, hasColor));
    return entity;
}

}  // namespace

MatchCondition::~MatchCondition() = default;

ColorIndex MatchCondition::GetColor(const MatchInteraction& data, bool hasColor) {
    if (!hasColor) return ColorIndex::NO_COLOR;
    if (const IColor* colored = data.SelectedPiece ? data.SelectedPiece->AsColor() : nullptr)
        return colored->GetColor();
    return ColorIndex::NO_COLOR;
}

void MatchCondition::SetLineDirection(Entity& entity, LineDirection direction) {
    const auto* line = dynamic_cast<const ColorAndLineDirectionParameter*>(entity.GetParameter());
    if (!line) return;
    // The parameter is read through a const pointer, so a local copy is changed, which also keeps
    // its other fields as they were.
    ColorAndLineDirectionParameter changed = *line;
    changed.lineDirection = direction;
    entity.SetParameter(&changed);
}

// Without a pattern or an area, outIndices keeps its old content; any later failure leaves it
// empty. The test looks at position, swap state and match state, not at colour.
bool MatchCondition::CanInjectPattern(IPlayGameController& controller, std::optional<BoardArea> boardArea,
                                      int targetIndex, const std::vector<ShuffleHistory>& shuffleHistories,
                                      std::vector<int>& outIndices) const {
    if (!pattern || !boardArea) return false;
    outIndices.clear();
    const int width = controller.Width();
    const auto [targetX, targetY] = ToCoord(targetIndex, width);
    for (const auto& mask : pattern->Masks) {
        int count = 0;
        for (const auto& cell : mask.Coordinates) {
            const int x = targetX + cell.Column;
            const int y = targetY + cell.Row;
            // A skipped cell is not counted, so a single cell that is outside, locked in place or
            // not ready rules out its whole mask.
            if (!boardArea->IsInside(x, y)) continue;
            Tile* tile = controller.GetTile(x, y);
            if (!tile || tile->GetSwapState() != Tile::SwapState::Possible) continue;
            Entity* piece = tile->Piece();
            if (!piece || piece->GetMatchState() != MatchState::READY || !tile->CanMatch()) continue;
            // The index is only meaningful after the area test. With width 9, the cell (-1, 1)
            // would give 8, which is the index of (8, 0).
            const int index = ToIndex(x, y, width);
            // A flag rather than a direct count, because one tile can appear in several histories
            // and must count once.
            bool touched = false;
            for (const auto& history : shuffleHistories) {
                if ((history.from && history.from->Index() == index) ||
                    (history.to && history.to->Index() == index)) {
                    touched = true;
                    break;
                }
            }
            if (touched) ++count;
        }
        // The first mask that is touched in full wins. With width 9 and target 40, at (4, 4), the
        // first three-straight mask yields 38, 39 and 49. The test for more than zero keeps a mask
        // without cells from passing.
        if (count > 0 && count == static_cast<int>(mask.Coordinates.size())) {
            for (const auto& cell : mask.Coordinates)
                outIndices.push_back(ToIndex(targetX + cell.Column, targetY + cell.Row, width));
            return true;
        }
    }
    return false;
}

// Longer runs pass as well, so this condition would hide the four and five ones if it were tried
// before them.
bool ThreeStraightMatchCondition::CanMatch(MatchInteraction& data) {
    return Vertical(data) >= CAN_MATCH_COUNT || Horizontal(data) >= CAN_MATCH_COUNT;
}
TileList ThreeStraightMatchCondition::GetMatchedTiles(const MatchInteraction& data) const {
    return StraightRun(data, CAN_MATCH_COUNT);
}
// The constructor calls this, so an override in a derived class would not be reached from there.
void ThreeStraightMatchCondition::CreateMatchPatterns() {
    using C = ConditionPattern::Coordinate;
    // A pair of same-coloured cells and the cell from which one swap brings the third piece in.
    const C masks[14][3] = {
        {{-2, 0}, {-1, 0}, {0, 1}}, {{-2, 0}, {-1, 0}, {1, 0}}, {{-2, 0}, {-1, 0}, {0, -1}},
        {{1, 0}, {2, 0}, {0, 1}},   {{1, 0}, {2, 0}, {-1, 0}},  {{1, 0}, {2, 0}, {0, -1}},
        {{1, 0}, {-1, 0}, {0, 1}},  {{1, 0}, {-1, 0}, {0, -1}}, {{0, 2}, {0, 1}, {-1, 0}},
        {{0, 2}, {0, 1}, {0, -1}},  {{0, 2}, {0, 1}, {1, 0}},   {{0, -1}, {0, -2}, {-1, 0}},
        {{0, -1}, {0, -2}, {0, 1}}, {{0, -1}, {0, -2}, {1, 0}},
    };
    ConditionPattern built;
    for (const auto& mask : masks)
        built.Masks.push_back({{mask[0], mask[1], mask[2]}});
    pattern = std::move(built);
}

// Three neighbours plus the centre make four. A run of five also passes, so the five condition has
// to be tried earlier to get it.
bool FourStraightMatchCondition::CanMatch(MatchInteraction& data) {
    return Vertical(data) >= 3 || Horizontal(data) >= 3;
}
TileList FourStraightMatchCondition::GetMatchedTiles(const MatchInteraction& data) const {
    return StraightRun(data, 3);
}
host::Ref<Entity> FourStraightMatchCondition::MakeEntity(IPlayGameController& controller,
                                                         const MatchInteraction& data) {
    // The vertical run is tested first here, as in StraightRun, so the direction belongs to the
    // run that is cleared.
    host::Ref<Entity> entity = MakeColoredPiece(controller, data, EntityIndex::LINE_PIECE, HasColor());
    if (!entity) return entity;
    // A vertical run makes a piece that clears its row, and the other way round.
    if (Vertical(data) >= 3)
        SetLineDirection(*entity, LineDirection::HORIZONTAL);
    else if (Horizontal(data) >= 3)
        SetLineDirection(*entity, LineDirection::VERTICAL);
    return entity;
}

bool FiveStraightMatchCondition::CanMatch(MatchInteraction& data) {
    return Vertical(data) >= 4 || Horizontal(data) >= 4;
}
// Both axes are cleared, not just the long one: Left 2, Right 2 and Up 1 return five tiles.
TileList FiveStraightMatchCondition::GetMatchedTiles(const MatchInteraction& data) const {
    return AllRuns(data);
}
host::Ref<Entity> FiveStraightMatchCondition::MakeEntity(IPlayGameController& controller,
                                                         const MatchInteraction&) {
    return controller.CreateEntity(EntityIndex::RAINBOW_PIECE);
}

// Two neighbours at a right angle and the diagonal tile between them must all be present; with the
// centre they make the 2 by 2 block.
bool SquareMatchCondition::CanMatch(MatchInteraction& data) {
    const MatchRuns& d = data.Runs();
    return (!d.Up.empty() &&
            ((!d.Right.empty() && !d.UpRight.empty()) || (!d.Left.empty() && !d.UpLeft.empty()))) ||
           (!d.Down.empty() &&
            ((!d.Right.empty() && !d.DownRight.empty()) || (!d.Left.empty() && !d.DownLeft.empty())));
}
TileList SquareMatchCondition::GetMatchedTiles(const MatchInteraction& data) const {
    const MatchRuns& d = data.Runs();
    TileList tiles = AllRuns(data);
    // One diagonal is added even when several squares fit, in the order UpRight, UpLeft,
    // DownRight, DownLeft. Straight neighbours outside the chosen square are still in the list
    // through AllRuns.
    if (!d.Up.empty() && !d.Right.empty() && !d.UpRight.empty())
        tiles.push_back(d.UpRight.front());
    else if (!d.Up.empty() && !d.Left.empty() && !d.UpLeft.empty())
        tiles.push_back(d.UpLeft.front());
    else if (!d.Down.empty() && !d.Right.empty() && !d.DownRight.empty())
        tiles.push_back(d.DownRight.front());
    else if (!d.Down.empty() && !d.Left.empty() && !d.DownLeft.empty())
        tiles.push_back(d.DownLeft.front());
    return tiles;
}
host::Ref<Entity> SquareMatchCondition::MakeEntity(IPlayGameController& controller,
                                                   const MatchInteraction& data) {
    return MakeColoredPiece(controller, data, EntityIndex::FLY_AWAY_PIECE, HasColor());
}

bool CornerMatchCondition::CanMatch(MatchInteraction& data) {
    return IsCorner(data);
}
TileList CornerMatchCondition::GetMatchedTiles(const MatchInteraction& data) const {
    return AllRuns(data);
}
host::Ref<Entity> CornerMatchCondition::MakeEntity(IPlayGameController& controller,
                                                   const MatchInteraction& data) {
    return MakeColoredPiece(controller, data, EntityIndex::BOMB_PIECE, HasColor());
}

bool CrossMatchCondition::CanMatch(MatchInteraction& data) {
    return IsCross(data);
}
TileList CrossMatchCondition::GetMatchedTiles(const MatchInteraction& data) const {
    return AllRuns(data);
}
host::Ref<Entity> CrossMatchCondition::MakeEntity(IPlayGameController& controller,
                                                  const MatchInteraction& data) {
    return MakeColoredPiece(controller, data, EntityIndex::CROSS_PIECE, HasColor());
}

// Either shape leaves the same bomb, so placed ahead of the corner and cross conditions this one
// would take their matches.
bool ThreeDoubleMatchCondition::CanMatch(MatchInteraction& data) {
    return IsCorner(data) || IsCross(data);
}
TileList ThreeDoubleMatchCondition::GetMatchedTiles(const MatchInteraction& data) const {
    return AllRuns(data);
}
host::Ref<Entity> ThreeDoubleMatchCondition::MakeEntity(IPlayGameController& controller,
                                                        const MatchInteraction& data) {
    return MakeColoredPiece(controller, data, EntityIndex::BOMB_PIECE, HasColor());
}

// Runs play no part here, only the selected piece. It must have the colour capability and report
// NO_COLOR; a piece without that capability is refused, and so is any search that is not by input.
bool NoColorMatchCondition::CanMatch(MatchInteraction& data) {
    if (!data.byInput) return false;
    const IColor* colored = data.SelectedPiece ? data.SelectedPiece->AsColor() : nullptr;
    return colored && colored->GetColor() == ColorIndex::NO_COLOR;
}

}  // namespace kestrova

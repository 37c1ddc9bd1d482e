/*
 * Finds the matches on the board, either as it stands or after one swap of neighbouring tiles. The
 * tiles are first reduced to one bit layer per colour, so that a swap can be tried on a copied
 * layer without touching the board. Each try counts equal cells around the piece's place and
 * leaves a plain record of indices and counts. Records then become match interactions with real
 * tiles, and only those that meet a match condition, and for swaps also the swap rules, are
 * returned.
 */
#include "kestrova/rules/job_match_search.h"

#include <algorithm>
#include <map>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/match_conditions.h"
#include "kestrova/rules/match_interaction.h"

namespace kestrova {

namespace {

// Upper bound for a straight run; the area's edge or a cell outside the layer normally ends it
// earlier. Diagonals are followed for a single step.
constexpr int kRunLength = 99;
constexpr Direction kStraight[] = {Direction::UP, Direction::DOWN, Direction::LEFT, Direction::RIGHT};
constexpr Direction kDiagonal[] = {Direction::DOWN_LEFT, Direction::UP_LEFT, Direction::UP_RIGHT,
                                   Direction::DOWN_RIGHT};

// The board as one layer of cells per colour value, over the searched area.
struct ColourLayers {
    // Cells are numbered x + y * width over the full board width, even when the area is narrower,
    // so tile indices must follow the same numbering.
    int width = 0;
    BoardArea area;
    std::vector<std::int32_t> colors;  // in the order first met
    std::map<std::int32_t, std::vector<bool>> layers;
    std::vector<int> temporaries;

    bool Inside(int x, int y) const { return area.IsInside(x, y); }
    // A tile sets its bit in one layer at most, so the first hit is its colour. NONE means that
    // nothing there can take part in a match. The index must lie within the layers.
    std::int32_t ColorAt(int index) const {
        for (std::int32_t color : colors)
            if (layers.at(color)[static_cast<std::size_t>(index)]) return color;
        return ColorIndex::NONE.Value();
    }
};

// The start cell itself is not counted: the middle of three equal pieces in a row gives Left 1 and
// Right 1. A locked tile among the counted ones marks the record as temporary.
void Search(const ColourLayers& board, const std::vector<bool>& layer, std::int32_t color, int start,
            bool needToSwap, int target, int adjacent, std::vector<JobMatchInteraction>& found) {
    JobMatchInteraction record(needToSwap, color);
    auto count = [&](Direction direction, int steps) {
        const Offset offset = OffsetOf(direction);
        int x = start % board.width;
        int y = start / board.width;
        for (int i = 0; i < steps; ++i) {
            x += offset.dx;
            y += offset.dy;
            if (!board.Inside(x, y)) return;
            const int index = x + y * board.width;
            if (!layer[static_cast<std::size_t>(index)]) return;
            record.Add(direction);
            if (std::find(board.temporaries.begin(), board.temporaries.end(), index) !=
                board.temporaries.end())
                record.IsTemporary = true;
        }
    };
    for (Direction direction : kStraight)
        count(direction, kRunLength);
    for (Direction direction : kDiagonal)
        count(direction, 1);
    if (record.IsEmpty()) return;
    record.TargetIndex = target;
    record.AdjacentIndex = adjacent;
    found.push_back(record);
}

// The piece on p moves to q in a scratch copy of its colour's layer.
void TrySwap(const ColourLayers& board, int p, int q, std::vector<JobMatchInteraction>& found) {
    // Target is the tile the piece stands on now, adjacent the one it would land on. With width 8,
    // p 10, q 11 and the colour of p also on 12 and 13, bit 11 is set, bit 10 cleared, and the
    // search from 11 gives Right 2 with target 10 and adjacent 11.
    const int px = p % board.width, py = p / board.width, qx = q % board.width, qy = q / board.width;
    if (!board.Inside(px, py) || !board.Inside(qx, qy)) return;
    const std::int32_t c = board.ColorAt(p);
    const std::int32_t c2 = board.ColorAt(q);
    if (c != ColorIndex::NONE.Value()) {
        std::vector<bool> scratch = board.layers.at(c);
        scratch[static_cast<std::size_t>(q)] = true;
        // The old place must be cleared, or the moved piece would count itself as its own
        // neighbour.
        scratch[static_cast<std::size_t>(p)] = false;
        Search(board, scratch, c, q, true, p, q, found);
    }
    // The same exchange seen from the piece on q, so one call covers both pieces of the pair. A
    // cell without a matchable colour contributes no record.
    if (c2 != ColorIndex::NONE.Value()) {
        std::vector<bool> scratch = board.layers.at(c2);
        scratch[static_cast<std::size_t>(p)] = true;
        scratch[static_cast<std::size_t>(q)] = false;
        Search(board, scratch, c2, p, true, q, p, found);
    }
}

}  // namespace

void JobMatchInteraction::Add(Direction direction) {
    switch (direction) {
        case Direction::UP:
            ++Up;
            break;
        case Direction::DOWN:
            ++Down;
            break;
        case Direction::LEFT:
            ++Left;
            break;
        case Direction::RIGHT:
            ++Right;
            break;
        case Direction::DOWN_LEFT:
            ++DownLeft;
            break;
        case Direction::UP_LEFT:
            ++UpLeft;
            break;
        case Direction::UP_RIGHT:
            ++UpRight;
            break;
        case Direction::DOWN_RIGHT:
            ++DownRight;
            break;
        default:
            break;
    }
}

// A NO_COLOR record is never empty, even without neighbours, so it still reaches the match
// conditions.
bool JobMatchInteraction::IsEmpty() const {
    return Up + Down + Left + Right + DownLeft + UpLeft + UpRight + DownRight == 0 &&
           Color != ColorIndex::NO_COLOR.Value();
}

InteractionList Match3InteractionStrategyToJob::CreateInteractionInfos(IPlayGameController& controller,
                                                                       std::optional<BoardArea> boardArea) {
    // The missing area is filled in once, so that the three generators search the same part of the
    // board.
    if (!boardArea) boardArea = controller.CreateCurrentCameraBoardArea();
    InteractionList found = GenerateSingleTouchInteractions(controller, boardArea);
    const InteractionList merges = GenerateMergeInteractions(controller, boardArea);
    found.insert(found.end(), merges.begin(), merges.end());
    const InteractionList matches = GenerateMatchInteractions(controller, boardArea);
    found.insert(found.end(), matches.begin(), matches.end());
    return found;
}

InteractionList Match3InteractionStrategyToJob::GenerateMatchInteractions(
    IPlayGameController& controller, std::optional<BoardArea> boardArea) {
    std::vector<int> indices;
    for (const auto& tile : controller.Tiles())
        if (tile && (!boardArea || boardArea->IsInside(tile->X(), tile->Y())) &&
            tile->GetSwapState() == Tile::SwapState::Possible)
            indices.push_back(tile->Index());
    return GenerateMatchInteractionDataInJob(controller, boardArea, indices, true);
}

InteractionList Match3InteractionStrategyToJob::GenerateMatchInteractionDataInJob(
    IPlayGameController& controller, std::optional<BoardArea> boardArea,
    const std::vector<int>& processTileIndices, bool byInput) {
    ColourLayers board;
    board.width = controller.Width();
    board.area = boardArea.value_or(BoardArea{0, controller.Width() - 1, 0, controller.Height() - 1});
    // Layers start at row 0 and reach down to the area's last row: width 8 and maxY 5 give 48
    // cells, indices 0 to 47.
    const std::size_t cells = static_cast<std::size_t>(board.width * (board.area.maxY + 1));
    for (const auto& tile : controller.Tiles()) {
        if (!tile || !board.Inside(tile->X(), tile->Y())) continue;
        Entity* piece = tile->Piece();
        if (!piece || piece->GetMatchState() != MatchState::READY || !tile->CanMatch()) continue;
        // A locked tile still takes part in the search; it is only remembered so that records
        // counting it become temporary.
        if (tile->IsLocked()) board.temporaries.push_back(tile->Index());
        const std::int32_t color = piece->GetColor().Value();
        if (color == ColorIndex::NONE.Value()) continue;
        auto [layer, created] = board.layers.try_emplace(color, cells, false);
        if (created) board.colors.push_back(color);
        if (static_cast<std::size_t>(tile->Index()) < cells)
            layer->second[static_cast<std::size_t>(tile->Index())] = true;
    }

    std::vector<JobMatchInteraction> records;
    for (int p : processTileIndices) {
        if (p < 0 || static_cast<std::size_t>(p) >= cells) continue;
        const int x = p % board.width;
        const int y = p / board.width;
        if (byInput) {
            // Each index tries only its right neighbour and the one in the next row, which keeps a
            // pair from being tried twice. The column check stops a wrap: with width 8, index 7
            // must not pair with 8, the start of the next row.
            if (x + 1 < board.width) TrySwap(board, p, p + 1, records);
            if (static_cast<std::size_t>(p + board.width) < cells)
                TrySwap(board, p, p + board.width, records);
        } else {
            const std::int32_t c = board.ColorAt(p);
            // Without input nothing is swapped: the tile's own layer is searched from its own
            // cell, and -1 stands for no adjacent tile.
            if (c != ColorIndex::NONE.Value() && board.Inside(x, y))
                Search(board, board.layers.at(c), c, p, false, p, -1, records);
        }
    }

    InteractionList kept;
    for (const auto& record : records) {
        auto match = CreateMatchinteraction(controller, controller.MatchConditions(), record, byInput);
        if (!match) continue;
        bool keep = static_cast<bool>(match->matchCondition);
        if (keep && byInput) {
            Tile* target = controller.GetTile(record.TargetIndex);
            Tile* adjacent = controller.GetTile(record.AdjacentIndex);
            // The layers know nothing of walls, locks or swap states, so a swap that would match
            // is still checked against the swap rules here.
            keep = target && adjacent && InteractionHelper::CanSwap(controller, *target, *adjacent);
        }
        if (keep)
            kept.push_back(match);
        else
            match->Dispose();
    }
    return kept;
}

// Returns empty when a needed tile is missing. A record that meets no condition is still returned,
// with matchCondition empty, and the caller has to dispose of it.
host::Ref<MatchInteraction> Match3InteractionStrategyToJob::CreateMatchinteraction(
    IPlayGameController& controller, const std::vector<host::Ref<MatchCondition>>& conditions,
    const JobMatchInteraction& source, bool byInput) {
    Tile* target = controller.GetTile(source.TargetIndex);
    Tile* adjacent = source.AdjacentIndex >= 0 ? controller.GetTile(source.AdjacentIndex) : nullptr;
    if (!target || (byInput && !adjacent)) return {};
    TileList input =
        byInput ? TileList{host::RefOf(adjacent), host::RefOf(target)} : TileList{host::RefOf(target)};
    auto record = MatchInteraction::CreateDefault(byInput, std::move(input));
    record->temporary = source.IsTemporary;
    record->SelectedPiece = host::RefOf(target->Piece());
    // Counting must begin where the search began: on the landing tile for a swap, else on the
    // target. For the swap from 10 to 11 with Right 2, this yields tiles 12 and 13, nearest first.
    const int origin = source.NeedToSwap ? source.AdjacentIndex : source.TargetIndex;
    const int width = controller.Width();
    auto parse = [&](Direction direction, int steps, TileList& list) {
        const Offset offset = OffsetOf(direction);
        int x = origin % width;
        int y = origin / width;
        for (int i = 0; i < steps; ++i) {
            x += offset.dx;
            y += offset.dy;
            if (Tile* tile = controller.GetTile(x, y)) list.push_back(host::RefOf(tile));
        }
    };
    MatchRuns& runs = record->WriteRuns();
    parse(Direction::UP, source.Up, runs.Up);
    parse(Direction::RIGHT, source.Right, runs.Right);
    parse(Direction::DOWN, source.Down, runs.Down);
    parse(Direction::LEFT, source.Left, runs.Left);
    parse(Direction::DOWN_LEFT, source.DownLeft, runs.DownLeft);
    parse(Direction::DOWN_RIGHT, source.DownRight, runs.DownRight);
    parse(Direction::UP_LEFT, source.UpLeft, runs.UpLeft);
    parse(Direction::UP_RIGHT, source.UpRight, runs.UpRight);
    // The runs must be filled before this point, as the conditions judge the record. The first
    // condition that accepts it wins, so the order of the list decides between several that fit.
    for (const auto& condition : conditions) {
        if (condition && condition->CanMatch(*record)) {
            record->matchCondition = condition;
            break;
        }
    }
    return record;
}

}  // namespace kestrova

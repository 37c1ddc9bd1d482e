/*
 * Walks the board's tiles, skipping null ones, to count puzzles by size and to collect drop
 * directions as text.
 */
#include "devtools/levels/level_readers.h"

#include <algorithm>

#include "kestrova/entities/rect/goal_pieces.h"

namespace devtools {

// Counting goes tile by tile, so one 2 by 2 puzzle adds 4 to its entry. Width and height must both
// match: 1 by 2 and 2 by 1 are separate entries.
std::vector<PuzzleCount> CustomPuzzleCountReader::Count(kestrova::IGameController& level) {
    std::vector<PuzzleCount> counts{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 1}, {2, 4}, {4, 2}, {2, 3}};
    for (const auto& tile : level.Tiles()) {
        if (!tile) continue;
        auto* puzzle = tile->GetEntity<kestrova::Puzzle>();
        if (!puzzle) continue;
        const auto* rect = puzzle->AsRect();
        if (!rect) continue;
        for (auto& size : counts)
            if (size.width == rect->Width() && size.height == rect->Height()) ++size.count;
    }
    return counts;
}

void CustomPuzzleCountReader::ReadLayerPuzzle(TableRow& row, kestrova::IGameController& level) {
    int covered = 0;
    for (const auto& size : Count(level)) {
        // Covered tiles divided by the area give the puzzles: 8 tiles of size 2 by 2 make 8 / 4 =
        // 2.
        row.push_back(std::to_string(size.count / (size.width * size.height)));
        covered += size.count;
    }
    row.push_back(std::to_string(covered));
}

std::string ReadGravity(kestrova::IGameController& level) {
    // A vector keeps the directions in the order they are first met, which is the order of the
    // text.
    std::vector<kestrova::Direction> seen;
    for (const auto& tile : level.Tiles()) {
        if (!tile) continue;
        for (auto direction : tile->DropDirections())
            if (std::find(seen.begin(), seen.end(), direction) == seen.end()) seen.push_back(direction);
    }
    std::string text;
    for (auto direction : seen) {
        if (!text.empty()) text += '|';
        text += kestrova::ToString(direction);
    }
    return text;
}

}  // namespace devtools

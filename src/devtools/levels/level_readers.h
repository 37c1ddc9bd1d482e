#pragma once
// The facts of one level as table cells: counts of tiles that hold a kind, counts by durability,
// puzzles by size, drop directions. Each reader appends its cells to the row it is given; counts
// are decimal text.

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/levels/level_sheets.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/tile.h"

namespace devtools {

// Tiles that hold an entity of one of the kinds (a tile with several counts once).
template <class... Kinds>
struct CustomCountReader {
    static int Count(kestrova::IGameController& level) {
        int count = 0;
        for (const auto& tile : level.Tiles())
            if (tile && (... || (tile->GetEntity<Kinds>() != nullptr))) ++count;
        return count;
    }
    static void Read(TableRow& row, kestrova::IGameController& level) {
        row.push_back(std::to_string(Count(level)));
    }
};

struct DurabilityCount {
    std::int32_t durability = 0;
    int count = 0;
};

// One cell per durability 1 ... maxDurability: the tiles whose entity of the kind has it. A
// displayType above 0 counts only entities of that display type.
template <class Kind>
struct CustomDurabilityReader {
    static std::vector<DurabilityCount> Count(kestrova::IGameController& level, int maxDurability,
                                              int displayType = -1) {
        std::vector<DurabilityCount> counts;
        for (int d = 1; d <= maxDurability; ++d)
            counts.push_back({d, 0});
        for (const auto& tile : level.Tiles()) {
            if (!tile) continue;
            auto* entity = tile->GetEntity<Kind>();
            if (!entity || (displayType > 0 && entity->displayType != displayType)) continue;
            auto* durable = dynamic_cast<const kestrova::IDurability*>(entity);
            if (!durable) continue;
            const auto d = durable->Durability();
            if (d >= 1 && d <= maxDurability) ++counts[static_cast<std::size_t>(d - 1)].count;
        }
        return counts;
    }
    static void Read(TableRow& row, kestrova::IGameController& level, int maxDurability,
                     int displayType = -1) {
        for (const auto& entry : Count(level, maxDurability, displayType))
            row.push_back(std::to_string(entry.count));
    }
};

struct PuzzleCount {
    int width = 0;
    int height = 0;
    int count = 0;  // tiles covered by puzzles of this size
};

struct CustomPuzzleCountReader {
    // The sizes counted, in their cell order.
    static std::vector<PuzzleCount> Count(kestrova::IGameController& level);
    // Nine cells: the number of puzzles of each size, then the tiles they cover together.
    static void ReadLayerPuzzle(TableRow& row, kestrova::IGameController& level);
};

// The distinct drop directions of the board's tiles, by name, joined by "|".
std::string ReadGravity(kestrova::IGameController& level);

}  // namespace devtools

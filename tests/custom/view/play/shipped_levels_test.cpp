// Every shipped level played to its end on the game's views: seeded taps on the largest group
// of a colour, so specials are made and set off, until the level is won or out of moves. Nothing
// may log an error, and every tap must come back to a board at rest.

#include <gtest/gtest.h>

#include "custom/view/play/level_board_scene.h"

namespace custom_view_test {
namespace {

class ShippedLevels : public LevelBoardScene {};

TEST_F(ShippedLevels, EachPlaysToItsEndWithNothingLoggedOrLeftLocked) {
    for (int level = 1; level <= 60; ++level) {
        SCOPED_TRACE(fmt::format("level {}", level));
        Load(level, level);
        ASSERT_TRUE(Settle()) << "the board never came to rest after loading";
        std::uint32_t draw = static_cast<std::uint32_t>(level) * 2654435761u;
        int taps = 0;
        while (listener.ends.empty() && taps < 200) {
            draw = draw * 1664525u + 1013904223u;
            const auto colour = kestrova::ColorIndex(static_cast<int>((draw >> 16) % 6) + 1);
            kestrova::Tile* tile = LargestGroupOf(colour);
            if (!tile) {
                // No group of this colour: a special or anything tappable at random.
                const auto& tiles = controller->Tiles();
                tile = tiles[(draw >> 8) % tiles.size()].Get();
            }
            Tap(*tile);
            ++taps;
            for (int frame = 0; frame < 1800 && !AtRest() && listener.ends.empty(); ++frame)
                Frame();
            if (listener.ends.empty()) ASSERT_TRUE(AtRest()) << "stuck after tap " << taps;
        }
        Seconds(3);
        EXPECT_FALSE(listener.ends.empty()) << "no end after " << taps << " taps";
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
        log.Clear();
        listener.ends.clear();
        Leave();
    }
}

// Level 47's bubble maker, splashed by a match beside it, throws a bubble onto the board, and the
// bubble lands there once the view's throw has played.
TEST_F(ShippedLevels, ASpreaderSplashedByAMatchLandsItsThrownBubble) {
    const auto bubbles = [&] {
        int count = 0;
        for (const auto& tile : controller->Tiles())
            count += tile->HasEntity(kestrova::EntityIndex::NORMAL_SHADE) ? 1 : 0;
        return count;
    };
    for (std::int32_t seed = 1; seed <= 20; ++seed) {
        Load(47, seed);
        ASSERT_TRUE(Settle());
        kestrova::Tile* beside = nullptr;
        for (const auto [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            kestrova::Tile* tile = controller->GetTile(4 + dx, 3 + dy);
            if (!tile || !dynamic_cast<const kestrova::IColor*>(tile->GetEntity(kestrova::Layer::PIECE)))
                continue;
            tile->FindColorConnectedTiles(false);
            if (tile->CachedColorConnectedTiles() && tile->CachedColorConnectedTiles()->tiles.size() >= 2) {
                beside = tile;
                break;
            }
        }
        if (!beside) {
            Leave();
            continue;
        }
        ASSERT_TRUE(controller->GetTile(4, 3)->HasEntity(kestrova::EntityIndex::MISSION_ENTITY_SPREADER));
        const int before = bubbles();
        Tap(*beside);
        for (int frame = 0; frame < 1800 && (frame < 2 || !AtRest()); ++frame)
            Frame();
        ASSERT_TRUE(AtRest());
        EXPECT_EQ(bubbles(), before + 1) << "seed " << seed;
        EXPECT_TRUE(log.Errors().empty());
        return;
    }
    FAIL() << "no seed put a group beside the bubble maker";
}

}  // namespace
}  // namespace custom_view_test

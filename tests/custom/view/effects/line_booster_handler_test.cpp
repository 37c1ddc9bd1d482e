// The row and column boosters sweep from one end of their line to the other.

#include "custom/view/effects/line_booster_handler.h"

#include <gtest/gtest.h>

#include "effect_scene.h"
#include "kestrova/abilities/area_abilities.h"

namespace {

using namespace effects_test;
using custom::view::RemoveLineBoosterAbilityHandler;

class LineBoosterEffects : public EffectScene {};

// Both directions run through the same checks: which tile is hit first and last, when each hit
// falls, and that the effect ends with the last one.
TEST_F(LineBoosterEffects, RowsSweepLeftToRightAndColumnsTopToBottomWhateverTileWasTapped) {
    struct Case {
        LineDirection direction;
        std::pair<int, int> first;
        std::pair<int, int> last;
    };
    // The row runs from x 0 to x 8. The column runs from y 8 to y 0, because y grows upward and
    // the top tile has the highest y.
    for (const Case c :
         {Case{LineDirection::HORIZONTAL, {0, 3}, {8, 3}}, Case{LineDirection::VERTICAL, {3, 8}, {3, 0}}}) {
        Load(kNineByNine);
        // The recorder appends to one list, so the row's nine hits must go before the column is
        // counted.
        hits.clear();
        TileList line;
        // The tapped tile first and the rest out of order, as an ability may list them.
        for (int i : {4, 1, 8, 0, 3, 5, 2, 7, 6})
            line.push_back(
                host::RefOf(&(c.direction == LineDirection::HORIZONTAL ? board->At(i, 3) : board->At(3, i))));
        auto ability = host::MakeRef<kestrova::RemoveLineAbility>(c.direction, true);
        auto handler = host::MakeRef<RemoveLineBoosterAbilityHandler>();
        Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{3, 3}}), line, Recorder()); });
        const int end = RunToEnd();
        ASSERT_EQ(hits.size(), 9u);
        EXPECT_EQ(std::pair(hits.front().x, hits.front().y), c.first);
        EXPECT_EQ(std::pair(hits.back().x, hits.back().y), c.last);
        for (std::size_t i = 0; i < hits.size(); ++i) {
            // Each hit comes 30 ms after the one before, and the first already waits one step: 30
            // ms for the first, 270 ms for the ninth. A hit can only fall on a frame, hence up to
            // one frame of delay.
            EXPECT_GE(hits[i].ms, 30 * static_cast<int>(i + 1));
            EXPECT_LE(hits[i].ms, 30 * static_cast<int>(i + 1) + kFrameMs);
            if (i > 0) EXPECT_GT(hits[i].ms, hits[i - 1].ms);
        }
        EXPECT_EQ(end, hits.back().ms);
        Leave();
    }
}

// The task must be finished when the call returns, without a frame being run. The second check
// rules out that it ended by an exception.
TEST_F(LineBoosterEffects, AnEmptyLineEndsAtOnce) {
    Load(kNineByNine);
    auto ability = host::MakeRef<kestrova::RemoveLineAbility>(LineDirection::VERTICAL, true);
    auto handler = host::MakeRef<RemoveLineBoosterAbilityHandler>();
    Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{3, 3}}), {}, Recorder()); });
    EXPECT_TRUE(effect.IsDone());
    EXPECT_FALSE(effect.IsFaulted());
}

}  // namespace

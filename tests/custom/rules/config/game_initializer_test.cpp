#include "custom/rules/config/game_initializer.h"

#include <gtest/gtest.h>

#include "custom/rules/config/colors.h"
#include "kestrova/model/global_setting.h"

namespace {

using namespace kestrova;
using custom::CustomGameInitializer;

TEST(GameInitializer, ColourNamesGiveTheGameColoursTheirValues) {
    CustomGameInitializer initializer;
    const auto& names = initializer.ColorNames();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[static_cast<std::size_t>(custom::CustomColorIndex::RED.Value())], "Red");
    EXPECT_EQ(names[static_cast<std::size_t>(custom::CustomColorIndex::ORANGE.Value())], "Orange");
    EXPECT_EQ(initializer.Color4Names().size(), 6u);
    EXPECT_EQ(initializer.Color4Names()[4], "");
    EXPECT_EQ(initializer.Color5Names()[4], "Purple");
    EXPECT_EQ(initializer.Color5Names()[5], "");
}

TEST(GameInitializer, FlyCountDoublesOnlyWithTheDoubleFlyer) {
    EXPECT_EQ(CustomGameInitializer().FlyCount(), 1);
    EXPECT_EQ(CustomGameInitializer(std::vector{BoosterIndex::START_WITH_BOMB_PIECE}).FlyCount(), 1);
    EXPECT_EQ(
        CustomGameInitializer(std::vector{BoosterIndex::START_WITH_BOMB_PIECE, BoosterIndex::DOUBLE_FLYER})
            .FlyCount(),
        2);
}

}  // namespace

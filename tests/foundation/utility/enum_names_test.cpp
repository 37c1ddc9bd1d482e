/*
 * Looks up a constexpr table of name and value pairs in both directions; Unnamed has no entry, so
 * a value can miss as well as a name.
 */
#include "foundation/utility/enum_names.h"

#include <gtest/gtest.h>

namespace {

enum class Shade { Light, Dark, Unnamed };

constexpr foundation::EnumName<Shade> kShades[] = {{"Light", Shade::Light}, {"Dark", Shade::Dark}};

TEST(EnumNames, ATableReadsBothWaysAndAnswersNothingForWhatItLacks) {
    // Also proves that the lookup works in a constant expression.
    static_assert(foundation::NameOf(kShades, Shade::Dark) == "Dark");
    EXPECT_EQ(foundation::ValueOf(kShades, "Light"), Shade::Light);
    EXPECT_EQ(foundation::NameOf(kShades, Shade::Unnamed), std::nullopt);
    EXPECT_EQ(foundation::ValueOf(kShades, "light"), std::nullopt);  // names match exactly
}

}  // namespace

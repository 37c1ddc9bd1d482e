/*
 * Checks two version types. SemanticVersion reads three numbers out of a text and compares by
 * them, while NorvVersion holds a version text, a numeric code or both and compares by whichever
 * the two sides share.
 */
#include "foundation/utility/versions.h"

#include <gtest/gtest.h>

namespace {

using foundation::NorvVersion;
using foundation::SemanticVersion;

TEST(SemanticVersion, FirstThreeNumbersAnywhere) {
    const SemanticVersion beta("release-2.10.3-beta+7");
    EXPECT_EQ(beta.Major(), 2);
    EXPECT_EQ(beta.Minor(), 10);
    EXPECT_EQ(beta.Patch(), 3);
    EXPECT_EQ(beta.VersionString(), "release-2.10.3-beta+7");
    EXPECT_EQ(beta, SemanticVersion("2.10.3"));
    EXPECT_EQ(SemanticVersion("1.2.3.4"), SemanticVersion("1.2.3"));
    // Parts compare as numbers; as text "1.10.0" would sort before "1.9.9".
    EXPECT_GT(SemanticVersion("1.10.0"), SemanticVersion("1.9.9"));
    EXPECT_THROW(SemanticVersion("1.2"), std::invalid_argument);
    EXPECT_THROW(SemanticVersion("1.99999999999.0"), std::overflow_error);
}

TEST(NorvVersion, CodesDecideUnlessEqual) {
    const NorvVersion a("1.2.3", 10), b("1.3.0", 9), c("1.2.4", 10), d(std::string("1.2.3"));
    // Code 10 beats 9 although 1.2.3 is below 1.3.0. Against c the codes tie, so the text decides.
    EXPECT_GT(a.CompareTo(b), 0);
    EXPECT_LT(a.CompareTo(c), 0);
    // d has no code: Equals counts that as a difference, == does not.
    EXPECT_FALSE(a.Equals(d));
    EXPECT_TRUE(a == d);
    EXPECT_TRUE(NorvVersion(5) < NorvVersion(7));
    EXPECT_THROW((void)(NorvVersion(std::string("1.0.0")) < NorvVersion(7)), std::logic_error);
    EXPECT_EQ(NorvVersion().CompareTo(a), 0);
    EXPECT_THROW(NorvVersion(std::nullopt, std::nullopt), std::invalid_argument);
    EXPECT_EQ(NorvVersion("1.2.3", 45).ToString(), "Version: 1.2.3, BundleVersionCode: 45");
    EXPECT_EQ(NorvVersion(45).ToString(), "45");
}

}  // namespace

/*
 * Pins the exact text that FormatComposite and FormatNumber give for patterns, widths, numbers,
 * dates and time spans, each against a literal. One test walks a table of good patterns, one lists
 * calls that must throw FormatError, and one takes numbers at the edges of their types. The tests
 * share no state and can run in any order.
 */
#include "host/core/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::FormatComposite;

TEST(FormatComposite, FillsPlaceholdersByIndexFormatAndWidth) {
    struct Case {
        // Filled in while the table is built, so a throw from one row ends the test before the
        // first comparison.
        std::string actual;
        const char* expected;
    };
    // A positive width pads on the left and a negative one on the right, so 42 in {0,5} gets three
    // spaces before it and ab in {1,-4} two after. Doubled braces stand for one literal brace. The
    // percent format multiplies first: 0.256 becomes 25.6, then rounds to 26%.
    const Case cases[] = {
        {FormatComposite("{0}/{1}", 3, 10), "3/10"},
        {FormatComposite("{1} before {0}", "a", "b"), "b before a"},
        {FormatComposite("{0:D2}:{1:D2}", 5, 123), "05:123"},
        {FormatComposite("{0:D3}", -7), "-007"},
        {FormatComposite("{0:d2}", 9), "09"},
        {FormatComposite("{0:D}", 42L), "42"},
        {FormatComposite("{0:00}", 7), "07"},
        {FormatComposite("{0:N0}", 1234567), "1,234,567"},
        {FormatComposite("{0:n0}", -1234.5), "-1,235"},
        {FormatComposite("{0:N2}", 1234.567), "1,234.57"},
        {FormatComposite("{0:N}", 999), "999.00"},
        {FormatComposite("{0:F1}", 2.25), "2.3"},    // half away from zero on the exact value
        {FormatComposite("{0:F2}", 1.005), "1.00"},  // 1.005 is a little less than that
        {FormatComposite("{0:F0}", -0.4), "0"},
        {FormatComposite("{0:0.00}", 3.14159), "3.14"},
        {FormatComposite("{0:0.0}", 10), "10.0"},
        {FormatComposite("{0:0.##}", 2.5), "2.5"},
        {FormatComposite("{0:#,##0}", 1234567.8), "1,234,568"},
        {FormatComposite("{0:0%}", 0.256), "26%"},
        {FormatComposite("{0:P1}", 0.256), "25.6 %"},
        {FormatComposite("{0:x+0;x-0}", -3), "x-3"},
        {FormatComposite("{0:X4}", 255), "00FF"},
        {FormatComposite("{0:E2}", 12345.0), "1.23E+004"},
        {FormatComposite("{0}", 0.1f), "0.1"},
        {FormatComposite("{0}", 1.0 / 3), "0.3333333333333333"},
        {FormatComposite("{0}", 1e20), "1E+20"},
        {FormatComposite("{0}", 2.0), "2"},
        {FormatComposite("{0}", true), "True"},
        {FormatComposite("[{0,5}|{1,-4}]", 42, "ab"), "[   42|ab  ]"},
        {FormatComposite("{{{0}}} }}{{", 1), "{1} }{"},
        {FormatComposite("{0:yyyyMMdd}", host::DateTime(2024, 3, 7)), "20240307"},
        {FormatComposite("{0}", host::DateTime(2024, 3, 7, 9, 5, 0)), "03/07/2024 09:05:00"},
        {FormatComposite("{0:hh:mm:ss}", host::TimeSpan(1, 2, 3)), "01:02:03"},
        {FormatComposite("{0}", host::TimeSpan(0, 1, 30)), "00:01:30"},
        {FormatComposite("no placeholders"), "no placeholders"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(FormatComposite, BadPatternsAndFormatsThrow) {
    // One argument means index 0 is the last valid one.
    EXPECT_THROW(FormatComposite("{1}", 1), host::FormatError);
    EXPECT_THROW(FormatComposite("{0", 1), host::FormatError);
    // A literal closing brace has to be doubled, so a single one is an error.
    EXPECT_THROW(FormatComposite("0}", 1), host::FormatError);
    EXPECT_THROW(FormatComposite("{x}", 1), host::FormatError);
    EXPECT_THROW(FormatComposite("{0,abc}", 1), host::FormatError);
    EXPECT_THROW(FormatComposite("{0:D2}", 1.5), host::FormatError);  // D is for integers
    EXPECT_THROW(FormatComposite("{0:Q}", 1), host::FormatError);
}

TEST(FormatNumber, ExtremesAndSpecialValues) {
    // The positive of INT64_MIN does not fit in an int64, so its digits cannot be had by plain
    // negation.
    EXPECT_EQ(host::FormatNumber(INT64_MIN, "N0"), "-9,223,372,036,854,775,808");
    EXPECT_EQ(host::FormatNumber(INT64_MIN, "D"), "-9223372036854775808");
    EXPECT_EQ(host::FormatNumber(0.0 / 0.0, "F2"), "NaN");
    EXPECT_EQ(host::FormatNumber(-1.0 / 0.0, "N0"), "-Infinity");
    EXPECT_EQ(host::FormatNumber(9.995, "F2"), "9.99");  // 9.995 is stored a little below
    // 9.5 is exact in binary, a true tie, and rounding it up carries into a new digit.
    EXPECT_EQ(host::FormatNumber(9.5, "F0"), "10");
    // A # prints no digit for a zero, so nothing stands before the point.
    EXPECT_EQ(host::FormatNumber(0.5, "#.##"), ".5");
    EXPECT_EQ(host::FormatNumber(1e-7, ""), "1E-07");
    EXPECT_EQ(host::FormatNumber(123456789012345.0, ""), "123456789012345");
}

}  // namespace

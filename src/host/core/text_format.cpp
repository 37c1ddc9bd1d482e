/*
 * Turns numbers and other arguments into text by short format strings and fills composite patterns
 * with the results. FormatCompositeArgs cuts a placeholder into index, width and format, has
 * FormatArg::Format make the text, then pads it. Numeric arguments first become a Number, with the
 * sign kept apart from an exact integer or a double, and FormatNumberValue sends it to the
 * shortest form, a lettered standard format or a placeholder pattern. Fixed-point formats and
 * patterns share ToDigits, so they round alike and drop the minus sign in the same cases. No state
 * is kept between calls.
 */
#include "host/core/text_format.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace host {
namespace {

// A number to be written: an exact integer or a double.
struct Number {
    bool isInteger = false;
    // Kept apart from the magnitude so that the full unsigned 64-bit range and the lowest signed
    // value both fit.
    bool negative = false;
    std::uint64_t magnitude = 0;  // integers
    double value = 0;             // doubles
    // Set for a value that began as a float. Shortest reads it to pick float digits and an earlier
    // switch to scientific form; the other formats ignore it.
    bool single = false;
};

Number FromInteger(std::int64_t value) {
    Number number;
    number.isInteger = true;
    number.negative = value < 0;
    // The subtraction is done unsigned because negating the lowest int64 as a signed value would
    // overflow; here it yields 2^63.
    number.magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return number;
}

Number FromDouble(double value, bool single = false) {
    Number number;
    number.value = value;
    // signbit also reports negative zero, which a comparison with 0 would miss. ToDigits and
    // Shortest drop that sign again.
    number.negative = std::signbit(value);
    number.single = single;
    return number;
}

double AsDouble(const Number& number) {
    // Integers above 2^53 may lose their low digits here, so callers that need exact digits work
    // on the magnitude instead.
    double magnitude = number.isInteger ? static_cast<double>(number.magnitude) : std::fabs(number.value);
    return number.negative ? -magnitude : magnitude;
}

// Integer and fraction digits, rounded half away from zero to `decimals` places.
struct Digits {
    std::string integer;
    std::string fraction;
    bool negative = false;
};

// The value must be finite, since the text of an infinity or NaN has no point to split at; callers
// test with NonFinite first.
Digits ToDigits(const Number& number, int decimals) {
    Digits digits;
    if (number.isInteger) {
        // Integers take their digits straight from the magnitude, with no detour through double,
        // so nothing is rounded and the fraction is just zeros.
        digits.integer = fmt::format("{}", number.magnitude);
        digits.fraction.assign(static_cast<std::size_t>(decimals), '0');
        digits.negative = number.negative && number.magnitude != 0;
        return digits;
    }
    // Fixed text with spare places is exact enough to see which way the last kept place rounds.
    std::string text = fmt::format("{:.{}f}", std::fabs(number.value), decimals + 20);
    auto point = text.find('.');
    digits.integer = text.substr(0, point);
    digits.fraction = text.substr(point + 1, static_cast<std::size_t>(decimals));
    // The first dropped digit decides. The spare places guarantee that it exists, even when
    // `decimals` is 0 and the fraction is empty.
    if (text[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        // Integer and fraction are joined so that a carry can run across the point. With one
        // decimal, 99.96875 gives "999" and a dropped 6; the nines turn to zeros, a 1 goes in
        // front, and "1000" splits back into "100" and "0".
        std::string all = digits.integer + digits.fraction;
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[static_cast<std::size_t>(i)] == '9') {
                all[static_cast<std::size_t>(i)] = '0';
            } else {
                ++all[static_cast<std::size_t>(i)];
                break;
            }
        }
        // The loop ran off the front, so the digits were nines throughout and the number grows by
        // one place.
        if (i < 0) all.insert(all.begin(), '1');
        digits.integer = all.substr(0, all.size() - static_cast<std::size_t>(decimals));
        digits.fraction = all.substr(all.size() - static_cast<std::size_t>(decimals));
    }
    // Tested on the rounded digits, not the value: -0.4 with no decimals has become "0" and must
    // lose its sign.
    bool nonzero = digits.integer.find_first_not_of('0') != std::string::npos ||
                   digits.fraction.find_first_not_of('0') != std::string::npos;
    digits.negative = number.negative && nonzero;  // no "-0"
    return digits;
}

std::string Grouped(const std::string& integer) {
    std::string out;
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in where a multiple of three digits remains. For "1234567" that is at i = 1
        // with six left and i = 4 with three left, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += integer[i];
    }
    return out;
}

// Text for NaN and the infinities, or nothing for a number that has digits. Format code calls this
// before it takes a number's text apart.
std::optional<std::string> NonFinite(const Number& number) {
    if (number.isInteger || std::isfinite(number.value)) return std::nullopt;
    if (std::isnan(number.value)) return "NaN";
    return number.value < 0 ? "-Infinity" : "Infinity";
}

// Scientific form with a mantissa and an exponent of at least `exponentDigits` digits.
std::string Scientific(std::string mantissa, int exponent, char letter, int exponentDigits) {
    // The sign is written separately and the absolute exponent zero-padded, so exponent 20 becomes
    // "E+20" with two digits and "E+020" with three.
    return fmt::format("{}{}{}{:0{}}", mantissa, letter, exponent < 0 ? '-' : '+', std::abs(exponent),
                       exponentDigits);
}

// The shortest text that reads back as the same value: fixed for moderate exponents, else
// scientific as "1.5E+20".
std::string Shortest(const Number& number) {
    if (number.isInteger) return (number.negative ? "-" : "") + fmt::format("{}", number.magnitude);
    if (auto special = NonFinite(number)) return *special;
    // Returning here also keeps negative zero from coming out as "-0".
    if (number.value == 0) return "0";
    // The shortest text from the formatting library, taken apart into digits and an exponent.
    std::string text =
        number.single ? fmt::format("{}", static_cast<float>(number.value)) : fmt::format("{}", number.value);
    std::string sign = text[0] == '-' ? "-" : "";
    std::string_view body = std::string_view(text).substr(sign.size());
    int exponent = 0;
    if (auto e = body.find('e'); e != std::string_view::npos) {
        exponent = std::atoi(std::string(body.substr(e + 1)).c_str());
        body = body.substr(0, e);
    }
    auto point = body.find('.');
    std::string integerPart(body.substr(0, point));
    std::string digits =
        integerPart + std::string(point == std::string_view::npos ? "" : body.substr(point + 1));
    // From here `exponent` is the power of ten of the first entry in `digits`, whichever notation
    // the library chose. "123.4" gives digits "1234" and exponent 2.
    exponent += static_cast<int>(integerPart.size()) - 1;
    // Dropping a leading zero moves the first digit one place right, so the exponent falls with
    // it. 0.00123 starts as "000123" with exponent 0 and ends as "123" with exponent -3.
    while (digits.size() > 1 && digits.front() == '0') {
        digits.erase(0, 1);
        --exponent;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // Fixed notation covers exponents from -4 up to just below this limit. A float of 12345678 has
    // exponent 7 and is written "1.2345678E+07", while the same double stays "12345678".
    const int limit = number.single ? 7 : 15;
    if (exponent >= limit || exponent < -4) {
        std::string mantissa = digits.substr(0, 1);
        if (digits.size() > 1) mantissa += "." + digits.substr(1);
        return sign + Scientific(mantissa, exponent, 'E', 2);
    }
    // The first significant digit stands -exponent places after the point, so one zero fewer goes
    // before it: "123" with exponent -3 becomes "0.00123".
    if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto integerDigits = static_cast<std::size_t>(exponent + 1);
    // The digits end before the units place, so the zeros trimmed above are put back: "15" with
    // exponent 3 is "1500".
    if (digits.size() <= integerDigits)
        return sign + digits + std::string(integerDigits - digits.size(), '0');
    return sign + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

std::string FixedText(const Number& number, int decimals, bool group) {
    if (auto special = NonFinite(number)) return *special;
    auto digits = ToDigits(number, decimals);
    std::string out = digits.negative ? "-" : "";
    out += group ? Grouped(digits.integer) : digits.integer;
    if (decimals > 0) out += "." + digits.fraction;
    return out;
}

std::string StandardFormat(const Number& number, char letter, int precision, bool hasPrecision) {
    // Clearing bit 0x20 makes an ASCII letter upper case, so one case serves both. The original
    // letter is still needed where its case shows in the output.
    const char upper = static_cast<char>(letter & ~0x20);
    switch (upper) {
        case 'D': {
            if (!number.isInteger) throw FormatError("Format specifier was invalid.");
            auto digits = fmt::format("{}", number.magnitude);
            // The precision is a minimum count of digits and the sign is not part of it: -5 with
            // D3 is "-005".
            if (static_cast<int>(digits.size()) < precision) {
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            }
            return (number.negative && number.magnitude ? "-" : "") + digits;
        }
        case 'N':
            // `hasPrecision` tells a bare "N", which gets two decimals, from "N0", which gets
            // none.
            return FixedText(number, hasPrecision ? precision : 2, true);
        case 'F':
            return FixedText(number, hasPrecision ? precision : 2, false);
        case 'P': {
            Number scaled = number;
            // An integer is scaled exactly while the product fits in 64 bits; a larger one goes
            // through double rather than wrap around.
            if (number.isInteger && number.magnitude <= UINT64_MAX / 100) {
                scaled.magnitude *= 100;
            } else {
                scaled = FromDouble(AsDouble(number) * 100);
            }
            return FixedText(scaled, hasPrecision ? precision : 2, true) + " %";
        }
        case 'E': {
            if (auto special = NonFinite(number)) return *special;
            auto text = fmt::format("{:.{}e}", AsDouble(number), hasPrecision ? precision : 6);
            auto e = text.find('e');
            // The library writes at least two exponent digits and this format needs three, so the
            // exponent is read back and rewritten: 1234.5 with E2 goes from "1.23e+03" to
            // "1.23E+003".
            return Scientific(text.substr(0, e), std::atoi(text.c_str() + e + 1), letter, 3);
        }
        case 'G':
        case 'R': {
            // A precision of 0 means the same as none here, and R ignores its precision.
            if (upper == 'R' || !hasPrecision || precision == 0) return Shortest(number);
            if (auto special = NonFinite(number)) return *special;
            auto text = fmt::format("{:.{}g}", AsDouble(number), precision);
            auto e = text.find('e');
            // Text without an exponent is already in its final form; otherwise the exponent is
            // rewritten, as 123456 with G3 becomes "1.23E+05".
            if (e == std::string::npos) return text;
            return Scientific(text.substr(0, e), std::atoi(text.c_str() + e + 1), letter == 'g' ? 'e' : 'E',
                              2);
        }
        case 'X': {
            if (!number.isInteger) throw FormatError("Format specifier was invalid.");
            // Negative values show their 64-bit two's complement, so -1 is sixteen F digits
            // whatever integer type it came from. The precision is a minimum width: 255 with X4 is
            // "00FF".
            std::uint64_t bits = number.negative ? 0 - number.magnitude : number.magnitude;
            return letter == 'x' ? fmt::format("{:0{}x}", bits, precision)
                                 : fmt::format("{:0{}X}", bits, precision);
        }
        default:
            throw FormatError(fmt::format("Format specifier '{}' was invalid.", letter));
    }
}

// A pattern of placeholders: 0 (a digit always shown), # (a digit if significant), . , % and
// literal text. Up to three sections split by ';' for positive, negative and zero values.
std::string CustomFormat(const Number& number, std::string_view format) {
    if (auto special = NonFinite(number)) return *special;
    // Split into sections outside quotes.
    std::vector<std::string_view> sections;
    {
        std::size_t start = 0;
        char quote = 0;
        for (std::size_t i = 0; i < format.size(); ++i) {
            char c = format[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '\\') {
                // Skips the escaped character, so that an escaped ';' or quote does not act as a
                // separator or open a quoted run.
                ++i;
            } else if (c == ';') {
                sections.push_back(format.substr(start, i - start));
                start = i + 1;
            }
        }
        // The tail is added even when empty, so sections[0] below exists for every format.
        sections.push_back(format.substr(start));
    }
    // Judged before scaling and rounding: 0.001 under "0.0" is not zero here and does not select
    // the third section.
    const bool isZero = number.isInteger ? number.magnitude == 0 : number.value == 0;
    std::string_view section = sections[0];
    bool signInSection = false;
    if (number.negative && !isZero && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        // A section written for negative values supplies its own mark, so no minus is added: -5
        // with "0;(0)" is "(5)". An empty second section falls back to the first, with the minus.
        signInSection = true;
    } else if (isZero && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    }

    // First pass: what the placeholders ask for.
    int integerPlaces = 0, minInteger = 0, fractionPlaces = 0, minFraction = 0, percents = 0, scaleCommas = 0;
    bool seenPoint = false, grouping = false, seenZero = false;
    int pendingCommas = 0;
    for (std::size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '\'' || c == '"') {
            auto end = section.find(c, i + 1);
            i = end == std::string_view::npos ? section.size() : end;
        } else if (c == '\\') {
            ++i;
        } else if (c == '0' || c == '#') {
            // A comma's meaning depends on what follows. Between two integer placeholders it asks
            // for grouping, as in "#,##0"; directly before the point or the end it divides by
            // 1000, as in "0,,". It stays pending until that is known.
            if (pendingCommas && !seenPoint && integerPlaces > 0) grouping = true;
            pendingCommas = 0;
            if (seenPoint) {
                ++fractionPlaces;
                // Records the position of the last '0', so places up to there are kept even if
                // some are '#': "0.0#" needs one decimal and allows two.
                if (c == '0') minFraction = fractionPlaces;
            } else {
                ++integerPlaces;
                if (c == '0') seenZero = true;
                // Once a '0' has been seen, each later integer placeholder is mandatory too, so
                // "0##" asks for three digits.
                if (seenZero) ++minInteger;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            scaleCommas += pendingCommas;
            pendingCommas = 0;
        } else if (c == ',' && !seenPoint) {
            ++pendingCommas;
        } else if (c == '%') {
            ++percents;
        }
    }
    if (!seenPoint) scaleCommas += pendingCommas;

    Number scaled = number;
    // Without a percent sign or scaling comma the Number is left alone, which keeps large integers
    // exact.
    if (percents || scaleCommas) {
        double factor = std::pow(100.0, percents) / std::pow(1000.0, scaleCommas);
        scaled = FromDouble(AsDouble(number) * factor);
    }
    auto digits = ToDigits(scaled, fractionPlaces);
    std::string integer = digits.integer;
    // An all-zero integer part becomes empty, so '#' shows nothing for it: 0.5 is ".5" with
    // "#.##". The padding below restores the zeros that '0' demands, giving "0.5" with "0.##".
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (static_cast<int>(integer.size()) < minInteger) {
        integer.insert(0, static_cast<std::size_t>(minInteger) - integer.size(), '0');
    }
    std::string fraction = digits.fraction;
    // Trailing zeros go until the mandatory places are reached: 1.5 with "0.0##" starts with
    // fraction "500" and keeps "5".
    while (static_cast<int>(fraction.size()) > minFraction && fraction.back() == '0')
        fraction.pop_back();

    // Second pass: literals in place, the number where its placeholders start.
    std::string out = digits.negative && !signInSection ? "-" : "";
    bool numberWritten = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '\'' || c == '"') {
            auto end = section.find(c, i + 1);
            if (end == std::string_view::npos) end = section.size();
            out += section.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '\\') {
            if (i + 1 < section.size()) out += section[++i];
        } else if (c == '0' || c == '#' || (c == '.' && !numberWritten && integerPlaces == 0)) {
            // The whole number, fraction included, is written at the first placeholder and later
            // ones add nothing. A point can start it when there are no integer placeholders, as in
            // ".00".
            if (!numberWritten) {
                out += grouping ? Grouped(integer) : integer;
                if (!fraction.empty()) out += "." + fraction;
                numberWritten = true;
            }
        } else if (c == '.' || c == ',') {
            // Part of the number.
        } else {
            // A '%' ends up here as well: the first pass counted it for scaling, and this one
            // prints it.
            out += c;
        }
    }
    if (!numberWritten && integerPlaces + fractionPlaces > 0) out += integer;
    return out;
}

std::string FormatNumberValue(const Number& number, std::string_view format) {
    if (format.empty()) return Shortest(number);
    const char letter = format[0];
    // A standard format is one letter with at most two digits. Anything else, such as "0.00" or a
    // longer word, is read as a pattern, where letters are literal text.
    bool standard =
        ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && format.size() <= 3;
    for (std::size_t i = 1; standard && i < format.size(); ++i)
        standard = format[i] >= '0' && format[i] <= '9';
    if (!standard) return CustomFormat(number, format);
    int precision = format.size() > 1 ? std::atoi(format.data() + 1) : 0;
    return StandardFormat(number, letter, precision, format.size() > 1);
}

}  // namespace

std::string FormatNumber(std::int64_t value, std::string_view format) {
    return FormatNumberValue(FromInteger(value), format);
}

std::string FormatNumber(double value, std::string_view format) {
    return FormatNumberValue(FromDouble(value), format);
}

// The stored type picks the branch. Booleans and strings ignore `format`, so a number format
// applied to them has no effect and raises no error.
std::string FormatArg::Format(std::string_view format) const {
    return std::visit(
        [&](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                return value ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return FormatNumberValue(FromInteger(value), format);
            } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                // Filled in by hand because FromInteger takes a signed value and would turn
                // anything above the int64 maximum negative.
                Number number;
                number.isInteger = true;
                number.magnitude = value;
                return FormatNumberValue(number, format);
            } else if constexpr (std::is_same_v<T, double>) {
                return FormatNumberValue(FromDouble(value, single_), format);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return value;
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return value.Format(format);
            } else {
                // The remaining alternative is TimeSpan, for which "c" means the same as an empty
                // format.
                return format.empty() || format == "c" ? value.ToString() : value.Format(format);
            }
        },
        value_);
}

std::string FormatCompositeArgs(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    const auto bad = [] { return FormatError("Input string was not in a correct format."); };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            throw bad();
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // {index[,alignment][:format]}
        std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) throw bad();
        std::string_view item = pattern.substr(i + 1, close - i - 1);
        i = close;
        std::string_view format;
        // The colon is split off before the comma is sought, so the comma in "{0:#,##0}" stays in
        // the format and is not taken for an alignment.
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            format = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        if (auto comma = item.find(','); comma != std::string_view::npos) {
            std::string_view width = item.substr(comma + 1);
            while (!width.empty() && width.front() == ' ')
                width.remove_prefix(1);
            char* end = nullptr;
            std::string widthText(width);
            alignment = static_cast<int>(std::strtol(widthText.c_str(), &end, 10));
            // Text left after the number is an error, trailing spaces included; leading ones were
            // removed above.
            if (widthText.empty() || *end != '\0') throw bad();
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        // The six-digit limit keeps the conversion below far from overflow, and the digit test
        // rules out signs and inner spaces.
        if (item.empty() || item.size() > 6 ||
            item.find_first_not_of("0123456789") != std::string_view::npos) {
            throw bad();
        }
        std::size_t index = std::strtoul(std::string(item).c_str(), nullptr, 10);
        if (index >= args.size()) {
            throw FormatError(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        }
        std::string text = args[index].Format(format);
        const auto width = static_cast<std::size_t>(std::abs(alignment));
        // The width is a minimum, so longer text is not cut. A positive alignment pads on the left
        // and a negative one on the right: "{0,5}" with 42 gives three spaces and "42".
        if (text.size() < width) {
            if (alignment > 0) {
                text.insert(0, width - text.size(), ' ');
            } else {
                text.append(width - text.size(), ' ');
            }
        }
        out += text;
    }
    return out;
}

}  // namespace host

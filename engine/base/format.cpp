/*
 * Turns numbers, dates, spans, booleans and text into display strings, either through a pattern
 * with numbered placeholders such as "{0,8:N2}" or one number at a time. FormatArgs parses the
 * pattern and hands each specifier to AppendTo, which picks a formatter by the argument's kind.
 * Numeric formatters return nullopt for a specifier they can't apply; AppendTo turns that into
 * false, and the outermost function logs it and picks the fallback text. Integers keep exact
 * digits for D, X and plain output, and pass to the floating formatter for what their own branches
 * don't cover. There is no shared mutable state and calls may come in any order.
 */
#include "engine/base/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/log.h"

namespace engine {
namespace {

// Limit on the digits after a standard specifier letter, so "F99" works and "F100" is refused.
// With it, those specifiers make ToFixed print at most 99 + 40 decimals, which together with the
// 309 integer digits of the largest double fit its 512-character buffer.
constexpr int kMaxPrecision = 99;
constexpr int kMaxWidth = 1000;  // patterns come from content; refuse absurd padding

// Decimal digits of |value| with exactly `decimals` digits after the point,
// halfway cases rounded away from zero. Returns integer and fraction parts.
struct Fixed {
    std::string integer;   // no sign, at least "0"
    std::string fraction;  // exactly `decimals` digits
    bool negative = false;
};

// Takes the sign apart first and works on the magnitude, so cutting at a digit of 5 or more rounds
// away from zero on both sides: 2.5 gives 3 and -2.5 gives -3 with no decimals.
Fixed ToFixed(double value, int decimals) {
    Fixed out;
    out.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    // Far more digits than asked, then round by hand: the printed expansion
    // of the binary value decides, so 1.005 (really 1.00499...) stays 1.00.
    char buffer[512];
    const int extra = 40;
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude,
                                      std::chars_format::fixed, std::min(decimals + extra, 300));
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : "0";
    const std::size_t dot = text.find('.');
    std::string integer = dot == std::string::npos ? text : text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    // If the conversion failed, text is "0" with no point and the fraction is empty. Filling it
    // with zeros keeps the index on the next line in range.
    fraction.resize(static_cast<std::size_t>(decimals + extra), '0');
    // Only the first dropped digit decides. It must be read before the second resize cuts it off.
    const bool round_up = fraction[static_cast<std::size_t>(decimals)] >= '5';
    fraction.resize(static_cast<std::size_t>(decimals));
    // Integer and fraction are joined so that a carry can run across the decimal point without
    // special handling.
    std::string digits = integer + fraction;
    if (round_up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        // The carry ran past the first digit, meaning every digit was 9. For 99.5 with no
        // decimals, "99" becomes "00" and then "100".
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    // The split is counted from the right because the fraction length is fixed while a carry may
    // have made the integer part one digit longer.
    out.integer = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    out.fraction = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    if (out.integer.empty()) out.integer = "0";
    // A value that rounds to zero prints without a sign.
    if (out.integer.find_first_not_of('0') == std::string::npos &&
        out.fraction.find_first_not_of('0') == std::string::npos) {
        out.negative = false;
    }
    return out;
}

// Puts a comma wherever the number of digits still to come is a multiple of three. For "1234567"
// that is before the digits with 6 and 3 left, giving "1,234,567". The input must be bare digits,
// since a sign would be counted as one.
std::string Group(const std::string& integer) {
    std::string out;
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += integer[i];
    }
    return out;
}

// Shortest round-trip text: fixed from 0.0001 up to the precision limit, else scientific.
std::string Shortest(double value, bool is_float) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "\u221e" : "-\u221e";
    if (value == 0.0) return std::signbit(value) ? "-0" : "0";
    char buffer[64];
    const auto result =
        is_float
            ? std::to_chars(buffer, buffer + sizeof(buffer), static_cast<float>(value),
                            std::chars_format::scientific)
            : std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    // The copy also supplies the terminating zero that atoi needs below; to_chars doesn't write
    // one.
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string mantissa = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    const int exponent = std::atoi(text.c_str() + e + 1);
    // From here the number is its significant digits plus a power of ten, and only the point has
    // to be placed. For example, 1234.5 arrives as "1.2345e+03", which leaves digits "12345" and
    // exponent 3.
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    const int limit = is_float ? 7 : 15;
    std::string out = negative ? "-" : "";
    // The digits stay the shortest ones whichever layout is chosen. A double of 1e15 has exponent
    // 15 and prints "1E+15", while 1e14 prints all its zeros.
    if (exponent >= limit || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        // The exponent has at least two digits, so 0.00001 prints "1E-05".
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        // For 0.00012 the exponent is -4, so three zeros go between "0." and the digits "12".
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // Count of digits before the point. Exponent 3 gives 4, so "12345" splits into "1234.5", while
    // the single digit of 5000 is filled up with three zeros.
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
    } else {
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
    }
    return out;
}

// Reads the number after a specifier letter; no number means the fallback. A value too large for
// int makes from_chars report an error, so it is refused like one above kMaxPrecision instead of
// wrapping.
std::optional<int> Precision(std::string_view digits, int fallback) {
    if (digits.empty()) return fallback;
    int value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || value < 0 ||
        value > kMaxPrecision) {
        return std::nullopt;
    }
    return value;
}

// Custom numeric pattern: '0' and '#' placeholders, one '.', ',' grouping.
std::optional<std::string> Custom(double value, std::string_view pattern) {
    const std::size_t dot = pattern.find('.');
    const std::string_view int_part = pattern.substr(0, dot);
    const std::string_view frac_part =
        dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    int min_int = 0;
    bool grouping = false;
    bool seen_digit = false;
    for (char c : int_part) {
        if (c == '0') ++min_int;
        if (c == '0' || c == '#') seen_digit = true;
        // A comma asks for grouping only after a digit placeholder, as in "#,##0".
        if (c == ',' && seen_digit) grouping = true;
    }
    int min_frac = 0;
    int max_frac = 0;
    for (char c : frac_part) {
        if (c == '0') {
            ++max_frac;
            // The last '0' sets the minimum, so a '#' in front of it counts as required too:
            // ".#0#" gives at least two and at most three decimals.
            min_frac = max_frac;
        } else if (c == '#') {
            ++max_frac;
        }
    }
    // Without a placeholder there is nowhere to put the number, so a pattern of plain text is
    // refused.
    if (!seen_digit && max_frac == 0) return std::nullopt;
    Fixed fixed = ToFixed(value, max_frac);
    std::string integer = fixed.integer;
    // "#" doesn't show a lone zero: 0.5 under "#.##" prints ".5", and under "0.##" prints "0.5".
    if (integer == "0" && min_int == 0) integer.clear();
    while (static_cast<int>(integer.size()) < min_int) integer.insert(integer.begin(), '0');
    // Grouping follows the zero padding so that padded zeros are grouped as well: 5 under "0,000"
    // becomes "0005" and then "0,005".
    if (grouping) integer = Group(integer);
    std::string fraction = fixed.fraction;
    // Drops trailing zeros that only '#' allowed. 1.5 under "0.0##" has fraction "500", which
    // shrinks to "5"; the minimum of one digit stops it there.
    while (static_cast<int>(fraction.size()) > min_frac && !fraction.empty() &&
           fraction.back() == '0') {
        fraction.pop_back();
    }
    // Rebuild with the literals kept in place: leading literals before the
    // number, trailing ones after it.
    std::string prefix;
    std::string suffix;
    std::size_t first = pattern.find_first_of("0#");
    std::size_t last = pattern.find_last_of("0#");
    if (first == std::string_view::npos) first = last = dot;
    for (std::size_t i = 0; i < first; ++i) {
        if (pattern[i] != ',' && pattern[i] != '.') prefix += pattern[i];
    }
    for (std::size_t i = last + 1; i < pattern.size(); ++i) {
        if (pattern[i] != ',' && pattern[i] != '.') suffix += pattern[i];
    }
    // The minus goes before the leading literals: -1234.5 under "$#,##0.00" gives "-$1,234.50".
    std::string out = fixed.negative ? "-" : "";
    out += prefix;
    out += integer;
    // The point appears only with digits behind it, so 3 under "0.##" is "3".
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    // Zero under "#" leaves nothing at all, so a single 0 is printed.
    if (out.empty() || out == "-") out += '0';
    out += suffix;
    return out;
}

std::optional<std::string> FormatFloating(double value, bool is_float, std::string_view specifier) {
    if (specifier.empty() || specifier == "G" || specifier == "g" || specifier == "R" ||
        specifier == "r") {
        return Shortest(value, is_float);
    }
    // NaN and infinity have no digits to round or place, so they print as their plain text
    // whatever the specifier, before ToFixed could see them.
    if (!std::isfinite(value)) return Shortest(value, is_float);
    const char kind = specifier[0];
    const std::string_view digits = specifier.substr(1);
    // A letter is a standard specifier only if nothing but digits follows. "F2" is fixed point,
    // while "F 0" is a custom pattern with a literal F that prints 7 as "F 7".
    const bool standard = digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (standard &&
        (kind == 'F' || kind == 'f' || kind == 'N' || kind == 'n' || kind == 'P' || kind == 'p')) {
        const auto precision = Precision(digits, 2);
        if (!precision) return std::nullopt;
        const bool percent = kind == 'P' || kind == 'p';
        // Percent scales before rounding, so the precision applies to the percentage: 0.25 under
        // "P0" is "25%" and under "P" is "25.00%".
        Fixed fixed = ToFixed(percent ? value * 100.0 : value, *precision);
        std::string out = fixed.negative ? "-" : "";
        out += (kind == 'F' || kind == 'f') ? fixed.integer : Group(fixed.integer);
        if (*precision > 0) {
            out += '.';
            out += fixed.fraction;
        }
        if (percent) out += '%';
        return out;
    }
    if (standard && (kind == 'D' || kind == 'd' || kind == 'X' || kind == 'x')) {
        return std::nullopt;  // integer-only specifiers
    }
    return Custom(value, specifier);
}

// Only one of the two values counts: uvalue when is_unsigned is set, otherwise value. The caller
// passes 0 for the other.
std::optional<std::string> FormatInteger(std::int64_t value, bool is_unsigned, std::uint64_t uvalue,
                                         std::string_view specifier) {
    const bool negative = !is_unsigned && value < 0;
    // Negating in unsigned arithmetic covers the smallest int64, whose magnitude of 2^63 doesn't
    // fit the signed type.
    const std::uint64_t magnitude = is_unsigned ? uvalue
                                                : (negative ? 0 - static_cast<std::uint64_t>(value)
                                                            : static_cast<std::uint64_t>(value));
    if (specifier.empty() || specifier == "G" || specifier == "g") {
        return (negative ? "-" : "") + std::to_string(magnitude);
    }
    const char kind = specifier[0];
    const std::string_view digits = specifier.substr(1);
    const bool standard = digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (standard && (kind == 'D' || kind == 'd')) {
        const auto precision = Precision(digits, 0);
        if (!precision) return std::nullopt;
        std::string text = std::to_string(magnitude);
        // The precision counts digits and not the sign, which is added afterwards: -42 under "D5"
        // is "-00042".
        if (static_cast<int>(text.size()) < *precision) {
            text.insert(0, static_cast<std::size_t>(*precision) - text.size(), '0');
        }
        return (negative ? "-" : "") + text;
    }
    if (standard && (kind == 'X' || kind == 'x')) {
        const auto precision = Precision(digits, 0);
        if (!precision) return std::nullopt;
        char buffer[32];
        // Hex shows the two's complement bits without a minus, so -1 prints as sixteen f digits.
        const std::uint64_t bits = is_unsigned ? uvalue : static_cast<std::uint64_t>(value);
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), bits, 16);
        std::string text(buffer, result.ptr);
        if (kind == 'X') {
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (static_cast<int>(text.size()) < *precision) {
            text.insert(0, static_cast<std::size_t>(*precision) - text.size(), '0');
        }
        return text;
    }
    const double as_double = is_unsigned ? static_cast<double>(uvalue) : static_cast<double>(value);
    // Below 2^53 the digits come straight from the integer and the decimals are plain zeros: 1500
    // under "N" is "1,500.00". Larger magnitudes go on to the floating formatter.
    if (standard && (kind == 'N' || kind == 'n') && magnitude < (1ULL << 53)) {
        const auto precision = Precision(digits, 2);
        if (!precision) return std::nullopt;
        std::string out = negative ? "-" : "";
        out += Group(std::to_string(magnitude));
        if (*precision > 0) {
            out += '.';
            out.append(static_cast<std::size_t>(*precision), '0');
        }
        return out;
    }
    return FormatFloating(as_double, false, specifier);
}

}  // namespace

// Appends the formatted argument and returns true, or returns false and leaves out as it was. Each
// failure is found before anything is appended, so callers never have to undo partial text.
bool FormatArg::AppendTo(std::string& out, std::string_view specifier) const {
    std::optional<std::string> text;
    switch (kind_) {
        case Kind::Signed: text = FormatInteger(signed_, false, 0, specifier); break;
        case Kind::Unsigned: text = FormatInteger(0, true, unsigned_, specifier); break;
        case Kind::Double: text = FormatFloating(double_, false, specifier); break;
        case Kind::Float: text = FormatFloating(double_, true, specifier); break;
        case Kind::Bool:
            if (!specifier.empty()) return false;
            // Booleans are held in the signed field, where nonzero means true.
            text = signed_ ? "True" : "False";
            break;
        case Kind::Text:
            if (!specifier.empty()) return false;
            out += text_;
            return true;
        case Kind::Date: text = date_.ToString(specifier); break;
        case Kind::Span:
            if (!specifier.empty() && specifier != "c" && specifier != "t" && specifier != "T")
                return false;
            text = span_.ToString();
            break;
    }
    if (!text) return false;
    out += *text;
    return true;
}

std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    // Any error gives up the text built so far and returns the whole pattern, so a mistake shows
    // up on screen as raw placeholders instead of half a sentence.
    auto fail = [&](std::string_view why) {
        Log::Warning("Format: " + std::string(why) + " in \"" + std::string(pattern) +
                     "\"; shown unformatted");
        return std::string(pattern);
    };
    std::size_t i = 0;
    const std::size_t n = pattern.size();
    while (i < n) {
        const char c = pattern[i];
        // Braces are read left to right, and a doubled one stands for itself. "{{{0}}}" with 5
        // gives "{", then the item, then "}", so "{5}".
        if (c == '}') {
            if (i + 1 < n && pattern[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return fail("a stray '}'");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // The item ends at the first closing brace, so a specifier can't contain one.
        const std::size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos) return fail("an unclosed '{'");
        std::string_view item = pattern.substr(i + 1, close - i - 1);
        std::string_view specifier;
        // The colon is split off before the comma is looked for. Otherwise the comma in
        // "{0:#,##0}" would be taken as the start of an alignment.
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            specifier = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        std::string_view align_text;
        if (const std::size_t comma = item.find(','); comma != std::string_view::npos) {
            align_text = item.substr(comma + 1);
            item = item.substr(0, comma);
        }
        auto trim = [](std::string_view s) {
            while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
            while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
            return s;
        };
        // Spaces around the index and the width are ignored, but the specifier is kept exactly,
        // since spaces there may be literals of a custom pattern.
        item = trim(item);
        align_text = trim(align_text);
        std::size_t index = 0;
        const auto parsed = std::from_chars(item.data(), item.data() + item.size(), index);
        // The whole item must be consumed, so "0x" is refused, and so is "-1" because the index is
        // unsigned.
        if (item.empty() || parsed.ec != std::errc() || parsed.ptr != item.data() + item.size()) {
            return fail("a bad argument index");
        }
        if (index >= args.size()) return fail("argument " + std::to_string(index) + " missing");
        int width = 0;
        // A blank width, as in "{0,}", leaves width at 0 and means no padding.
        if (!align_text.empty()) {
            const auto aligned =
                std::from_chars(align_text.data(), align_text.data() + align_text.size(), width);
            if (aligned.ec != std::errc() || aligned.ptr != align_text.data() + align_text.size() ||
                width > kMaxWidth || width < -kMaxWidth) {
                return fail("a bad alignment");
            }
        }
        // The argument is written straight into out, and its start is remembered so that padding
        // can be put in front of it later.
        const std::size_t start = out.size();
        if (!args[index].AppendTo(out, specifier)) {
            return fail("the specifier \"" + std::string(specifier) + "\" does not fit argument " +
                        std::to_string(index));
        }
        const std::size_t written = out.size() - start;
        const std::size_t wanted = static_cast<std::size_t>(width < 0 ? -width : width);
        if (written < wanted) {
            // A positive width aligns right and a negative one left: "ab" becomes "   ab" with 5
            // and "ab   " with -5. Text longer than the width is never cut.
            if (width > 0)
                out.insert(start, wanted - written, ' ');
            else
                out.append(wanted - written, ' ');
        }
        i = close + 1;
    }
    return out;
}

// Formats a single number without a surrounding pattern. There is no raw pattern to fall back on,
// so a refused specifier is logged and gives an empty string.
std::string FormatNumber(double value, std::string_view specifier) {
    std::string out;
    if (!FormatArg(value).AppendTo(out, specifier)) {
        Log::Warning("Format: the specifier \"" + std::string(specifier) +
                     "\" does not fit a number");
        return "";
    }
    return out;
}

// A separate overload keeps a 64-bit integer from being converted to double on the way in, which
// could change its digits above 2^53.
std::string FormatNumber(std::int64_t value, std::string_view specifier) {
    std::string out;
    if (!FormatArg(value).AppendTo(out, specifier)) {
        Log::Warning("Format: the specifier \"" + std::string(specifier) +
                     "\" does not fit a number");
        return "";
    }
    return out;
}

}  // namespace engine

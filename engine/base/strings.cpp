/*
 * Trims, splits and compares text and parses numbers from it. The number parsers share one
 * pattern: trim, take the sign off, let std::from_chars read the rest, and accept only if it used
 * the whole text. On failure the output is zero, so callers must go by the returned bool. Case
 * folding works byte by byte. The trim functions return views into the caller's text, which must
 * outlive them.
 */
#include "engine/base/strings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// std::tolower is undefined for negative values other than EOF, so bytes from 0x80 up go through
// unsigned char.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

template <class I>
bool ParseInteger(std::string_view text, I& out) {
    out = 0;
    text = Trim(text);
    if (text.empty()) return false;
    bool negative = false;
    // from_chars takes no leading "+", so the sign is removed here; the digit test below then
    // refuses "+-5" and "- 5".
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return false;
    // Parse the magnitude unsigned so the most negative value fits.
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Refuses trailing text such as "12x" as well as a magnitude past uint64.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    const auto max = static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    if (negative) {
        if (magnitude > max + 1) return false;
        // For int, "-2147483648" has the magnitude max + 1, which does not fit the type before
        // negation, so the minimum is given directly.
        out = magnitude == max + 1 ? std::numeric_limits<I>::min()
                                   : static_cast<I>(-static_cast<I>(magnitude));
    } else {
        if (magnitude > max) return false;
        out = static_cast<I>(magnitude);
    }
    return true;
}

bool ParseFloating(std::string_view text, double& out) {
    out = 0.0;
    text = Trim(text);
    if (text.empty()) return false;
    bool negative = false;
    std::string_view body = text;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (EqualsIgnoreCase(body, "infinity") || body == "\u221e") {
        out = negative ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
        return true;
    }
    if (EqualsIgnoreCase(body, "nan")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // Keep digits, one point and an exponent; drop group separators that sit
    // in the integer part. from_chars then refuses anything else.
    std::string clean;
    clean.reserve(body.size());
    bool seen_digit = false;
    bool in_integer = true;
    for (char c : body) {
        // "1,234.5" becomes "1234.5". Group positions are not checked, so "1,2" reads as 12, but a
        // comma before the first digit or after the point is kept and makes the parse fail.
        if (c == ',' && in_integer && seen_digit) continue;
        if (c == '.' || c == 'e' || c == 'E') in_integer = false;
        if (std::isdigit(static_cast<unsigned char>(c))) seen_digit = true;
        clean += c;
    }
    // from_chars would accept a "-" left after the first sign, so "+-5" is refused here. A seen
    // digit also means clean is not empty, which front() needs.
    if (!seen_digit || clean.front() == '+' || clean.front() == '-') return false;
    double value = 0.0;
    const char* begin = clean.data();
    const char* end = clean.data() + clean.size();
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // Tested before the range error, so "1e999x" is refused while "1e999" goes on to become
    // infinity. from_chars leaves value untouched when the result is out of range, so it is chosen
    // below.
    if (result.ptr != end) return false;
    if (result.ec == std::errc::result_out_of_range) {
        // Too large becomes infinity; too small becomes zero.
        const std::size_t e = clean.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < clean.size() && clean[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

}  // namespace

// Empty parts are kept: "a,,b" split at commas gives three parts, a trailing separator adds an
// empty one, and empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines = Split(text, '\n');
    for (std::string& line : lines) {
        // Drops one "\r" per line, so "a\r\nb\n" gives "a", "b" and an empty last line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return lines;
}

std::string_view TrimStart(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    return TrimEnd(TrimStart(text));
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    // The size test must come first: with a suffix longer than the text the subtraction would wrap
    // and substr would throw.
    return text.size() >= suffix.size() &&
           EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool TryParseInt(std::string_view text, int& out) {
    return ParseInteger(text, out);
}
bool TryParseLong(std::string_view text, std::int64_t& out) {
    return ParseInteger(text, out);
}

bool TryParseDouble(std::string_view text, double& out) {
    return ParseFloating(text, out);
}

bool TryParseFloat(std::string_view text, float& out) {
    double value = 0.0;
    const bool ok = ParseFloating(text, value);
    if (!ok) {
        out = 0.0f;
    } else if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        // A finite double past float's range, such as 1e39, becomes infinity and still counts as
        // parsed; casting it directly would be undefined.
        out = value > 0 ? std::numeric_limits<float>::infinity()
                        : -std::numeric_limits<float>::infinity();
    } else {
        out = static_cast<float>(value);
    }
    return ok;
}

}  // namespace engine

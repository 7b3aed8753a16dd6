#pragma once
// Composite formatting as the game's texts are written: "{0}", "{0:D2}",
// "{1:N0}", "{0}-{1:D2}-{2:D2}", "{0,5}", "{{" and "}}".
//
// Numbers follow en-US: "." decimal point, "," group separator. Specifiers:
//   (none)/G  integers in full; floating values in their shortest round-trip
//             form ("0.1", "1E+20")
//   Dn        integers padded to n digits ("-05")
//   Fn Nn     fixed n decimals (2 by default), N with group separators
//   Pn        percent with n decimals ("12.50%")
//   Xn xn     hexadecimal integers padded to n digits
//   custom    "0.0", "#,##0", "00.##": 0 forces a digit, # shows a digit when
//             needed, "," in the integer part groups, anything else is literal
// Halfway cases round away from zero ("{0:F0}" of 2.5 is "3").
// Booleans are "True"/"False"; DateTime takes its own specifiers ("{0:D}",
// "{0:MMMM yyyy}"); TimeSpan prints as "[-][d.]hh:mm:ss[.fffffff]".
//
// Format never throws. A malformed pattern (an unclosed or stray brace, an
// index past the arguments, a specifier the argument does not take) gives the
// pattern text back unchanged and logs one warning naming it, so a bad
// localized text shows up as itself instead of breaking the screen.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/datetime.h"

namespace engine {

class FormatArg {
public:
    enum class Kind : std::uint8_t { Signed, Unsigned, Double, Float, Bool, Text, Date, Span };

    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
        FormatArg(I value) {
        if constexpr (std::is_signed_v<I>) {
            kind_ = Kind::Signed;
            signed_ = value;
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = value;
        }
    }
    FormatArg(double value) : kind_(Kind::Double), double_(value) {}
    FormatArg(float value) : kind_(Kind::Float), double_(value) {}
    FormatArg(bool value) : kind_(Kind::Bool), signed_(value ? 1 : 0) {}
    FormatArg(char value) : kind_(Kind::Text), char_(value), text_(&char_, 1) {}
    FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}
    FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}
    FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}
    FormatArg(DateTime value) : kind_(Kind::Date), date_(value) {}
    FormatArg(TimeSpan value) : kind_(Kind::Span), span_(value) {}

    FormatArg(const FormatArg& other) { *this = other; }
    FormatArg& operator=(const FormatArg& other) {
        kind_ = other.kind_;
        signed_ = other.signed_;
        unsigned_ = other.unsigned_;
        double_ = other.double_;
        char_ = other.char_;
        text_ = other.kind_ == Kind::Text && other.text_.data() == &other.char_
                    ? std::string_view(&char_, 1)
                    : other.text_;
        date_ = other.date_;
        span_ = other.span_;
        return *this;
    }

    // Appends this argument formatted with `specifier` (without braces); false
    // when the specifier does not apply to it.
    bool AppendTo(std::string& out, std::string_view specifier) const;

private:
    Kind kind_ = Kind::Signed;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double double_ = 0.0;
    char char_ = 0;
    std::string_view text_;
    DateTime date_;
    TimeSpan span_;
};

// The arguments must outlive the call (they are viewed, not copied).
std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list = {FormatArg(args)...};
    return FormatArgs(pattern, list);
}

// One number in one specifier, as "{0:specifier}" would show it; "" with a
// warning for a specifier the value does not take.
std::string FormatNumber(double value, std::string_view specifier);
std::string FormatNumber(std::int64_t value, std::string_view specifier);

}  // namespace engine

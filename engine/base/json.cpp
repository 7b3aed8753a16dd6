/*
 * Turns JSON text into values and reads typed members out of them, reporting failure through empty
 * optionals or fallbacks. CheckJsonLimits measures the text first in a counting pass, and only
 * text that keeps the limits is parsed into a tree. The logging and the quiet parse functions
 * share ParseQuietly and differ in who reports the reason. The Get functions find a member,
 * convert it, and call WrongKind when it cannot be read as the wanted type.
 */
#include "engine/base/json.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/strings.h"

namespace engine {
namespace {

void WrongKind(std::string_view key, const Json& value, const char* wanted) {
    Log::Warning("JSON: member " + Quote(key) + " is " + value.type_name() + ", not " + wanted +
                 "; using the default");
}

// A whole number as a long double so that both int64 and uint64 extremes fit.
std::optional<long double> WholeNumber(const Json& value) {
    // The library counts unsigned values as integers too, so the unsigned test comes inside this
    // one: reading 18446744073709551615 as int64 would give -1.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) return static_cast<long double>(value.get<std::uint64_t>());
        return static_cast<long double>(value.get<std::int64_t>());
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 3.0 passes and 3.5 does not. Infinity equals its own floor, so it needs the separate
        // finite test.
        if (!std::isfinite(d) || std::floor(d) != d) return std::nullopt;
        return static_cast<long double>(d);
    }
    if (value.is_string()) {
        std::int64_t parsed = 0;
        // TryParseLong trims spaces and takes a sign but no decimal point, so the text " 12 "
        // counts while the text "3.0" does not, unlike the number 3.0.
        if (TryParseLong(value.get_ref<const std::string&>(), parsed)) {
            return static_cast<long double>(parsed);
        }
    }
    return std::nullopt;
}

// Narrows a whole number to I. The result is empty only when WholeNumber finds none; a number
// outside the range becomes the nearest limit, so 3000000000 read as int gives 2147483647 and a
// warning.
template <class I>
std::optional<I> ToInteger(const Json& value) {
    const auto whole = WholeNumber(value);
    if (!whole) return std::nullopt;
    constexpr auto lo = static_cast<long double>(std::numeric_limits<I>::min());
    constexpr auto hi = static_cast<long double>(std::numeric_limits<I>::max());
    if (*whole < lo || *whole > hi) {
        Log::Warning("JSON: number out of range; clamped");
        return *whole < lo ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return static_cast<I>(value.get<std::int64_t>());  // exact, no long double rounding
    }
    return static_cast<I>(*whole);
}

// Streams the text without building anything and stops at the first broken
// limit; a syntax error ends the pass quietly (the real parse reports it).
class LimitCheck final : public nlohmann::json_sax<JsonMap> {
public:
    explicit LimitCheck(const JsonLimits& limits) : limits_(limits) {}

    const std::optional<std::string>& Broken() const { return broken_; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        // The counter is pushed before Open tests the depth, and end_object pops it, so
        // members_.back() in key() is the count of the innermost object.
        members_.push_back(0);
        return Open();
    }
    bool key(string_t&) override {
        // A cap of 0 skips the count altogether. Otherwise the count goes up before the test, so
        // with a cap of 1024 the 1025th key stops the pass. Repeated keys count each time.
        if (limits_.max_members != 0 && ++members_.back() > limits_.max_members) {
            broken_ = "an object has more than " + std::to_string(limits_.max_members) + " members";
            return false;
        }
        return true;
    }
    bool end_object() override {
        members_.pop_back();
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        members_.push_back(0);
        return Open();
    }
    bool end_array() override {
        members_.pop_back();
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool Open() {
        // With max_depth 64 the 64th open container passes and the 65th is refused. depth_ is not
        // put back on refusal, because returning false ends the pass.
        if (++depth_ > limits_.max_depth) {
            broken_ = "it nests deeper than " + std::to_string(limits_.max_depth) + " levels";
            return false;
        }
        return true;
    }

    // Held by reference, so the limits must outlive the check.
    const JsonLimits& limits_;
    int depth_ = 0;
    std::vector<std::size_t> members_;  // per open container; arrays keep 0
    std::optional<std::string> broken_;
};

// Checks the limits, then parses. The reason starts with "is" because ParseLimited puts the text's
// name in front of it. error must not be null, since it is written without a test.
template <class J>
std::optional<J> ParseQuietly(std::string_view text, const JsonLimits& limits, std::string* error) {
    if (const auto broken = CheckJsonLimits(text, limits)) {
        *error = "is refused: " + *broken;
        return std::nullopt;
    }
    // With exceptions off, a syntax error yields a discarded value instead of a throw, hence the
    // test that follows.
    J parsed = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        *error = "is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

template <class J>
std::optional<J> ParseLimited(std::string_view text, std::string_view what,
                              const JsonLimits& limits) {
    std::string error;
    auto parsed = ParseQuietly<J>(text, limits, &error);
    if (!parsed) Log::Error("JSON: " + std::string(what) + " " + error);
    return parsed;
}

}  // namespace

std::optional<std::string> CheckJsonLimits(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.max_bytes) {
        return "it is " + std::to_string(text.size()) + " bytes, over the limit of " +
               std::to_string(limits.max_bytes);
    }
    LimitCheck check(limits);
    (void)JsonMap::sax_parse(text.begin(), text.end(), &check, nlohmann::json::input_format_t::json,
                             /*strict=*/true);
    return check.Broken();
}

std::optional<Json> ParseJson(std::string_view text, std::string_view what,
                              const JsonLimits& limits) {
    return ParseLimited<Json>(text, what, limits);
}

std::optional<JsonMap> ParseJsonMap(std::string_view text, std::string_view what,
                                    const JsonLimits& limits) {
    return ParseLimited<JsonMap>(text, what, limits);
}

std::optional<Json> TryParseJson(std::string_view text, const JsonLimits& limits,
                                 std::string* error) {
    // ParseQuietly writes its reason through the pointer, so a caller that passes null gets this
    // local string in its place.
    std::string ignored;
    return ParseQuietly<Json>(text, limits, error != nullptr ? error : &ignored);
}

std::optional<std::int64_t> JsonToLong(const Json& value) {
    return ToInteger<std::int64_t>(value);
}
std::optional<int> JsonToInt(const Json& value) {
    return ToInteger<int>(value);
}

std::optional<double> JsonToDouble(const Json& value) {
    if (value.is_number()) return value.get<double>();
    // Text follows the rules of TryParseDouble: "1,234.5" gives 1234.5, and "nan" or "infinity"
    // give non-finite results that callers must expect.
    if (value.is_string()) {
        double parsed = 0.0;
        if (TryParseDouble(value.get_ref<const std::string&>(), parsed)) return parsed;
    }
    return std::nullopt;
}

// The pointer refers into object and holds only while object lives and is not changed. A member
// holding null looks the same as a missing one, which is why the getters stay silent for both.
const Json* FindMember(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

int GetInt(const Json& object, std::string_view key, int fallback) {
    const Json* member = FindMember(object, key);
    if (!member) return fallback;
    // An out-of-range number arrives here already clamped and logged, so it is returned as it is;
    // the fallback is for members with no whole-number reading.
    if (auto value = JsonToInt(*member)) return *value;
    WrongKind(key, *member, "a whole number");
    return fallback;
}

std::int64_t GetLong(const Json& object, std::string_view key, std::int64_t fallback) {
    const Json* member = FindMember(object, key);
    if (!member) return fallback;
    if (auto value = JsonToLong(*member)) return *value;
    WrongKind(key, *member, "a whole number");
    return fallback;
}

double GetDouble(const Json& object, std::string_view key, double fallback) {
    const Json* member = FindMember(object, key);
    if (!member) return fallback;
    if (auto value = JsonToDouble(*member)) return *value;
    WrongKind(key, *member, "a number");
    return fallback;
}

float GetFloat(const Json& object, std::string_view key, float fallback) {
    const Json* member = FindMember(object, key);
    if (!member) return fallback;
    const auto value = JsonToDouble(*member);
    if (!value) {
        WrongKind(key, *member, "a number");
        return fallback;
    }
    // Converting a finite double beyond float's range is undefined, so 1e39 is turned into
    // infinity by hand. NaN and infinity skip this branch and convert normally.
    if (std::isfinite(*value) && std::fabs(*value) > std::numeric_limits<float>::max()) {
        return *value > 0 ? std::numeric_limits<float>::infinity()
                          : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(*value);
}

bool GetBool(const Json& object, std::string_view key, bool fallback) {
    const Json* member = FindMember(object, key);
    if (!member) return fallback;
    if (member->is_boolean()) return member->get<bool>();
    WrongKind(key, *member, "true or false");
    return fallback;
}

std::string GetString(const Json& object, std::string_view key, std::string fallback) {
    const Json* member = FindMember(object, key);
    if (!member) return fallback;
    if (member->is_string()) return member->get<std::string>();
    WrongKind(key, *member, "text");
    return fallback;
}

}  // namespace engine

/*
 * Turns loosely typed JSON values into integers and flags without throwing on a wrong kind. The
 * Read functions chain Member, which finds a value or a shared null, into the To functions, and
 * both integer ones rest on WholeNumber for its clamping. ThroughDouble goes the other way,
 * preparing a number for storage, and NestingDepth measures a tree before others recurse into it.
 */
#include "cardtable/records/record_json.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace records_json {

std::optional<std::int64_t> WholeNumber(const Json& value, std::int64_t lo, std::int64_t hi) {
    // This test must come first, because is_number_integer() is also true for unsigned values and
    // reading one above the signed range as int64 would wrap. The comparison is made unsigned, so
    // hi must not be negative.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(hi) ? hi : std::max(lo, static_cast<std::int64_t>(u));
    }
    if (value.is_number_integer()) {
        return std::clamp(value.get<std::int64_t>(), lo, hi);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) {
            return std::nullopt;
        }
        // Compare in double: 2^63 is exact there, and anything at or past it clamps.
        if (d >= static_cast<double>(hi)) {
            return hi;
        }
        if (d <= static_cast<double>(lo)) {
            return lo;
        }
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

int ToInt(const Json& value) {
    return static_cast<int>(
        WholeNumber(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
            .value_or(0));
}

std::int64_t ToLong(const Json& value) {
    return WholeNumber(value, std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::int64_t>::max())
        .value_or(0);
}

bool ToBool(const Json& value) {
    return value.is_boolean() && value.get<bool>();
}

const Json& Member(const Json& object, std::string_view key) {
    // Static, so the returned reference outlives the call. A found value is a reference into the
    // object and lasts only as long as that object does.
    static const Json null_value;
    if (!object.is_object()) {
        return null_value;
    }
    const auto it = object.find(key);
    return it == object.end() ? null_value : *it;
}

int ReadInt(const Json& object, std::string_view key) {
    return ToInt(Member(object, key));
}
std::int64_t ReadLong(const Json& object, std::string_view key) {
    return ToLong(Member(object, key));
}
bool ReadBool(const Json& object, std::string_view key) {
    return ToBool(Member(object, key));
}

Json ThroughDouble(std::int64_t value) {
    const auto d = static_cast<double>(value);
    // The bound lies just under 2^63, about 9.223e18, so the cast back cannot overflow. For
    // example, 2^53 + 1 comes back as 2^53, while the largest int64 stays a double.
    if (d >= -9.2e18 && d <= 9.2e18) {
        return static_cast<std::int64_t>(d);
    }
    return d;
}

int NestingDepth(const Json& value, int limit) {
    // Holds nodes still to visit with their depth, the root being 1. A bare number gives 0, {}
    // gives 1 and [[5]] gives 2; past the limit the result is limit + 1.
    std::vector<std::pair<const Json*, int>> stack{{&value, 1}};
    int deepest = 0;
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (!node->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth);
        if (deepest > limit) {
            return deepest;
        }
        for (const auto& child : *node) {
            stack.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

}  // namespace records_json

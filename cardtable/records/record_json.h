#pragma once
// Lenient number, flag and text reads shared by the two stored JSON forms.
//
// A missing key, a null or a value of the wrong kind reads as 0, false or "".
// A number that is not a whole value reads as 0 ("3.5" -> 0, "3.0" -> 3);
// whole values past the target's range are clamped to it, so a huge tick
// count becomes the largest 64-bit value instead of wrapping.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"

namespace records_json {

using Json = nlohmann::ordered_json;

// Stored records are read with the usual depth and member limits and room
// for a long undo history.
inline constexpr engine::JsonLimits kRecordLimits{.max_bytes = std::size_t{16} << 20};

// The text as a JSON value; discarded (with a logged reason) when it breaks
// the limits or is not JSON.
inline Json ParseRecord(std::string_view text, std::string_view what) {
    return engine::ParseJson(text, what, kRecordLimits).value_or(Json::value_t::discarded);
}

// The value as a whole number clamped to [lo, hi]; nothing when it is not a
// number or not whole.
std::optional<std::int64_t> WholeNumber(const Json& value, std::int64_t lo, std::int64_t hi);

int ToInt(const Json& value);
std::int64_t ToLong(const Json& value);
bool ToBool(const Json& value);

// The key's value, or null when the key is missing.
const Json& Member(const Json& object, std::string_view key);

int ReadInt(const Json& object, std::string_view key);
std::int64_t ReadLong(const Json& object, std::string_view key);
bool ReadBool(const Json& object, std::string_view key);

// A number through a double, as the saved game writes every number: whole
// doubles are written without a fraction, so a tick count keeps what a double
// holds and still reads back as a whole number.
Json ThroughDouble(std::int64_t value);

// Deepest nesting of arrays and objects, counted without recursion; stops
// counting once past `limit`.
int NestingDepth(const Json& value, int limit);

}  // namespace records_json

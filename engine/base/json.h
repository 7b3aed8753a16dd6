#pragma once
// Reading the game's JSON (records, templates, remote values) without
// exceptions, over nlohmann::ordered_json so members keep their file order
// when a record is written back.
//
// Every parse of outside or refreshable text goes through ParseJson or
// ParseJsonMap, which first measure the text against JsonLimits in one
// streaming pass that builds nothing: text that is too long, nests too deep
// or (ordered form only) holds an object with too many members is refused
// with a logged error naming the limit, before any value is built. Deep
// nesting would otherwise overflow the stack, and the ordered form finds a
// member by a linear search, so its parse time grows with the square of an
// object's member count; the map form (nlohmann::json, a sorted tree) grows
// as n log n and keeps no member cap. Inputs whose order matters use the
// ordered form with its cap; large tables use the map form.
//
// Member reads take a fallback and never throw. A missing or null member
// gives the fallback quietly (optional members are normal); a member of the
// wrong kind gives the fallback and logs a warning naming the key. Number
// rules, chosen to match how the original data was read:
//   int/long  whole numbers; a float with no fraction (3.0) counts, 3.5 does
//             not; numeric text ("12") counts; values past the type's range
//             are clamped to it (logged)
//   float     any number, or numeric text
//   bool      true/false only (0/1 and "true" text are refused)
//   string    strings only

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;
using JsonMap = nlohmann::json;

struct JsonLimits {
    std::size_t max_bytes = std::size_t{1} << 20;
    int max_depth = 64;  // arrays and objects open at once
    // Members of any one object; 0 means no cap.
    std::size_t max_members = 1024;
};

// The limits ParseJsonMap uses unless told otherwise: larger text, no member cap.
inline constexpr JsonLimits kJsonMapLimits{.max_bytes = std::size_t{8} << 20, .max_members = 0};

// Why the text breaks a limit, or nothing when it keeps them all. Text that
// is not JSON at all keeps the limits here; the parse reports it.
std::optional<std::string> CheckJsonLimits(std::string_view text, const JsonLimits& limits);

// Parses text; on a broken limit or a syntax error logs it with `what` (a
// file or key name) and returns nothing.
std::optional<Json> ParseJson(std::string_view text, std::string_view what = "JSON",
                              const JsonLimits& limits = {});
std::optional<JsonMap> ParseJsonMap(std::string_view text, std::string_view what = "JSON",
                                    const JsonLimits& limits = kJsonMapLimits);
// ParseJson for callers that report the failure themselves: nothing is
// logged, and `error` gets the reason.
std::optional<Json> TryParseJson(std::string_view text, const JsonLimits& limits,
                                 std::string* error);

// Value conversions under the rules above, for array elements and the like.
std::optional<std::int64_t> JsonToLong(const Json& value);
std::optional<int> JsonToInt(const Json& value);
std::optional<double> JsonToDouble(const Json& value);

int GetInt(const Json& object, std::string_view key, int fallback = 0);
std::int64_t GetLong(const Json& object, std::string_view key, std::int64_t fallback = 0);
float GetFloat(const Json& object, std::string_view key, float fallback = 0.0f);
double GetDouble(const Json& object, std::string_view key, double fallback = 0.0);
bool GetBool(const Json& object, std::string_view key, bool fallback = false);
std::string GetString(const Json& object, std::string_view key, std::string fallback = "");

// The member, or null when `object` is not an object or lacks it.
const Json* FindMember(const Json& object, std::string_view key);

}  // namespace engine

// JSON text from outside, in both forms: the limits, the parse and the
// lenient member reads must never crash, and the limits must hold for
// whatever parses.
#include <cstddef>
#include <cstdint>

#include "engine/base/json.h"
#include "fuzz_support.h"

namespace {

// Runs the input through both JSON parsers and traps if the map form accepts text that
// CheckJsonLimits turned down or that nests past max_depth. Depth measures the nesting by
// recursion: a scalar counts 0 and a container one more than its deepest child, so [] gives 1 and
// [[1]] gives 2.
int Depth(const engine::JsonMap& value) {
    int deepest = 0;
    if (value.is_structured()) {
        for (const auto& child : value) deepest = std::max(deepest, Depth(child));
        return deepest + 1;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const auto text = fuzz::Text(data, size);
    const bool within = !engine::CheckJsonLimits(text, engine::kJsonMapLimits).has_value();
    if (const auto map = engine::ParseJsonMap(text, "fuzz")) {
        // The check goes one way: text within the limits may still fail to parse, but text outside
        // them must not yield a map.
        if (!within || Depth(*map) > engine::kJsonMapLimits.max_depth) __builtin_trap();
        (void)map->dump(-1, ' ', false, engine::JsonMap::error_handler_t::replace);
    }
    if (const auto ordered = engine::ParseJson(text, "fuzz")) {
        // The root may be an array or a scalar here, so the keyed reads must cope with a value
        // that has no members.
        for (const char* key : {"a", "value", "0"}) {
            (void)engine::GetInt(*ordered, key);
            (void)engine::GetLong(*ordered, key);
            (void)engine::GetFloat(*ordered, key);
            (void)engine::GetDouble(*ordered, key);
            (void)engine::GetBool(*ordered, key);
            (void)engine::GetString(*ordered, key);
        }
        if (ordered->is_array()) {
            for (const auto& element : *ordered) {
                (void)engine::JsonToInt(element);
                (void)engine::JsonToDouble(element);
            }
        }
    }
    return 0;
}

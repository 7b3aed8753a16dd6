#pragma once
// The version of this engine layer as outside services see it. The bundle
// download service gets it as one path segment of every request, so it can
// keep bundles built for an older engine apart from the current ones. Raise
// it when the bundle format or the encoding of an asset kind changes.

#include <string_view>

namespace engine {

inline constexpr std::string_view kEngineVersion = "1.0.0";

}  // namespace engine

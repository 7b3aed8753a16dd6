// Bone-animation text from a template or bundle: the reader must never crash
// or run long, and a rig it accepts must keep its promises: parents before
// children, keys sorted and non-empty, durations finite, and sampling any
// time gives finite values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "engine/skeleton/skeleton_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto rig = engine::SkeletonData::Read(text, &error);
    if (!rig) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (rig->bones.empty() || rig->bones.size() > engine::SkeletonData::kMaxBones) __builtin_trap();
    for (std::size_t i = 0; i < rig->bones.size(); ++i) {
        if (rig->bones[i].parent >= static_cast<int>(i)) __builtin_trap();
    }
    for (const auto& animation : rig->animations) {
        if (!std::isfinite(animation.duration) || animation.duration < 0) __builtin_trap();
        for (const auto& bone : animation.bones) {
            if (bone.bone < 0 || bone.bone >= static_cast<int>(rig->bones.size())) __builtin_trap();
            for (const auto* timeline : {&bone.translate, &bone.rotate, &bone.scale, &bone.alpha}) {
                if (!*timeline) continue;
                const auto& keys = (*timeline)->keys;
                if (keys.empty()) __builtin_trap();
                for (std::size_t k = 1; k < keys.size(); ++k) {
                    if (keys[k].time < keys[k - 1].time) __builtin_trap();
                }
                for (float t : {-1.0f, 0.0f, animation.duration * 0.5f, animation.duration + 1}) {
                    const auto v = (*timeline)->Sample(t);
                    if (!std::isfinite(v.x) || !std::isfinite(v.y)) __builtin_trap();
                }
            }
        }
    }
    return 0;
}

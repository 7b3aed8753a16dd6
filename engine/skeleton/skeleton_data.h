#pragma once
// SkeletonData: a keyframed bone animation as authored in JSON, checked and
// ready to play (SkeletonAnimation, skeleton_animation.h, plays it).
//
// Format (all members optional unless said; units are canvas units,
// degrees and seconds; y points up):
//
//   {"bones": [                                   required, 1..256 bones
//      {"name": "root"},                          names unique, <= 64 bytes
//      {"name": "ribbon", "parent": "root",       a parent comes earlier
//       "x": 0, "y": 40, "rotation": 0, "scale": [1, 1],   the setup pose
//       "attachment": {"sprite": "ribbon.png", "size": [640, 180],
//                      "color": "#FFFFFFFF"}},
//      {"name": "title", "parent": "ribbon",
//       "attachment": {"text": "You Win!", "localization_key": "...",
//                      "font": "DejaVuSans-Bold", "font_size": 72,
//                      "size": [600, 100], "color": "#FFFFFF"}}],
//    "animations": {
//      "play": {"duration": 1.2,                  default: the last key's time
//        "bones": {"ribbon": {
//          "translate": [{"time": 0, "value": [0, -80], "curve": "back_out"}, ...],
//          "rotate":    [{"time": 0, "value": -8}, ...],
//          "scale":     [{"time": 0, "value": [0, 0]}, ...],
//          "alpha":     [{"time": 0, "value": 0}, ...]}}}}}
//
// A key's curve shapes the way from it to the next key: "linear"
// (default), "stepped" (hold), "ease_in", "ease_out", "ease_in_out",
// "back_out" (overshoots, for pops). Animated values combine with the setup
// pose: translate and rotate add to it, scale multiplies it, alpha replaces
// the attachment colour's alpha.
//
// Reading is outside input (a template or bundle may carry it): the text is
// refused past 1 MiB or 32 levels of nesting, past 256 bones, 64
// animations, 4096 keys per timeline or 65536 keys in all; numbers must be
// finite; a bone whose parent is unknown or later, a duplicate name or a
// value of the wrong kind is an error naming where it is. Keys are sorted by
// time. Animations naming unknown bones skip those timelines (a warning
// each), so a trimmed rig still plays.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/core/math.h"

namespace engine {

enum class KeyCurve { Linear, Stepped, EaseIn, EaseOut, EaseInOut, BackOut };

// One key of a timeline: up to two values (x, y for translate and scale).
struct SkeletonKey {
    float time = 0;
    Vec2 value;
    KeyCurve curve = KeyCurve::Linear;
};

struct SkeletonTimeline {
    std::vector<SkeletonKey> keys;  // sorted by time; never empty
    // The value at `time`: the first key's before it, the last key's after.
    Vec2 Sample(float time) const;
};

struct SkeletonBoneTimelines {
    int bone = -1;  // index into SkeletonData::bones
    std::optional<SkeletonTimeline> translate, rotate, scale, alpha;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;
    std::vector<SkeletonBoneTimelines> bones;
};

struct SkeletonAttachment {
    enum class Kind { None, Sprite, Text };
    Kind kind = Kind::None;
    std::string sprite;  // a sprite name, resolved when the rig is built
    std::string text, localization_key, font = "DejaVuSans-Bold";
    int font_size = 48;
    Vec2 size{0, 0};  // 0: the sprite's native size
    Color color = Color::White();
};

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // an earlier bone, or -1 for a root
    Vec2 position{0, 0};
    float rotation = 0;
    Vec2 scale{1, 1};
    SkeletonAttachment attachment;
};

struct SkeletonData {
    static constexpr std::size_t kMaxTextBytes = 1 << 20;
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxBones = 256;
    static constexpr std::size_t kMaxAnimations = 64;
    static constexpr std::size_t kMaxKeysPerTimeline = 4096;
    static constexpr std::size_t kMaxKeys = 65536;
    static constexpr std::size_t kMaxNameBytes = 64;

    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonAnimationData> animations;

    // The checked rig, or nothing with the reason in `error` (see the top).
    static std::optional<SkeletonData> Read(std::string_view text, std::string* error = nullptr);
    static std::optional<SkeletonData> FromJson(const Json& json, std::string* error = nullptr);

    // -1 when there is no such bone.
    int FindBone(std::string_view name) const;
    const SkeletonAnimationData* FindAnimation(std::string_view name) const;
};

}  // namespace engine

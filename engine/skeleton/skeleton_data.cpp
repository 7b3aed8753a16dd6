/*
 * Turns JSON text into a checked SkeletonData and samples its timelines. Read limits size and
 * nesting before parsing, then FromJson hands the tree to a Reader, which reads the bones first
 * and the animations after, since those look bones up by name. The first failure ends the read and
 * its message is the one reported, so a caller gets a whole rig or none. The result keeps the
 * promises that playback relies on: parents precede children, and timelines are non-empty and
 * sorted by time. Sample and Shape then work out a value between two keys.
 */
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/log.h"

namespace engine {
namespace {

// Deepest nesting of arrays and objects, counted outside strings; stops
// early once past the limit so a hostile text costs one pass at most.
int NestingDepth(std::string_view text, int limit) {
    // Brackets inside strings do not count, so [{"a":"]]"}] has depth 2, and the escape flag keeps
    // \" from ending a string early. A stray closer can take the depth below zero, but such text
    // is not JSON and the parse refuses it.
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Each method checks one kind of value, writes it to `out` and returns false through Fail when it
// is refused. One Reader serves one rig, because the key total runs across all its animations.
class Reader {
public:
    explicit Reader(std::string* error) : error_(error) {}

    // Only the first message is kept, so the innermost and most exact one wins over what callers
    // add on the way out. This needs the string to be empty at the start, which Read and FromJson
    // see to. Returning false lets a check fail in one statement.
    bool Fail(const std::string& where, const std::string& what) {
        if (error_ && error_->empty()) *error_ = where + ": " + what;
        return false;
    }

    bool Number(const Json& v, const std::string& where, float& out) {
        if (!v.is_number()) return Fail(where, "not a number");
        const double d = v.get<double>();
        // The range is checked on the double, before narrowing to float. The bound also keeps
        // later casts to int in range.
        if (!std::isfinite(d) || std::fabs(d) > 1e9) return Fail(where, "not a finite number");
        out = static_cast<float>(d);
        return true;
    }

    // A scale of 1.5 reads as {1.5, 1.5}. On failure `out` may be half written, which does no harm
    // because the whole read is then given up.
    bool Pair(const Json& v, const std::string& where, Vec2& out) {
        if (v.is_number()) {  // one number stands for both (a uniform scale)
            float f = 0;
            if (!Number(v, where, f)) return false;
            out = {f, f};
            return true;
        }
        if (!v.is_array() || v.size() != 2) return Fail(where, "not [x, y]");
        return Number(v[0], where, out.x) && Number(v[1], where, out.y);
    }

    bool Text(const Json& v, const std::string& where, std::string& out, std::size_t limit) {
        if (!v.is_string()) return Fail(where, "not a string");
        out = v.get<std::string>();
        // The limit counts bytes, not characters, so accented or non-Latin text reaches it sooner.
        if (out.size() > limit) return Fail(where, "longer than " + std::to_string(limit));
        return true;
    }

    bool OptionalNumber(const Json& o, const char* key, const std::string& where, float& out) {
        const Json* v = FindMember(o, key);
        // An absent or null member counts as success and leaves `out` as the caller set it, so
        // defaults go in before the call.
        return !v || v->is_null() || Number(*v, where + "." + key, out);
    }

    // The order of the checks settles the kind: with both a sprite and a text the attachment is a
    // Text, and a localization key alone is enough to make it one.
    bool Attachment(const Json& a, const std::string& where, SkeletonAttachment& out) {
        if (!a.is_object()) return Fail(where, "not an object");
        if (const Json* s = FindMember(a, "sprite")) {
            if (!Text(*s, where + ".sprite", out.sprite, 512)) return false;
            out.kind = SkeletonAttachment::Kind::Sprite;
        }
        if (const Json* t = FindMember(a, "text")) {
            if (!Text(*t, where + ".text", out.text, 512)) return false;
            out.kind = SkeletonAttachment::Kind::Text;
        }
        if (const Json* k = FindMember(a, "localization_key")) {
            if (!Text(*k, where + ".localization_key", out.localization_key, kNameLimit))
                return false;
            out.kind = SkeletonAttachment::Kind::Text;
        }
        if (const Json* f = FindMember(a, "font")) {
            if (!Text(*f, where + ".font", out.font, kNameLimit)) return false;
        }
        if (const Json* f = FindMember(a, "font_size")) {
            float size = 0;
            if (!Number(*f, where + ".font_size", size)) return false;
            // Fractions are cut off before clamping: 12.9 gives 12, 0.5 gives 1 and 900 gives 512.
            out.font_size = std::clamp(static_cast<int>(size), 1, 512);
        }
        if (const Json* s = FindMember(a, "size")) {
            if (!Pair(*s, where + ".size", out.size)) return false;
            // Negative sides become 0, which for a sprite means taking the sprite's own size when
            // the rig is built.
            out.size = {std::max(0.0f, out.size.x), std::max(0.0f, out.size.y)};
        }
        if (const Json* c = FindMember(a, "color")) {
            if (!ColorValue(*c, where + ".color", out.color)) return false;
        }
        return true;
    }

    bool ColorValue(const Json& v, const std::string& where, Color& out) {
        if (v.is_string()) {
            // The length is tested before s[0] is read, and the digits before std::stoi, which
            // throws on text without a number and quietly stops at the first bad character.
            const std::string s = v.get<std::string>();
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
                s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
                return Fail(where, "not #RRGGBB or #RRGGBBAA");
            }
            auto byte = [&s](std::size_t at) {
                return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
            };
            // "#FF8000" gives 1, 128/255 (about 0.5) and 0, with alpha 1 because there is no
            // fourth pair.
            out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return true;
        }
        if (!v.is_array() || v.size() != 4) return Fail(where, "not a colour");
        // The array form needs all four components, alpha included. Values outside 0 to 1 are
        // clamped, not refused.
        float c[4] = {};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!Number(v[i], where, c[i])) return false;
            c[i] = std::clamp(c[i], 0.0f, 1.0f);
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    bool Curve(const Json& v, const std::string& where, KeyCurve& out) {
        static constexpr std::pair<std::string_view, KeyCurve> kCurves[] = {
            {"linear", KeyCurve::Linear},         {"stepped", KeyCurve::Stepped},
            {"ease_in", KeyCurve::EaseIn},        {"ease_out", KeyCurve::EaseOut},
            {"ease_in_out", KeyCurve::EaseInOut}, {"back_out", KeyCurve::BackOut}};
        if (!v.is_string()) return Fail(where, "not a curve name");
        // Names match exactly, case included. An unknown name refuses the rig instead of falling
        // back to linear.
        for (const auto& [name, curve] : kCurves) {
            if (v.get<std::string>() == name) {
                out = curve;
                return true;
            }
        }
        return Fail(where, "unknown curve \"" + v.get<std::string>() + "\"");
    }

    // Fills `out` only once every key has passed, and then with at least one key in time order.
    // `pair` tells whether values have two components (translate, scale) or one (rotate, alpha).
    bool Timeline(const Json& keys, const std::string& where, bool pair,
                  std::optional<SkeletonTimeline>& out) {
        if (!keys.is_array() || keys.empty()) return Fail(where, "not a list of keys");
        if (keys.size() > SkeletonData::kMaxKeysPerTimeline) return Fail(where, "too many keys");
        // Both limits are tested before any key of this list is read, so an oversized list costs
        // no work.
        total_keys_ += keys.size();
        if (total_keys_ > SkeletonData::kMaxKeys) return Fail(where, "too many keys in all");
        SkeletonTimeline timeline;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            const Json& k = keys[i];
            if (!k.is_object()) return Fail(at, "not a key");
            SkeletonKey key;
            if (!OptionalNumber(k, "time", at, key.time)) return false;
            if (key.time < 0) return Fail(at + ".time", "negative");
            const Json* value = FindMember(k, "value");
            if (!value) return Fail(at, "no value");
            if (pair) {
                if (!Pair(*value, at + ".value", key.value)) return false;
            } else {
                if (!Number(*value, at + ".value", key.value.x)) return false;
                // A single value is copied to y too, though the rotate and alpha timelines are
                // read through x alone.
                key.value.y = key.value.x;
            }
            if (const Json* c = FindMember(k, "curve")) {
                if (!Curve(*c, at + ".curve", key.curve)) return false;
            }
            timeline.keys.push_back(key);
        }
        // Keys may be written in any order. The sort must be stable so that keys sharing a time
        // stay as written: two keys at time 1 make a jump, arriving at the first value and going
        // on from the second.
        std::stable_sort(
            timeline.keys.begin(), timeline.keys.end(),
            [](const SkeletonKey& a, const SkeletonKey& b) { return a.time < b.time; });
        out = std::move(timeline);
        return true;
    }

    // The comma expressions record the message and then yield nullopt, since Fail itself returns a
    // bool.
    std::optional<SkeletonData> Rig(const Json& root) {
        if (!root.is_object()) return Fail("skeleton", "not a JSON object"), std::nullopt;
        SkeletonData data;
        const Json* bones = FindMember(root, "bones");
        if (!bones || !bones->is_array() || bones->empty()) {
            return Fail("bones", "missing or empty"), std::nullopt;
        }
        if (bones->size() > SkeletonData::kMaxBones) return Fail("bones", "too many"), std::nullopt;
        for (std::size_t i = 0; i < bones->size(); ++i) {
            const std::string where = "bones[" + std::to_string(i) + "]";
            const Json& b = (*bones)[i];
            if (!b.is_object()) return Fail(where, "not an object"), std::nullopt;
            SkeletonBoneData bone;
            const Json* name = FindMember(b, "name");
            // A name that is too long or not a string has already been reported by Text, so the
            // "missing" below shows only for an absent or empty one.
            if (!name || !Text(*name, where + ".name", bone.name, kNameLimit) ||
                bone.name.empty()) {
                return Fail(where + ".name", "missing"), std::nullopt;
            }
            if (data.FindBone(bone.name) >= 0) {
                return Fail(where, "a second bone \"" + bone.name + "\""), std::nullopt;
            }
            if (const Json* parent = FindMember(b, "parent"); parent && !parent->is_null()) {
                std::string parent_name;
                if (!Text(*parent, where + ".parent", parent_name, kNameLimit)) return std::nullopt;
                // data holds just the bones read so far, so a parent must be listed before its
                // child. That rules out cycles and a bone being its own parent, and lets playback
                // go through the bones in one forward pass.
                bone.parent = data.FindBone(parent_name);
                if (bone.parent < 0) {
                    return Fail(where + ".parent", "no earlier bone \"" + parent_name + "\""),
                           std::nullopt;
                }
            }
            if (!OptionalNumber(b, "x", where, bone.position.x) ||
                !OptionalNumber(b, "y", where, bone.position.y) ||
                !OptionalNumber(b, "rotation", where, bone.rotation)) {
                return std::nullopt;
            }
            if (const Json* s = FindMember(b, "scale")) {
                if (!Pair(*s, where + ".scale", bone.scale)) return std::nullopt;
            }
            if (const Json* a = FindMember(b, "attachment")) {
                if (!Attachment(*a, where + ".attachment", bone.attachment)) return std::nullopt;
            }
            data.bones.push_back(std::move(bone));
        }
        if (const Json* animations = FindMember(root, "animations")) {
            if (!animations->is_object()) return Fail("animations", "not an object"), std::nullopt;
            if (animations->size() > SkeletonData::kMaxAnimations) {
                return Fail("animations", "too many"), std::nullopt;
            }
            for (const auto& [name, a] : animations->items()) {
                if (!Animation(data, name, a)) return std::nullopt;
            }
        }
        return data;
    }

    // Reads one animation and appends it to data. It needs the bones to be complete, as timelines
    // store a bone's index, not its name.
    bool Animation(SkeletonData& data, const std::string& name, const Json& a) {
        const std::string where = "animations." + name;
        if (name.empty() || name.size() > kNameLimit) return Fail(where, "bad name");
        if (!a.is_object()) return Fail(where, "not an object");
        SkeletonAnimationData animation;
        animation.name = name;
        // -1 marks "not given". An explicit 0 is kept, while an absent, null or negative duration
        // falls back to the last key.
        float duration = -1;
        if (!OptionalNumber(a, "duration", where, duration)) return false;
        float last_key = 0;
        if (const Json* bones = FindMember(a, "bones")) {
            if (!bones->is_object()) return Fail(where + ".bones", "not an object");
            for (const auto& [bone_name, timelines] : bones->items()) {
                const std::string at = where + ".bones." + bone_name;
                if (!timelines.is_object()) return Fail(at, "not an object");
                SkeletonBoneTimelines entry;
                entry.bone = data.FindBone(bone_name);
                if (entry.bone < 0) {
                    // A missing bone costs only its own keys, so an animation can still be used
                    // with a rig that lacks it. Those keys are not checked, and they count neither
                    // towards the total nor the duration.
                    Log::Warning("Skeleton " + at + ": no such bone; its keys are skipped");
                    continue;
                }
                // Pairs each JSON member with the field it fills, so one loop reads every kind of
                // timeline. A new kind needs a row here and a step in SkeletonAnimation::Apply.
                struct Kind {
                    const char* key;
                    bool pair;
                    std::optional<SkeletonTimeline> SkeletonBoneTimelines::*member;
                };
                static constexpr Kind kKinds[] = {
                    {"translate", true, &SkeletonBoneTimelines::translate},
                    {"rotate", false, &SkeletonBoneTimelines::rotate},
                    {"scale", true, &SkeletonBoneTimelines::scale},
                    {"alpha", false, &SkeletonBoneTimelines::alpha}};
                for (const Kind& kind : kKinds) {
                    const Json* keys = FindMember(timelines, kind.key);
                    if (!keys) continue;
                    if (!Timeline(*keys, at + "." + kind.key, kind.pair, entry.*kind.member)) {
                        return false;
                    }
                    // back() is the latest key because Timeline sorted the list, and it exists
                    // because an empty list is refused.
                    last_key = std::max(last_key, (entry.*kind.member)->keys.back().time);
                }
                animation.bones.push_back(std::move(entry));
            }
        }
        // With the last key at 1.2, no duration gives 1.2; a duration of 2 holds the final pose
        // for the remaining 0.8, and one of 1 cuts the end off.
        animation.duration = duration >= 0 ? duration : last_key;
        data.animations.push_back(std::move(animation));
        return true;
    }

private:
    static constexpr std::size_t kNameLimit = SkeletonData::kMaxNameBytes;
    std::string* error_;
    std::size_t total_keys_ = 0;
};

// Maps progress between two keys, 0 to 1, to the share of the change made so far. At 0.5, EaseIn
// gives 0.25 and EaseOut 0.75.
float Shape(KeyCurve curve, float t) {
    switch (curve) {
        case KeyCurve::Linear: return t;
        // Holds the earlier key's value for the whole span; the new value comes when Sample
        // reaches the next key.
        case KeyCurve::Stepped: return 0;
        case KeyCurve::EaseIn: return t * t;
        case KeyCurve::EaseOut: return 1 - (1 - t) * (1 - t);
        // The halves meet at 0.5, where both formulas give 0.5.
        case KeyCurve::EaseInOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case KeyCurve::BackOut: {
            constexpr float s = 1.70158f;
            const float u = t - 1;
            // Starts at 0 and ends at 1 but passes 1 on the way: at t = 0.5 it gives about 1.09.
            // Sampled values can therefore go beyond their keys, which is one reason alpha is
            // clamped when applied.
            return 1 + u * u * ((s + 1) * u + s);
        }
    }
    return t;
}

}  // namespace

// Times outside the keys take the nearest end value, without extrapolation. These early returns
// also guarantee that the search below finds a key on both sides.
Vec2 SkeletonTimeline::Sample(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The last key at or before `time`.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const SkeletonKey& k) { return t < k.time; });
    const SkeletonKey& a = *(next - 1);
    const SkeletonKey& b = *next;
    const float span = b.time - a.time;
    // The earlier key's curve shapes the span, so the last key's curve has no effect. With linear
    // keys of 0 at time 0 and 10 at time 2, time 0.5 gives t = 0.25 and the value 2.5.
    const float t = span > 0 ? Shape(a.curve, (time - a.time) / span) : 1.0f;
    return {a.value.x + (b.value.x - a.value.x) * t, a.value.y + (b.value.y - a.value.y) * t};
}

// The cheap checks come first, so text that is too large or too deep is never parsed. A caller
// that passes no error string gets a local one, as the steps below write to it without testing for
// null.
std::optional<SkeletonData> SkeletonData::Read(std::string_view text, std::string* error) {
    std::string local;
    std::string* why = error ? error : &local;
    why->clear();
    if (text.size() > kMaxTextBytes) {
        *why = "skeleton: the text is larger than 1 MiB";
        return std::nullopt;
    }
    if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
        *why = "skeleton: nested deeper than " + std::to_string(kMaxDepth);
        return std::nullopt;
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        *why = "skeleton: not JSON";
        return std::nullopt;
    }
    return FromJson(json, why);
}

// Also takes JSON that is already parsed. The text size and nesting limits belong to Read and are
// not applied here, while the limits on bones, keys and names are.
std::optional<SkeletonData> SkeletonData::FromJson(const Json& json, std::string* error) {
    std::string local;
    std::string* why = error ? error : &local;
    why->clear();
    return Reader(why).Rig(json);
}

// Returns the index that parents and timelines refer to, or -1. While a rig is being read it sees
// only the bones added so far, which the duplicate and parent checks use.
int SkeletonData::FindBone(std::string_view name) const {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into `animations` and holds only while that vector is unchanged. Playing
// tracks keep such pointers, which is why the component shares ownership of constant data.
const SkeletonAnimationData* SkeletonData::FindAnimation(std::string_view name) const {
    for (const auto& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

}  // namespace engine

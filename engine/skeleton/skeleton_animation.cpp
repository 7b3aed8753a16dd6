/*
 * Builds a rig as a tree of bone objects and poses it from the animations on its tracks.
 * SetSkeletonData swaps the rig and has BuildRig make the objects; after that Update feeds scaled
 * time to Advance, which moves the track clocks, has Apply write the pose and then tells the
 * listeners. bones_ runs parallel to data_->bones, with a parent at a lower index than its
 * children, and the loops in BuildRig and Apply depend on both. Tracks point straight into data_,
 * so they must not outlive it.
 */
#include "engine/skeleton/skeleton_animation.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/templates/component_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine {

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<const SkeletonData> data,
                                        const SpriteLookup& sprites) {
    // Only the roots are destroyed by hand, since the other bone objects were created beneath
    // them. A root that is already gone gives a null handle and is passed over.
    for (const SkeletonBone& bone : bones_) {
        if (bone.parent_ < 0) {
            if (Object* o = bone.object_.Get()) Object::Destroy(o);
        }
    }
    bones_.clear();
    // Tracks hold raw pointers into the old data, so they are emptied before data_ lets go of it.
    tracks_.clear();
    data_ = std::move(data);
    if (data_) BuildRig(sprites);
    Apply();
}

void SkeletonAnimation::BuildRig(const SpriteLookup& sprites) {
    bones_.resize(data_->bones.size());
    for (std::size_t i = 0; i < data_->bones.size(); ++i) {
        const SkeletonBoneData& source = data_->bones[i];
        SkeletonBone& bone = bones_[i];
        bone.name_ = source.name;
        bone.parent_ = source.parent;
        // The parent's object exists by now because the reader accepts only an earlier bone as a
        // parent. A root goes under the component's own object.
        Object* parent = source.parent >= 0 ? bones_[source.parent].object_.Get() : GetObject();
        Object* object = Object::Create(source.name, parent);
        RectTransform& rect = object->Rect();
        // With anchors and pivot in the middle, the anchored position that Apply writes is the
        // offset from the parent's centre to the bone's.
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect.SetPivot({0.5f, 0.5f});
        const SkeletonAttachment& a = source.attachment;
        Graphic* graphic = nullptr;
        if (a.kind == SkeletonAttachment::Kind::Sprite) {
            auto* image = object->AddComponent<Image>();
            image->SetSprite(sprites ? sprites(a.sprite) : nullptr);
            if (!image->sprite) {
                Log::Warning("Skeleton: missing sprite \"" + a.sprite + "\" on bone \"" +
                             source.name + "\"; it draws as its colour");
            }
            Vec2 size = a.size;
            // One missing side is enough to take both from the sprite: 40 by 0 with a 64 by 32
            // sprite becomes 64 by 32.
            if ((size.x <= 0 || size.y <= 0) && image->sprite) {
                size = {image->sprite->Width(), image->sprite->Height()};
            }
            rect.SetSizeDelta(size);
            graphic = image;
        } else if (a.kind == SkeletonAttachment::Kind::Text) {
            auto* text = object->AddComponent<Text>();
            text->SetText(a.text);
            text->localization_key = a.localization_key;
            text->SetFont(a.font);
            text->SetFontSize(a.font_size);
            // A longer translation shrinks to its box instead of spilling out.
            text->SetBestFit(true);
            text->SetMaxSize(a.font_size);
            // Integer halving turns 25 into 12 and would turn 1 into 0, hence the lower bound.
            text->SetMinSize(std::max(1, a.font_size / 2));
            text->SetAlignment(TextAnchor::MiddleCenter);
            text->SetWrap(false);
            rect.SetSizeDelta(a.size);
            graphic = text;
        }
        if (graphic) {
            graphic->SetColor(a.color);
            graphic->raycast_target = false;
            bone.graphic_ = Handle<Graphic>(graphic);
        }
        bone.object_ = object->GetHandle();
    }
}

// Starting the animation a track already plays restarts it and lets it raise `complete` again.
// Apply runs at once, so the first frame shows without waiting for the next Update.
bool SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loop) {
    const SkeletonAnimationData* animation = data_ ? data_->FindAnimation(name) : nullptr;
    if (!animation || track < 0 || track > 15) {
        Log::Warning("Skeleton on \"" + GetObject()->Name() + "\": no animation \"" +
                     std::string(name) + "\" for track " + std::to_string(track));
        return false;
    }
    // Asking for track 3 on an empty list makes four entries; 0 to 2 have no animation and are
    // skipped everywhere.
    if (tracks_.size() <= static_cast<std::size_t>(track)) tracks_.resize(track + 1);
    tracks_[track] = Track{animation, 0, loop, false, ++serial_};
    Apply();
    return true;
}

// Empties the entry rather than erasing it, so higher tracks keep their numbers. Nothing is posed
// here: the bones stay put until the next Apply, which starts from the setup pose without this
// track.
void SkeletonAnimation::ClearTrack(int track) {
    if (track >= 0 && static_cast<std::size_t>(track) < tracks_.size()) tracks_[track] = Track{};
}

// A non-looping animation that has ended is still named, as it stays on its track.
std::string SkeletonAnimation::CurrentAnimation(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return "";
    const Track& t = tracks_[track];
    return t.animation ? t.animation->name : "";
}

float SkeletonAnimation::TrackTime(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return 0;
    return tracks_[track].time;
}

// The pointer leads into bones_, so it must not be kept across a SetSkeletonData call.
const SkeletonBone* SkeletonAnimation::FindBone(std::string_view name) const {
    for (const SkeletonBone& bone : bones_) {
        if (bone.name_ == name) return &bone;
    }
    return nullptr;
}

void SkeletonAnimation::Update() {
    Advance(FrameClock::Get().delta * time_scale);
}

void SkeletonAnimation::Advance(float seconds) {
    // Written as a negation so that NaN also becomes 0, as a negative step does; tracks never run
    // backwards.
    if (!(seconds > 0)) seconds = 0;
    struct Ended {
        int track;
        std::string name;
        unsigned serial;
    };
    // Notices are gathered first and raised after the loop, because a listener may resize tracks_
    // or replace the rig. The name is copied for the same reason: the data that holds it may be
    // released.
    std::vector<Ended> ended;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        Track& t = tracks_[i];
        // A finished track stops counting time but keeps its animation, so Apply goes on holding
        // its last frame.
        if (!t.animation || t.done) continue;
        const float duration = t.animation->duration;
        t.time += seconds;
        if (t.time < duration) continue;
        if (!t.loop) {
            t.time = duration;
            t.done = true;
            ended.push_back({static_cast<int>(i), t.animation->name, t.serial});
        } else if (duration > 0) {
            // One notice per frame however many rounds a long frame spans.
            t.time = std::fmod(t.time, duration);
            // With a duration of 2, a clock at 1.9 that gains 3.5 reaches 5.4 and wraps to 1.4,
            // with a single notice.
            ended.push_back({static_cast<int>(i), t.animation->name, t.serial});
        } else {
            // A looping animation of no length has no rounds to report, and fmod by zero would
            // give NaN.
            t.time = 0;
        }
    }
    // Posed before the notices, so listeners see the bones where the ended round left them.
    Apply();
    const Handle<Component> self(this);
    for (const Ended& e : ended) {
        if (!self.Get()) return;  // a listener destroyed the rig
        complete.Invoke(e.track, e.name);
    }
}

// Works out the whole pose from the setup values each time, so nothing accumulates between calls,
// then writes it to the objects. Position, rotation or scale set on a bone from elsewhere is
// overwritten.
void SkeletonAnimation::Apply() {
    if (!data_) return;
    struct Pose {
        Vec2 position, scale;
        float rotation = 0;
        std::optional<float> alpha;
    };
    std::vector<Pose> poses(bones_.size());
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        const SkeletonBoneData& b = data_->bones[i];
        poses[i] = {b.position, b.scale, b.rotation, std::nullopt};
    }
    // A later track replaces only the properties it keys: if track 1 keys just rotation, the
    // translation from track 0 stays. Offsets and factors apply to the setup pose, not to the
    // lower track's result, so a setup scale of 2 keyed at 1.5 gives 3.
    for (const Track& t : tracks_) {
        if (!t.animation) continue;
        for (const SkeletonBoneTimelines& timelines : t.animation->bones) {
            if (timelines.bone < 0 || static_cast<std::size_t>(timelines.bone) >= poses.size()) {
                continue;
            }
            const SkeletonBoneData& b = data_->bones[timelines.bone];
            Pose& pose = poses[timelines.bone];
            if (timelines.translate)
                pose.position = b.position + timelines.translate->Sample(t.time);
            if (timelines.rotate) pose.rotation = b.rotation + timelines.rotate->Sample(t.time).x;
            if (timelines.scale) {
                const Vec2 s = timelines.scale->Sample(t.time);
                pose.scale = {b.scale.x * s.x, b.scale.y * s.y};
            }
            if (timelines.alpha)
                pose.alpha = std::clamp(timelines.alpha->Sample(t.time).x, 0.0f, 1.0f);
        }
    }
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        SkeletonBone& bone = bones_[i];
        const Pose& pose = poses[i];
        const Vec2 parent_scale =
            bone.parent_ >= 0 ? bones_[bone.parent_].world_scale_ : Vec2{1, 1};
        // The parent comes earlier in the list, so its scale is already this pass's value. This is
        // updated even when the bone's object is gone, since children still build on it.
        bone.world_scale_ = {parent_scale.x * pose.scale.x, parent_scale.y * pose.scale.y};
        Object* object = bone.object_.Get();
        if (!object) continue;
        RectTransform& rect = object->Rect();
        rect.SetAnchoredPosition(pose.position);
        rect.SetRotationZ(pose.rotation);
        rect.SetLocalScale({pose.scale.x, pose.scale.y, 1});
        if (Graphic* g = bone.graphic_.Get()) {
            // The key scales the attachment's own alpha: 0.5 keyed on a colour of alpha 0.5 draws
            // at 0.25. Without a key the base is written back, which undoes an earlier fade.
            const float base = data_->bones[i].attachment.color.a;
            g->SetColorAlpha(pose.alpha ? *pose.alpha * base : base);
        }
    }
}

// Both forms of "data" end up as text, so an inline object passes the same size and depth limits
// in SkeletonData::Read as a string does. A refused rig returns before SetSkeletonData and leaves
// the component untouched.
void RegisterSkeletonComponents(ComponentRegistry& registry) {
    Property data{[](Component& c, const nlohmann::json& v, TemplateContext& ctx) {
                      if (!v.is_object() && !v.is_string()) return false;
                      const std::string text = v.is_string() ? v.get<std::string>() : v.dump();
                      std::string error;
                      auto rig = SkeletonData::Read(text, &error);
                      if (!rig) {
                          ctx.Error("skeleton data refused: " + error);
                          return true;  // reported here; no second warning
                      }
                      AssetResolver* resolver = ctx.Resolver();
                      // The lookup is used only while the rig is being built and is not stored, so
                      // the captured resolver need not outlive this call.
                      dynamic_cast<SkeletonAnimation&>(c).SetSkeletonData(
                          std::make_shared<const SkeletonData>(std::move(*rig)),
                          [resolver](std::string_view name) {
                              return resolver ? resolver->FindSprite(name) : nullptr;
                          });
                      return true;
                  },
                  {}};
    registry.Register<SkeletonAnimation>(
        "SkeletonAnimation",
        {{"data", std::move(data)}, {"time_scale", props::Field(&SkeletonAnimation::time_scale)}});
}

}  // namespace engine

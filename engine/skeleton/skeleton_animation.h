#pragma once
// SkeletonAnimation: plays a SkeletonData rig on the object it sits on.
//
// The rig is built as child objects, one per bone and named after it, nested
// as the bones are, each with its attachment as an Image or a Text; so the
// UI draws it like any other tree (bones later in the list draw over their
// earlier siblings) and a template can reach a bone by path.
//
// Tracks: each track plays one animation; higher tracks are applied after
// lower ones and win where they key the same bone. SetAnimation replaces
// what the track played (from time 0); ClearTrack stops it, leaving the
// bones where it left them. A non-looping animation holds its last frame
// once it ends and raises `complete` once; a looping one wraps and raises
// `complete` at the end of every round. Listeners may set or clear any
// track (their own included) while being told.
//
// Time advances by the engine clock's scaled delta times `time_scale`, in
// Update; tests may call Advance directly.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/event.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {

class Graphic;
class ComponentRegistry;

// One live bone: its object and its scale as last applied, relative to the
// rig's root (a parent's scale times its own), which is what screens read to
// follow an animated size.
class SkeletonBone {
public:
    const std::string& Name() const { return name_; }
    Object* GetObject() const { return object_.Get(); }
    float WorldScaleX() const { return world_scale_.x; }
    float WorldScaleY() const { return world_scale_.y; }

private:
    friend class SkeletonAnimation;
    std::string name_;
    int parent_ = -1;
    Handle<Object> object_;
    Handle<Graphic> graphic_;
    Vec2 world_scale_{1, 1};
};

class SkeletonAnimation : public Component {
public:
    // Finds attachment sprites by name; unset or unanswered, an attachment
    // draws as its plain colour.
    using SpriteLookup = std::function<std::shared_ptr<const Sprite>(std::string_view)>;

    float time_scale = 1;
    // (track, animation name) when an animation ends a round.
    Event<int, const std::string&> complete;

    // Replaces the rig: the old bone objects go, the new ones are built at
    // their setup pose.
    void SetSkeletonData(std::shared_ptr<const SkeletonData> data, const SpriteLookup& sprites);
    const SkeletonData* Data() const { return data_.get(); }

    // False (logged) when the rig has no such animation; the track is then
    // left as it was.
    bool SetAnimation(int track, std::string_view name, bool loop);
    void ClearTrack(int track);
    // "" when the track plays nothing.
    std::string CurrentAnimation(int track) const;
    float TrackTime(int track) const;

    // Null when there is no such bone.
    const SkeletonBone* FindBone(std::string_view name) const;

    void Advance(float seconds);

protected:
    void Update() override;

private:
    struct Track {
        const SkeletonAnimationData* animation = nullptr;
        float time = 0;
        bool loop = false;
        bool done = false;  // a non-looping animation that has raised complete
        unsigned serial = 0;
    };
    void Apply();
    void BuildRig(const SpriteLookup& sprites);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<SkeletonBone> bones_;
    std::vector<Track> tracks_;
    unsigned serial_ = 0;
};

// "SkeletonAnimation" for templates: "data" is the rig (an object, or its
// JSON text; a refused rig is a template error and leaves no bones) and
// "time_scale". Whoever shows the rig starts its animations.
void RegisterSkeletonComponents(ComponentRegistry& registry);

}  // namespace engine

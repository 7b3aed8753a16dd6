#pragma once
// RectTransform: where an object sits inside its parent's rectangle.
//
// Every Object owns one. Units are canvas pixels, Y up. The placement rules:
//   - The parent's rectangle in the parent's own space spans
//     [-pivot * size, (1 - pivot) * size] (the parent's pivot sits at 0,0).
//     A root object has a zero-sized parent rectangle at the world origin, so
//     its anchors do not matter and anchored_position is its world position.
//   - The anchor rectangle is the part of the parent's rectangle between
//     anchor_min and anchor_max (fractions of the parent's size).
//   - Size() = (anchor_max - anchor_min) * parent size + size_delta.
//   - The pivot lands at the point of the anchor rectangle given by the
//     pivot fractions, moved by anchored_position.
//   - The local matrix is translate(pivot point) * rotate(local_euler.z) *
//     scale(local_scale.x * cos(local_euler.y), local_scale.y * cos(local_euler.x)):
//     a turn about the vertical axis (a card flipping) is drawn as a
//     horizontal squeeze, which is all a flat canvas can show of it.
//   - World space is screen pixels (Y up, origin bottom-left); the canvas at
//     the root of a UI tree scales its tree to the window.
//
// The fields are public for reading; writing goes through the setters.
// Matrices are computed on demand (no
// cached state to go stale); a renderer walking the tree top-down composes
// LocalMatrix() onto its parent's matrix instead of calling WorldMatrix().

#include "engine/core/math.h"

namespace engine {

class Object;

class RectTransform {
public:
    explicit RectTransform(Object* owner) : owner_(owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    // Read-only views of the placement. Writes go through the setters, which
    // mark the scene changed (engine/core/scene_changes.h) when the value
    // differs, so a still frame is known without looking at the tree.
    const Vec2& anchor_min = anchor_min_;
    const Vec2& anchor_max = anchor_max_;
    const Vec2& pivot = pivot_;
    const Vec2& anchored_position = anchored_position_;
    const Vec2& size_delta = size_delta_;
    const Vec3& local_scale = local_scale_;
    const Vec3& local_euler = local_euler_;  // degrees; y is the card turn, z the in-plane rotation

    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max) {
        SetAnchorMin(min);
        SetAnchorMax(max);
    }
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetLocalScale(Vec3 v);
    void SetLocalEuler(Vec3 v);
    // One component of a vector, the others kept.
    void SetAnchoredX(float x) { SetAnchoredPosition({x, anchored_position_.y}); }
    void SetAnchoredY(float y) { SetAnchoredPosition({anchored_position_.x, y}); }
    void SetScaleXY(float x, float y) { SetLocalScale({x, y, local_scale_.z}); }
    void SetRotationZ(float degrees) { SetLocalEuler({local_euler_.x, local_euler_.y, degrees}); }
    // Stretches over the whole parent rectangle (anchors 0..1, no margins).
    void StretchToParent();

    Object* Owner() const { return owner_; }

    // The parent's rectangle size (zero for a root).
    Vec2 ParentSize() const;
    // This rectangle's size in its own units.
    Vec2 Size() const;
    // Sets size_delta so that Size() becomes `size` under the current anchors.
    void SetSize(Vec2 size);
    // This rectangle in its own space (its pivot at 0,0).
    Rect LocalRect() const;
    // This rectangle placed in the parent's space, ignoring scale and rotation.
    Rect RectInParent() const;
    // Where the pivot sits in the parent's space.
    Vec2 PivotInParent() const;

    // Own space to parent space.
    Matrix LocalMatrix() const;
    // Own space to world (screen) space.
    Matrix WorldMatrix() const;

    // The pivot in world space.
    Vec2 WorldPosition() const;
    // Moves anchored_position so the pivot lands on `world` (no-op when a
    // parent's matrix cannot be inverted, e.g. scaled to zero).
    void SetWorldPosition(Vec2 world);

    Vec2 ScreenToLocal(Vec2 screen) const { return WorldMatrix().Inverse().TransformPoint(screen); }
    Vec2 LocalToScreen(Vec2 local) const { return WorldMatrix().TransformPoint(local); }
    // Whether a screen point falls inside this rectangle (rotation and scale included).
    bool ContainsScreenPoint(Vec2 screen) const;

private:
    Object* owner_;
    Vec2 anchor_min_{0.5f, 0.5f};
    Vec2 anchor_max_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchored_position_{0, 0};
    Vec2 size_delta_{100, 100};
    Vec3 local_scale_{1, 1, 1};
    Vec3 local_euler_{0, 0, 0};
};

}  // namespace engine

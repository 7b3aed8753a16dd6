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
// The fields are public for reading and writing; the setters exist for call
// sites that read better with them. Matrices are computed on demand (no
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

    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{0, 0};
    Vec2 size_delta{100, 100};
    Vec3 local_scale{1, 1, 1};
    Vec3 local_euler{0, 0, 0};  // degrees; y is the card turn, z the in-plane rotation

    void SetAnchorMin(Vec2 v) { anchor_min = v; }
    void SetAnchorMax(Vec2 v) { anchor_max = v; }
    void SetAnchors(Vec2 min, Vec2 max) {
        anchor_min = min;
        anchor_max = max;
    }
    void SetPivot(Vec2 v) { pivot = v; }
    void SetAnchoredPosition(Vec2 v) { anchored_position = v; }
    void SetSizeDelta(Vec2 v) { size_delta = v; }
    void SetLocalScale(Vec3 v) { local_scale = v; }
    void SetLocalEuler(Vec3 v) { local_euler = v; }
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
};

}  // namespace engine

/*
 * Works out an object's rectangle and matrices from its own placement values and its parents',
 * afresh on every call. Size() and PivotInParent() turn anchors into a place in the parent's
 * space; LocalMatrix() adds turn and scale, and WorldMatrix() chains the matrices up to the root.
 * The setters go through SceneChanges::Assign, so writing an equal value does not count as a
 * change. SetSize and SetWorldPosition solve the same formulas backwards.
 */
#include "engine/core/rect_transform.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/scene_changes.h"

namespace engine {

namespace {

const RectTransform* ParentRect(const RectTransform& rect) {
    const Object* parent = rect.Owner() ? rect.Owner()->Parent() : nullptr;
    return parent ? &parent->Rect() : nullptr;
}

}  // namespace

void RectTransform::SetAnchorMin(Vec2 v) {
    SceneChanges::Assign(anchor_min_, v);
}
void RectTransform::SetAnchorMax(Vec2 v) {
    SceneChanges::Assign(anchor_max_, v);
}
void RectTransform::SetPivot(Vec2 v) {
    SceneChanges::Assign(pivot_, v);
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    SceneChanges::Assign(anchored_position_, v);
}
void RectTransform::SetSizeDelta(Vec2 v) {
    SceneChanges::Assign(size_delta_, v);
}
void RectTransform::SetLocalScale(Vec3 v) {
    SceneChanges::Assign(local_scale_, v);
}
void RectTransform::SetLocalEuler(Vec3 v) {
    SceneChanges::Assign(local_euler_, v);
}

void RectTransform::StretchToParent() {
    // With anchors at 0 and 1 the pivot's reference point lies at the pivot's own fraction of the
    // parent, so the result covers the parent whatever the pivot is.
    SetAnchors({0, 0}, {1, 1});
    SetSizeDelta({0, 0});
    SetAnchoredPosition({0, 0});
}

Vec2 RectTransform::ParentSize() const {
    const RectTransform* parent = ParentRect(*this);
    return parent ? parent->Size() : Vec2{0, 0};
}

Vec2 RectTransform::Size() const {
    // Recurses through ParentSize() up to the root. Anchors 0 to 1 in a parent 400 wide with
    // size_delta.x -20 give 380.
    return (anchor_max - anchor_min).Scaled(ParentSize()) + size_delta;
}

void RectTransform::SetSize(Vec2 size) {
    SetSizeDelta(size - (anchor_max - anchor_min).Scaled(ParentSize()));
}

Rect RectTransform::LocalRect() const {
    const Vec2 size = Size();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::PivotInParent() const {
    const RectTransform* parent = ParentRect(*this);
    if (!parent) return anchored_position;
    const Rect parent_rect = parent->LocalRect();
    const Vec2 parent_min = parent_rect.Min();
    const Vec2 parent_size = parent_rect.Size();
    const Vec2 anchor_lo = parent_min + anchor_min.Scaled(parent_size);
    const Vec2 anchor_hi = parent_min + anchor_max.Scaled(parent_size);
    // Parent width 200 with pivot 0.5 spans -100 to 100; anchors 0.25 and 0.75 give -50 and 50,
    // and a pivot of 0 picks -50.
    const Vec2 reference{Lerp(anchor_lo.x, anchor_hi.x, pivot.x),
                         Lerp(anchor_lo.y, anchor_hi.y, pivot.y)};
    return reference + anchored_position;
}

Rect RectTransform::RectInParent() const {
    const Vec2 at = PivotInParent();
    const Vec2 size = Size();
    return {at.x - pivot.x * size.x, at.y - pivot.y * size.y, size.x, size.y};
}

namespace {

// cos(90 degrees) in float is about -4e-8, not 0: snap it, so a card turned
// edge-on is truly flat (cannot be hit) instead of a sliver that still is.
float TurnFactor(float degrees) {
    const float f = std::cos(degrees * kDegToRad);
    return std::fabs(f) < 1e-6f ? 0.0f : f;
}

}  // namespace

Matrix RectTransform::LocalMatrix() const {
    // The axes cross: a turn about y narrows x, and one past 90 degrees makes the factor negative,
    // which mirrors the rectangle.
    const Vec2 scale{local_scale.x * TurnFactor(local_euler.y),
                     local_scale.y * TurnFactor(local_euler.x)};
    return Matrix::TRS(PivotInParent(), local_euler.z, scale);
}

Matrix RectTransform::WorldMatrix() const {
    Matrix m = LocalMatrix();
    // Each parent multiplies on the left, so a point passes through the innermost matrix first.
    for (const RectTransform* p = ParentRect(*this); p; p = ParentRect(*p))
        m = p->LocalMatrix() * m;
    return m;
}

Vec2 RectTransform::WorldPosition() const {
    return WorldMatrix().Translation();
}

void RectTransform::SetWorldPosition(Vec2 world) {
    const RectTransform* parent = ParentRect(*this);
    Vec2 target = world;
    if (parent) {
        const Matrix parent_world = parent->WorldMatrix();
        if (!parent_world.IsInvertible()) return;
        target = parent_world.Inverse().TransformPoint(world);
    }
    // anchored_position adds one to one to the pivot's place in the parent, so the missing
    // distance can be added directly.
    SetAnchoredPosition(anchored_position + (target - PivotInParent()));
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    const Matrix world = WorldMatrix();
    if (!world.IsInvertible()) return false;
    return LocalRect().Contains(world.Inverse().TransformPoint(screen));
}

}  // namespace engine

/*
 * Turns the object tree into a draw list and answers which graphics lie under a screen point. Both
 * paths first settle the layout, then Gather flattens the tree into sorted entries, one for each
 * canvas that sorts by itself and one for each particle emitter. DrawObject and RaycastObject then
 * walk each canvas entry's subtree with the same nesting of matrices, clips and groups, so hits
 * match what is painted. SceneChanges::Count decides when work can be skipped: a frame or a
 * gathered list is reused while the count, the world and the screen size stay the same. A change
 * that is not counted there can therefore go unnoticed.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_changes.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/particles.h"

namespace engine {
namespace {

// Not owned. Whoever sets it must clear it before the system is destroyed, as UiRuntime does.
UiSystem* g_current = nullptr;

// Flips from y up to y down by negating the y terms and subtracting from the height: a point at y
// 100 on a screen 600 high lands on pixel row 500.
Affine ToPixels(const Matrix& m, float screen_h) {
    return Affine{m.a, -m.b, m.c, -m.d, m.tx, screen_h - m.ty};
}

// Screen bounds of an object's rectangle under `m`.
Rect ScreenBounds(const Object* object, const Matrix& m) {
    const engine::Rect r = object->Rect().LocalRect();
    const Vec2 corners[4] = {m.TransformPoint({r.x, r.y}), m.TransformPoint({r.x + r.width, r.y}),
                             m.TransformPoint({r.x, r.y + r.height}),
                             m.TransformPoint({r.x + r.width, r.y + r.height})};
    Vec2 lo = corners[0], hi = corners[0];
    // All four corners are needed because a rotation can make any of them the extreme one. The
    // result is an upright box, so a rotated mask clips to its bounding box, not to its slanted
    // edges.
    for (const Vec2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return Rect::FromMinMax(lo, hi);
}

// A missing clip means unlimited, so the first mask is taken as it is. Rectangles that do not meet
// give a zero-sized one instead of a negative size: x ranges 0..10 and 20..30 give lo 20 and hi
// 10, and hi is raised to 20.
std::optional<Rect> IntersectClip(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const Vec2 lo{std::max(a->x, b.x), std::max(a->y, b.y)};
    const Vec2 hi{std::min(a->Max().x, b.Max().x), std::min(a->Max().y, b.Max().y)};
    return Rect::FromMinMax(lo, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
}

// Edges round outward so a partly covered pixel stays visible. With a height of 100, a clip from y
// 10 to 20.5 becomes rows 79 to 90, 11 pixels high; the upper edge gives the first row because y
// is flipped.
PixelRect ToPixelClip(const Rect& clip, float screen_h) {
    const int x0 = static_cast<int>(std::floor(clip.x));
    const int x1 = static_cast<int>(std::ceil(clip.Max().x));
    const int y0 = static_cast<int>(std::floor(screen_h - clip.Max().y));
    const int y1 = static_cast<int>(std::ceil(screen_h - clip.y));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The nearest raycaster at or above the object decides, even when it is disabled. The search ends
// at the root canvas, and finding none means no raycasts.
bool RaycasterEnabledFor(const Object* object) {
    for (const Object* o = object; o; o = o->Parent()) {
        if (const GraphicRaycaster* r = o->GetComponent<GraphicRaycaster>()) return r->Enabled();
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsRootCanvas()) return false;
    }
    return false;
}

// Children are fitted before their parent, so a parent that sizes itself to its content sees their
// new sizes.
void RunFitters(Object* object, Renderer* renderer) {
    if (!object->ActiveInHierarchy()) return;
    for (int i = 0; i < object->ChildCount(); ++i) RunFitters(object->Child(i), renderer);
    if (auto* fitter = object->GetComponent<ContentSizeFitter>(); fitter && fitter->Enabled()) {
        fitter->Fit(renderer);
    }
}

// The opposite order to RunFitters: a parent arranges its children first, so a nested group works
// inside the rectangle it was just given.
void RunGroups(Object* object, Renderer* renderer) {
    if (!object->ActiveInHierarchy()) return;
    if (auto* group = object->GetComponent<LayoutGroup>(); group && group->Enabled()) {
        group->Arrange(renderer);
    }
    for (int i = 0; i < object->ChildCount(); ++i) RunGroups(object->Child(i), renderer);
}

}  // namespace

UiSystem::UiSystem(Renderer* renderer) : renderer_(renderer) {}

UiSystem* UiSystem::Current() {
    return g_current;
}
void UiSystem::SetCurrent(UiSystem* system) {
    g_current = system;
}

void UiSystem::SetScreenSize(float width, float height) {
    screen_size_ = {width, height};
}

// The renderer's size takes precedence; the size from SetScreenSize counts only when there is no
// renderer.
Vec2 UiSystem::ScreenSize() const {
    if (renderer_) {
        return {static_cast<float>(renderer_->Width()), static_cast<float>(renderer_->Height())};
    }
    return screen_size_;
}

Matrix UiSystem::ScreenMatrixOf(const Object* object) {
    if (!object) return {};
    // A root canvas is placed on the screen by FitToScreen, whatever its parents do.
    const Canvas* canvas = object->GetComponent<Canvas>();
    if (!object->Parent() || (canvas && canvas->IsRootCanvas()))
        return object->Rect().LocalMatrix();
    return ScreenMatrixOf(object->Parent()) * object->Rect().LocalMatrix();
}

// Returns no value when no enabled mask applies, which means unclipped and not empty. The order of
// the masks does not matter, since intersecting gives the same box either way.
std::optional<Rect> UiSystem::ClipOf(const Object* object) {
    std::optional<Rect> clip;
    for (const Object* o = object ? object->Parent() : nullptr; o; o = o->Parent()) {
        if (const auto* mask = o->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
            clip = IntersectClip(clip, ScreenBounds(o, ScreenMatrixOf(o)));
        }
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsRootCanvas()) break;
    }
    if (object) {
        // The object's own mask counts here, whereas DrawObject and RaycastObject apply a mask
        // only to the children of its object.
        if (const auto* mask = object->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
            clip = IntersectClip(clip, ScreenBounds(object, ScreenMatrixOf(object)));
        }
    }
    return clip;
}

// Layout runs before the canvases are fitted, so a new canvas size reaches the fitters and groups
// only on the next pass. SettleLayout repeats the call for that reason.
void UiSystem::UpdateCanvases(World& world) {
    const Vec2 screen = ScreenSize();
    for (int i = 0; i < world.RootCount(); ++i) {
        Object* root = world.Root(i);
        if (!root || !root->ActiveInHierarchy()) continue;
        RunFitters(root, renderer_);
        RunGroups(root, renderer_);
    }
    for (Canvas* canvas : world.FindAll<Canvas>()) {
        if (!canvas->IsRootCanvas()) continue;
        // A canvas with a render target is sized to that target at scale 1; the screen size and
        // any scaler play no part.
        if (canvas->target) {
            canvas->SetScaleFactor(1);
            canvas->FitToScreen(static_cast<float>(canvas->target->Width()),
                                static_cast<float>(canvas->target->Height()));
            continue;
        }
        const CanvasScaler* scaler = canvas->GetObject()->GetComponent<CanvasScaler>();
        canvas->SetScaleFactor(scaler && scaler->Enabled() ? scaler->FactorFor(screen.x, screen.y)
                                                           : 1.0f);
        canvas->FitToScreen(screen.x, screen.y);
    }
}

// Alpha, blocks and clip are passed by value, so what an object changes reaches its own subtree
// and not its siblings. Entries are appended parent first, which makes sequence the order of the
// walk.
void UiSystem::GatherFrom(Object* object, const Matrix& parent, float alpha, bool blocks,
                          std::optional<Rect> clip, bool inside_canvas, bool raycast,
                          std::vector<Entry>& entries) {
    if (!object->ActiveInHierarchy()) return;
    const Canvas* canvas = object->GetComponent<Canvas>();
    if (canvas && !canvas->Enabled()) return;  // a switched-off canvas hides its tree
    const bool root_canvas = canvas && canvas->IsRootCanvas();
    const Matrix m =
        root_canvas ? object->Rect().LocalMatrix() : parent * object->Rect().LocalMatrix();
    if (const auto* group = object->GetComponent<CanvasGroup>(); group && group->Enabled()) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25, or 0.5 when the inner group ignores
        // its parents.
        alpha = (group->ignore_parent_groups ? 1.0f : alpha) * std::clamp(group->alpha, 0.0f, 1.0f);
        blocks = (group->ignore_parent_groups || blocks) && group->blocks_raycasts;
    }
    // A root canvas starts afresh, as it does for its matrix: inherited alpha, blocking and clip
    // are dropped, then only a group on the canvas itself is applied.
    if (root_canvas) {
        alpha = 1;
        blocks = true;
        clip.reset();
        if (const auto* group = object->GetComponent<CanvasGroup>(); group && group->Enabled()) {
            alpha = std::clamp(group->alpha, 0.0f, 1.0f);
            blocks = group->blocks_raycasts;
        }
    }
    // A nested canvas without override_sorting gets no entry; DrawObject paints it in place as
    // part of the canvas around it.
    if (canvas && (root_canvas || canvas->override_sorting)) {
        Entry e;
        e.order = canvas->sorting_order;
        e.sequence = static_cast<int>(entries.size());
        e.object = object;
        e.matrix = m;
        e.alpha = alpha;
        e.blocks = blocks;
        e.clip = clip;
        e.raycast = RaycasterEnabledFor(object);
        e.target = root_canvas ? canvas->target : nullptr;
        entries.push_back(std::move(e));
        inside_canvas = true;
    }
    if (auto* emitter = object->GetComponent<ParticleEmitter>(); emitter && emitter->Enabled()) {
        Entry e;
        e.order = emitter->sorting_order;
        e.sequence = static_cast<int>(entries.size());
        e.is_canvas = false;
        e.object = object;
        e.matrix = m;
        e.alpha = alpha;
        e.clip = clip;
        entries.push_back(std::move(e));
    }
    // The mask narrows the clip after this object's entries are stored, so it affects only
    // descendants that get entries of their own, such as a nested sorting canvas.
    if (inside_canvas) {
        if (const auto* mask = object->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
            clip = IntersectClip(clip, ScreenBounds(object, m));
        }
    }
    for (int i = 0; i < object->ChildCount(); ++i) {
        GatherFrom(object->Child(i), m, alpha, blocks, clip, inside_canvas, raycast, entries);
    }
}

void UiSystem::Gather(World& world, std::vector<Entry>& entries) {
    for (int i = 0; i < world.RootCount(); ++i) {
        if (Object* root = world.Root(i)) {
            GatherFrom(root, Matrix::Identity(), 1, true, std::nullopt, false, true, entries);
        }
    }
    // Lower orders are painted first, and ties keep the walk order. Orders 0, 5, 0 come out as
    // sequence 0, 2, 1, so a nested canvas with its parent's order lies above it.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
}

void UiSystem::DrawObject(Object* object, const Matrix& m, float alpha, std::optional<Rect> clip,
                          DrawList& out, float screen_h, bool root) {
    if (!object->ActiveInHierarchy()) return;
    // GatherFrom has already applied the entry object's own canvas and group. Applying them again
    // for the root would fade it twice: a group alpha of 0.5 would end as 0.25.
    if (!root) {
        if (const Canvas* canvas = object->GetComponent<Canvas>()) {
            if (!canvas->Enabled() || canvas->override_sorting) return;  // drawn as its own entry
        }
        if (const auto* group = object->GetComponent<CanvasGroup>(); group && group->Enabled()) {
            alpha =
                (group->ignore_parent_groups ? 1.0f : alpha) * std::clamp(group->alpha, 0.0f, 1.0f);
        }
    }
    if (alpha <= 0) return;
    // The graphic is painted before the children, which puts a parent behind them, and before its
    // own mask is added to the clip.
    if (Graphic* graphic = object->GetComponent<Graphic>(); graphic && graphic->Enabled()) {
        out.SetClip(clip ? std::optional<PixelRect>(ToPixelClip(*clip, screen_h)) : std::nullopt);
        // The determinant is an area factor, so its root is the mean scale of the two axes: scales
        // 1 and 4 give 2. The absolute value keeps mirrored objects from taking the root of a
        // negative number. Text uses this as its pixel scale.
        const float scale = std::sqrt(std::fabs(m.Determinant()));
        PaintContext context{out, renderer_, m, ToPixels(m, screen_h), scale, alpha};
        graphic->Paint(context);
    }
    if (const auto* mask = object->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
        clip = IntersectClip(clip, ScreenBounds(object, m));
    }
    for (int i = 0; i < object->ChildCount(); ++i) {
        Object* child = object->Child(i);
        DrawObject(child, m * child->Rect().LocalMatrix(), alpha, clip, out, screen_h, false);
    }
}

void UiSystem::DrawCanvas(const Entry& entry, DrawList& out, float screen_h) {
    DrawObject(entry.object, entry.matrix, entry.alpha, entry.clip, out, screen_h, true);
    // Drops the last clip set in the subtree so that it cannot leak into whatever is drawn next.
    out.SetClip(std::nullopt);
}

void UiSystem::SettleLayout(World& world) {
    // Stops after the first pass that changes nothing, so a settled scene costs one pass. The
    // limit of three keeps a layout that never comes to rest from looping forever.
    for (int pass = 0; pass < 3; ++pass) {
        const std::uint64_t before = SceneChanges::Count();
        UpdateCanvases(world);
        if (SceneChanges::Count() == before) break;
    }
}

void UiSystem::BuildFrame(World& world, DrawList& out) {
    out.Clear();
    SettleLayout(world);
    // Reused from frame to frame so a steady frame does not allocate it.
    std::vector<Entry>& entries = frame_entries_;
    entries.clear();
    Gather(world, entries);
    const Vec2 screen = ScreenSize();
    // Canvases with a target are drawn before the screen pass, so graphics on the screen that show
    // those textures get this frame's content. Each pass flips y with its own target's height.
    for (const Entry& e : entries) {
        if (!e.is_canvas || !e.target) continue;
        const Canvas* canvas = e.object->GetComponent<Canvas>();
        if (!canvas) continue;
        out.BeginPass(e.target->Texture(), e.target->Width(), e.target->Height(),
                      ToRgba(canvas->target_clear));
        DrawCanvas(e, out, static_cast<float>(e.target->Height()));
    }
    out.BeginPass(nullptr, static_cast<int>(screen.x), static_cast<int>(screen.y), {0, 0, 0, 1});
    // Canvases and emitters share one sorted list, so particles can lie between two canvases
    // according to their sorting_order.
    for (const Entry& e : entries) {
        if (e.target) continue;
        if (e.is_canvas) {
            DrawCanvas(e, out, screen.y);
        } else if (auto* emitter = e.object->GetComponent<ParticleEmitter>()) {
            out.SetClip(std::nullopt);
            emitter->Paint(out, e.matrix, ToPixels(e.matrix, screen.y), e.alpha);
        }
    }
    entries.clear();  // holds no object or target past the frame
}

// A change to any one of these inputs is enough to rebuild. The renderer can also ask for a draw
// when the scene itself is unchanged.
bool UiSystem::NeedsBuild(const World& world) const {
    return built_world_ != &world || built_changes_ != SceneChanges::Count() ||
           !(built_screen_ == ScreenSize()) || (renderer_ && renderer_->NeedsDraw());
}

bool UiSystem::RenderFrame(World& world) {
    if (!NeedsBuild(world)) {
        // A developer check: a still frame built anyway must equal the last.
        // Set VELMORA_CHECK_STILL_FRAMES=1 to find a change made without a setter.
        static const bool check = std::getenv("VELMORA_CHECK_STILL_FRAMES") != nullptr;
        // The second build goes into its own list, leaving list_ as the last frame to compare
        // with.
        if (check) {
            DrawList again;
            BuildFrame(world, again);
            if (!(again == list_)) {
                Log::Error("UiSystem: the frame changed without marking the scene changed");
            }
        }
        return false;
    }
    // Layout inside the build can raise the change count, say from 10 to 12. The count is stored
    // after the build because keeping 10 would make the next still frame look changed.
    BuildFrame(world, list_);
    ++frames_built_;
    // What the build itself settled (layout, canvas fitting) is part of it.
    built_changes_ = SceneChanges::Count();
    built_screen_ = ScreenSize();
    built_world_ = &world;
    // Without a renderer the list is still built and counted, but the result is false because
    // nothing was drawn.
    if (!renderer_) return false;
    const bool drew = renderer_->Render(list_);
    // A frame that drew may have retired sprites; free their textures now.
    if (drew) renderer_->Sweep();
    return drew;
}

void UiSystem::RaycastObject(Object* object, const Matrix& m, bool blocks, std::optional<Rect> clip,
                             Vec2 point, const Entry& entry, int& depth, bool root,
                             std::vector<RaycastHit>& hits) {
    if (!object->ActiveInHierarchy()) return;
    if (!root) {
        if (const Canvas* canvas = object->GetComponent<Canvas>()) {
            if (!canvas->Enabled() || canvas->override_sorting) return;
        }
        if (const auto* group = object->GetComponent<CanvasGroup>(); group && group->Enabled()) {
            blocks = (group->ignore_parent_groups || blocks) && group->blocks_raycasts;
        }
    }
    if (Graphic* graphic = object->GetComponent<Graphic>();
        graphic && graphic->Enabled() && graphic->raycast_target && blocks) {
        // Depth counts each blocking graphic visited, hit or not, so it reflects paint order and
        // not the point. If three are visited and the first and third are hit, their depths are 1
        // and 3.
        ++depth;
        if (!clip || clip->Contains(point)) {
            // An object scaled to zero has no inverse, so the point cannot be brought into its
            // local space and it cannot be hit.
            if (m.IsInvertible()) {
                const Vec2 local = m.Inverse().TransformPoint(point);
                const engine::Rect r = object->Rect().LocalRect();
                if (r.Contains(local) && graphic->HitsLocalPoint(local)) {
                    hits.push_back({graphic, object, entry.order, depth});
                }
            }
        }
    }
    if (const auto* mask = object->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
        clip = IntersectClip(clip, ScreenBounds(object, m));
    }
    for (int i = 0; i < object->ChildCount(); ++i) {
        Object* child = object->Child(i);
        RaycastObject(child, m * child->Rect().LocalMatrix(), blocks, clip, point, entry, depth,
                      false, hits);
    }
}

// Keeps the gathered list between raycasts, apart from the list used for drawing. The entries hold
// object pointers, so reusing them depends on the change count moving whenever the tree does.
const std::vector<UiSystem::Entry>& UiSystem::RaycastEntries(World& world) {
    if (raycast_world_ == &world && raycast_changes_ == SceneChanges::Count() &&
        raycast_screen_ == ScreenSize()) {
        return raycast_entries_;  // nothing moved, appeared or went since the last walk
    }
    SettleLayout(world);
    raycast_entries_.clear();
    Gather(world, raycast_entries_);
    // Taken after SettleLayout, whose own changes would otherwise make the stored count stale at
    // once and force a new walk on the next call.
    raycast_changes_ = SceneChanges::Count();
    raycast_screen_ = ScreenSize();
    raycast_world_ = &world;
    return raycast_entries_;
}

// Returns hits with the topmost first, or an empty list. Depth runs on across the entries instead
// of restarting for each canvas.
std::vector<RaycastHit> UiSystem::Raycast(World& world, Vec2 screen_point) {
    const std::vector<Entry>& entries = RaycastEntries(world);
    std::vector<RaycastHit> hits;
    int depth = 0;
    for (const Entry& e : entries) {
        // Emitters cannot be hit, and canvases drawn into a target are left out because their
        // coordinates belong to that target and not to the screen.
        if (!e.is_canvas || !e.raycast || e.target) continue;
        RaycastObject(e.object, e.matrix, e.blocks, e.clip, screen_point, e, depth, true, hits);
    }
    // Entries were visited bottom-up, so later hits are on top.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

}  // namespace engine

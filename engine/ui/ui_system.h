#pragma once
// UiSystem: turns the live canvases of a World into a DrawList each frame
// and answers raycasts against them.
//
// Draw order, read in one place:
//   1. Layout groups and fitters marked dirty (or whose inputs changed) re-lay out.
//   2. Every root canvas is fitted to the screen by its scaler.
//   3. One walk of the active tree collects the sorted entries: root canvases,
//      nested canvases with override_sorting, and particle emitters, each
//      with its sorting order. Entries are drawn in ascending order; equal
//      orders keep tree order.
//   4. Canvases that render into a texture are drawn first, each in its own pass.
//   5. Inside a canvas, objects draw in hierarchy order, parents before children.
// The renderer then skips the frame when the list equals the previous one.
//
// Still frames: RenderFrame does nothing at all (no layout, no walk, no
// renderer call) while the scene's change count (engine/core/scene_changes.h)
// stands where it was at the last build, the screen keeps its size and the
// renderer has nothing of its own to redraw. Raycasts reuse the last walk's
// entries on the same terms.
//
// Raycasts see the same entries from the top down; a canvas takes part only
// when the nearest GraphicRaycaster at or above it is enabled.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"

namespace engine {

class Object;
class World;
class Graphic;
class Canvas;

// Switches raycasting for one canvas (and the canvases nested in it that
// have no raycaster of their own).
class GraphicRaycaster;

struct RaycastHit {
    Graphic* graphic = nullptr;
    Object* object = nullptr;
    int sorting_order = 0;
    int depth = 0;  // draw index; higher is on top
};

class UiSystem {
public:
    // `renderer` may be null: raycasts and layout still work (tests), and the
    // screen size then comes from SetScreenSize.
    explicit UiSystem(Renderer* renderer = nullptr);

    void SetScreenSize(float width, float height);
    Vec2 ScreenSize() const;
    Renderer* GetRenderer() const { return renderer_; }

    // Steps 1 and 2 above; BuildFrame and Raycast call it themselves.
    void UpdateCanvases(World& world);
    // Fills `out` with this frame's drawing (clears it first).
    void BuildFrame(World& world, DrawList& out);
    // Builds and renders; returns whether the renderer drew (false: unchanged).
    bool RenderFrame(World& world);
    // Whether the next RenderFrame would build (something changed since the last).
    bool NeedsBuild(const World& world) const;
    // Frames built by RenderFrame so far (still frames do not count).
    std::uint64_t FramesBuilt() const { return frames_built_; }
    // Topmost first.
    std::vector<RaycastHit> Raycast(World& world, Vec2 screen_point);

    // Local units of `object` to screen pixels (y up), composed from the
    // object's root canvas down; plain world matrix outside canvases.
    static Matrix ScreenMatrixOf(const Object* object);
    // The screen-space clip that RectMask2D components above `object` impose.
    static std::optional<Rect> ClipOf(const Object* object);

    static UiSystem* Current();
    static void SetCurrent(UiSystem* system);

private:
    struct Entry {
        int order = 0;
        int sequence = 0;
        bool is_canvas = true;
        Object* object = nullptr;
        Matrix matrix;
        float alpha = 1;
        bool blocks = true;
        std::optional<Rect> clip;
        bool raycast = true;
        std::shared_ptr<RenderTarget> target;
    };
    void Gather(World& world, std::vector<Entry>& entries);
    void GatherFrom(Object* object, const Matrix& parent, float alpha, bool blocks,
                    std::optional<Rect> clip, bool inside_canvas, bool raycast,
                    std::vector<Entry>& entries);
    void DrawCanvas(const Entry& entry, DrawList& out, float screen_h);
    void DrawObject(Object* object, const Matrix& parent, float alpha, std::optional<Rect> clip,
                    DrawList& out, float screen_h, bool root);
    void RaycastObject(Object* object, const Matrix& parent, bool blocks, std::optional<Rect> clip,
                       Vec2 point, const Entry& entry, int& depth, bool root,
                       std::vector<RaycastHit>& hits);

    // Layout, then again while it still moves things (a fitter feeding a
    // group), so a build leaves the tree settled.
    void SettleLayout(World& world);
    const std::vector<Entry>& RaycastEntries(World& world);

    Renderer* renderer_;
    Vec2 screen_size_{1080, 1920};
    std::uint64_t frames_built_ = 0;
    std::uint64_t built_changes_ = 0;  // the change count the last build saw
    Vec2 built_screen_;
    const World* built_world_ = nullptr;
    std::vector<Entry> raycast_entries_;
    std::uint64_t raycast_changes_ = 0;
    Vec2 raycast_screen_;
    const World* raycast_world_ = nullptr;
    DrawList list_;
    std::vector<Entry> frame_entries_;
};

}  // namespace engine

#pragma once
// Plain value types shared by the renderer and the draw list.
//
// The renderer works in output pixels with y pointing DOWN (SDL's convention);
// the UI toolkit works in canvas units with y up and converts once, when it
// fills the draw list. Keeping these types free of the object model lets the
// geometry builders be tested as pure functions.

#include <cstdint>

namespace engine {

// Colour with float channels 0..1, straight (not premultiplied) alpha.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Texture coordinates: u0,v0 is the top-left of the region, u1,v1 the bottom-right.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    friend bool operator==(const UvRect&, const UvRect&) = default;
};

// Integer pixel rectangle, y down. An empty one (w or h <= 0) clips everything.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

PixelRect Intersect(const PixelRect& a, const PixelRect& b);

// Affine map from a graphic's local units (y up, origin at its rect's
// bottom-left corner is NOT assumed: the caller decides) to output pixels.
//   px = a * x + c * y + tx
//   py = b * x + d * y + ty
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void Apply(float x, float y, float& out_x, float& out_y) const {
        out_x = a * x + c * y + tx;
        out_y = b * x + d * y + ty;
    }
    // True when the map keeps rectangles axis-aligned (no rotation or skew).
    bool AxisAligned() const { return b == 0 && c == 0; }
};

// A local rectangle (x, y is its bottom-left corner, y up).
struct LocalRect {
    float x = 0, y = 0, w = 0, h = 0;
};

}  // namespace engine

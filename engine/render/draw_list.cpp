/*
 * Turns quads, sliced panels, tiled areas and partial fills into triangles collected in shared
 * vertex and index arrays. The shape methods work out pixel positions, texture coordinates and
 * colors, then hand them to AddTriangles, which gets a command from CommandFor and appends to it.
 * Consecutive shapes with the same source, clip and blend mode share a command, so drawing order
 * is kept while the number of commands stays low. BeginPass opens a group of commands for one
 * target, and Clear empties the list for reuse. Two lists can be compared to see whether they hold
 * the same content.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {
namespace {

// More tiles than this means a broken tile size (zero-sized sprite, huge
// rect); the rect is then stretched once instead of looping for ever.
constexpr int kMaxTiles = 4096;

// Clamping first keeps values such as 1.2 from wrapping round in the byte. Rounding is to nearest,
// so 0.5 gives 127.5 and then 128.
std::uint8_t ToByte(float v) {
    const float c = std::clamp(v, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

// Compares exactly, without a tolerance, so the smallest movement makes two vertices differ.
bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

// Point where a ray from (cx, cy) at `angle` leaves the unit square.
void RayToSquare(float cx, float cy, double angle, float& x, float& y) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    // Each wall the ray heads for gives a distance, and the smallest one is where it leaves. From
    // (0.5, 0.5) at 45 degrees both walls are about 0.707 away, which lands on the corner (1, 1).
    // The 1e-9 limits ignore a component that is zero but for rounding, such as the cosine of 90
    // degrees.
    double t = 1e9;
    if (dx > 1e-9) t = std::min(t, (1.0 - cx) / dx);
    if (dx < -1e-9) t = std::min(t, -cx / dx);
    if (dy > 1e-9) t = std::min(t, (1.0 - cy) / dy);
    if (dy < -1e-9) t = std::min(t, -cy / dy);
    if (t > 2) t = 0;  // direction runs along an edge away from the square
    x = static_cast<float>(std::clamp(cx + dx * t, 0.0, 1.0));
    y = static_cast<float>(std::clamp(cy + dy * t, 0.0, 1.0));
}

}  // namespace

SDL_Color ToSdlColor(const Rgba& color) {
    return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

// Gives the filled part of a unit square as x, y pairs, with y pointing up. The two straight
// methods return a rectangle; the others return a fan whose first point is the pivot, followed by
// the outline in counter-clockwise order. An amount of zero or less gives no points.
std::vector<float> FillPolygon(const FillSettings& fill) {
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (amount <= 0) return {};
    switch (fill.method) {
        case FillMethod::Horizontal: {
            // Origin 1 fills from the far side: an amount of 0.25 covers x from 0.75 to 1, where
            // another origin covers 0 to 0.25.
            const float x0 = fill.origin == 1 ? 1 - amount : 0;
            const float x1 = fill.origin == 1 ? 1 : amount;
            return {x0, 0, x1, 0, x1, 1, x0, 1};
        }
        case FillMethod::Vertical: {
            const float y0 = fill.origin == 1 ? 1 - amount : 0;
            const float y1 = fill.origin == 1 ? 1 : amount;
            return {0, y0, 1, y0, 1, y1, 0, y1};
        }
        default: break;
    }
    constexpr double kDeg = std::numbers::pi / 180.0;
    float cx = 0.5f, cy = 0.5f;
    double low = 0, span = 360;  // counter-clockwise start angle and the sweep's range, degrees
    // The origin indexes the four-entry tables below, so a value outside them is pulled to the
    // nearest entry.
    const int origin = std::clamp(fill.origin, 0, 3);
    if (fill.method == FillMethod::Radial90) {
        static constexpr float kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Each start angle points along an edge from its corner, so that the 90 degrees that
        // follow lie inside the square. From corner (1, 1) the range runs from 180 to 270.
        static constexpr double kLow[4] = {0, -90, 180, 90};
        cx = kCorner[origin][0];
        cy = kCorner[origin][1];
        low = kLow[origin];
        span = 90;
    } else if (fill.method == FillMethod::Radial180) {
        static constexpr float kEdge[4][2] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static constexpr double kLow[4] = {0, -90, 180, 90};
        cx = kEdge[origin][0];
        cy = kEdge[origin][1];
        low = kLow[origin];
        span = 180;
    } else {
        // Start directions: bottom, right, top, left. A clockwise sweep runs
        // towards lower angles and so ends at the start direction.
        static constexpr double kStart[4] = {-90, 0, 90, 180};
        low = kStart[origin] - (fill.clockwise ? 360 : 0);
        span = 360;
    }
    // The polygon is built counter-clockwise in either case, so a clockwise fill keeps the upper
    // end of the range. Starting at the top, low is 90 - 360 = -270; an amount of 0.25 adds 270
    // and leaves the sweep from 0 to 90, the quarter just clockwise of the top.
    if (fill.clockwise) low += span * (1 - amount);
    span *= amount;
    std::vector<float> poly{cx, cy};
    float x, y;
    RayToSquare(cx, cy, low * kDeg, x, y);
    poly.insert(poly.end(), {x, y});
    // Corners strictly inside the sweep, in sweep order.
    std::vector<std::pair<double, int>> corners;
    static constexpr float kSquare[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        const double dx = kSquare[i][0] - cx, dy = kSquare[i][1] - cy;
        // A pivot that sits on this corner has no direction to it, and it is already the first
        // point.
        if (std::abs(dx) < 1e-6 && std::abs(dy) < 1e-6) continue;
        // atan2 gives -180 to 180, so the angle is brought into the full turn that starts at low.
        // Seen from (1, 1), corner (0, 0) is at -135, which becomes 225 and then falls within 180
        // to 270.
        double a = std::atan2(dy, dx) / kDeg;
        while (a < low) a += 360;
        while (a >= low + 360) a -= 360;
        // Strict on both ends because the two rays add the end points themselves; a corner lying
        // right on a ray would otherwise appear twice.
        if (a > low && a < low + span) corners.push_back({a, i});
    }
    std::sort(corners.begin(), corners.end());
    for (const auto& [angle, i] : corners) poly.insert(poly.end(), {kSquare[i][0], kSquare[i][1]});
    RayToSquare(cx, cy, (low + span) * kDeg, x, y);
    poly.insert(poly.end(), {x, y});
    return poly;
}

// Empties the list but keeps its memory: vectors hold their capacity when cleared, and the command
// vectors are parked in spare_commands_ for BeginPass to reuse. The clip and blend mode return to
// their defaults.
void DrawList::Clear() {
    for (DrawPass& pass : passes_) {
        pass.commands.clear();
        spare_commands_.push_back(std::move(pass.commands));
    }
    passes_.clear();
    vertices_.clear();
    indices_.clear();
    clip_.reset();
    blend_ = BlendMode::Normal;
}

void DrawList::BeginPass(SDL_Texture* target, int width, int height, Rgba clear) {
    std::vector<DrawCommand> commands;
    if (!spare_commands_.empty()) {
        commands = std::move(spare_commands_.back());
        spare_commands_.pop_back();
    }
    passes_.push_back(DrawPass{target, width, height, clear, std::move(commands)});
    // A clip set during the previous pass does not carry over into this one.
    clip_.reset();
}

std::size_t DrawList::CommandCount() const {
    std::size_t n = 0;
    for (const auto& pass : passes_) n += pass.commands.size();
    return n;
}

// Returns the command that the next vertices belong to, either the last one or a new one. The
// reference is good only until another command is added to the pass, so it has to be used straight
// away.
DrawCommand& DrawList::CommandFor(const TextureSource& source) {
    // Drawing before any BeginPass gets a pass with no target, zero size and an opaque black clear
    // color.
    if (passes_.empty()) BeginPass(nullptr, 0, 0, {0, 0, 0, 1});
    auto& commands = passes_.back().commands;
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        // Only the last command is considered, since joining an earlier one would change the
        // drawing order. The vertex test makes sure that a command covers one unbroken range.
        if (last.source == source && last.clip == clip_ && last.blend == blend_ &&
            last.first_vertex + last.vertex_count == vertices_.size()) {
            return last;
        }
    }
    DrawCommand cmd;
    cmd.source = source;
    cmd.clip = clip_;
    cmd.blend = blend_;
    cmd.first_vertex = static_cast<std::uint32_t>(vertices_.size());
    cmd.first_index = static_cast<std::uint32_t>(indices_.size());
    commands.push_back(std::move(cmd));
    return commands.back();
}

void DrawList::AddTriangles(const TextureSource& source, std::span<const SDL_Vertex> vertices,
                            std::span<const int> indices) {
    // Both tests come before CommandFor, so skipped shapes leave no empty command behind.
    if (vertices.empty() || indices.empty()) return;
    if (clip_ && clip_->Empty()) return;
    DrawCommand& cmd = CommandFor(source);
    // Indices count from the command's first vertex, not from the start of the array. If the
    // command starts at 100 and 104 vertices exist, base is 4 and a quad's 0, 1, 2, 0, 2, 3 become
    // 4, 5, 6, 4, 6, 7. It must be taken before the new vertices are inserted.
    const int base = static_cast<int>(vertices_.size() - cmd.first_vertex);
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (int index : indices) indices_.push_back(base + index);
    cmd.vertex_count += static_cast<std::uint32_t>(vertices.size());
    cmd.index_count += static_cast<std::uint32_t>(indices.size());
}

// The positions are used as they are, with no transform, and texture coordinates stay zero. A last
// value without a partner in xy is ignored.
void DrawList::AddFlatTriangles(std::span<const float> xy, std::span<const int> indices,
                                const Rgba& color) {
    std::vector<SDL_Vertex> vertices(xy.size() / 2);
    const SDL_Color c = ToSdlColor(color);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].position = {xy[2 * i], xy[2 * i + 1]};
        vertices[i].color = c;
    }
    AddTriangles(TextureSource{}, vertices, indices);
}

void DrawList::AddQuad(const TextureSource& source, const Affine& to_pixels, const LocalRect& rect,
                       const UvRect& uv, const Rgba& color) {
    if (rect.w <= 0 || rect.h <= 0 || color.a <= 0) return;
    const SDL_Color c = ToSdlColor(color);
    SDL_Vertex v[4];
    const float xs[4] = {rect.x, rect.x + rect.w, rect.x + rect.w, rect.x};
    const float ys[4] = {rect.y, rect.y, rect.y + rect.h, rect.y + rect.h};
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    // The corners run from the one at the lowest y, which takes v1, because v grows in the
    // opposite direction to y.
    const float vs[4] = {uv.v1, uv.v1, uv.v0, uv.v0};
    for (int i = 0; i < 4; ++i) {
        to_pixels.Apply(xs[i], ys[i], v[i].position.x, v[i].position.y);
        v[i].color = c;
        v[i].tex_coord = {us[i], vs[i]};
    }
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(source, v, kIdx);
}

void DrawList::AddSliced(const TextureSource& source, const Affine& to_pixels,
                         const LocalRect& rect, const UvRect& uv, const SliceBorder& border,
                         const Rgba& color, bool fill_center) {
    if (rect.w <= 0 || rect.h <= 0) return;
    float l = std::max(border.left, 0.0f), r = std::max(border.right, 0.0f);
    float b = std::max(border.bottom, 0.0f), t = std::max(border.top, 0.0f);
    // Too small for its borders: shrink them in proportion, as a panel
    // squeezed below its corner size should still show both corners.
    if (l + r > rect.w) {
        const float k = rect.w / (l + r);
        l *= k;
        r *= k;
    }
    if (b + t > rect.h) {
        const float k = rect.h / (b + t);
        b *= k;
        t *= k;
    }
    const float xs[4] = {rect.x, rect.x + l, rect.x + rect.w - r, rect.x + rect.w};
    const float ys[4] = {rect.y, rect.y + b, rect.y + rect.h - t, rect.y + rect.h};
    const float us[4] = {uv.u0, uv.u0 + border.u_left, uv.u1 - border.u_right, uv.u1};
    // v runs downwards in the texture while y runs upwards.
    const float vs[4] = {uv.v1, uv.v1 - border.v_bottom, uv.v0 + border.v_top, uv.v0};
    // A turned panel has no shared pixel rows or columns to round to, so each cell goes through
    // AddQuad, which also drops the cells without width or height.
    if (!to_pixels.AxisAligned()) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (!fill_center && row == 1 && col == 1) continue;
                const LocalRect cell{xs[col], ys[row], xs[col + 1] - xs[col],
                                     ys[row + 1] - ys[row]};
                AddQuad(source, to_pixels, cell, UvRect{us[col], vs[row + 1], us[col + 1], vs[row]},
                        color);
            }
        }
        return;
    }
    // Unturned: the nine cells share whole-pixel edges. Cells mapped one by
    // one would each round on their own (an unturned quad is drawn as a
    // rectangle copy), leaving one-pixel seams at fractional scales.
    if (color.a <= 0) return;
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        // Each edge is rounded once and used by the cells on both sides of it, so they meet
        // exactly. Only the scale and offset terms matter here, as the transform has no turn.
        px[i] = std::round(to_pixels.a * xs[i] + to_pixels.tx);
        py[i] = std::round(to_pixels.d * ys[i] + to_pixels.ty);
    }
    const SDL_Color c = ToSdlColor(color);
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (!fill_center && row == 1 && col == 1) continue;
            // A border narrower than a pixel may round to nothing; such a cell would have no area.
            if (px[col] == px[col + 1] || py[row] == py[row + 1]) continue;
            SDL_Vertex v[4];
            const float cx[4] = {px[col], px[col + 1], px[col + 1], px[col]};
            const float cy[4] = {py[row], py[row], py[row + 1], py[row + 1]};
            const float cu[4] = {us[col], us[col + 1], us[col + 1], us[col]};
            const float cv[4] = {vs[row], vs[row], vs[row + 1], vs[row + 1]};
            for (int i = 0; i < 4; ++i) {
                v[i].position = {cx[i], cy[i]};
                v[i].color = c;
                v[i].tex_coord = {cu[i], cv[i]};
            }
            AddTriangles(source, v, kIdx);
        }
    }
}

void DrawList::AddTiled(const TextureSource& source, const Affine& to_pixels, const LocalRect& rect,
                        const UvRect& uv, float tile_w, float tile_h, const Rgba& color) {
    if (rect.w <= 0 || rect.h <= 0) return;
    // Written as !(x > 0) so that NaN is caught along with zero and negative sizes, ahead of the
    // divisions.
    if (!(tile_w > 0) || !(tile_h > 0) ||
        std::ceil(rect.w / tile_w) * std::ceil(rect.h / tile_h) > kMaxTiles) {
        AddQuad(source, to_pixels, rect, uv, color);
        return;
    }
    for (float y = 0; y < rect.h; y += tile_h) {
        // The last row and column are cut to fit. A 100 by 50 rect with 32 by 32 tiles takes 4 by
        // 2 tiles; the last column is 4 wide and shows 0.125 of the texture, and the top row is 18
        // high and shows 0.5625.
        const float h = std::min(tile_h, rect.h - y);
        const float fv = h / tile_h;
        for (float x = 0; x < rect.w; x += tile_w) {
            const float w = std::min(tile_w, rect.w - x);
            const float fu = w / tile_w;
            // A cut tile keeps its bottom-left part of the texture.
            const UvRect cut{uv.u0, uv.v1 - (uv.v1 - uv.v0) * fv, uv.u0 + (uv.u1 - uv.u0) * fu,
                             uv.v1};
            AddQuad(source, to_pixels, LocalRect{rect.x + x, rect.y + y, w, h}, cut, color);
        }
    }
}

// Takes points as fractions of the rect, so one pair gives both the position and the texture
// coordinate. Fewer than three points draw nothing, which is how an empty result from FillPolygon
// is handled.
void DrawList::AddPolygon(const TextureSource& source, const Affine& to_pixels,
                          const LocalRect& rect, const UvRect& uv, std::span<const float> xy,
                          const Rgba& color) {
    const std::size_t n = xy.size() / 2;
    if (n < 3) return;
    const SDL_Color c = ToSdlColor(color);
    std::vector<SDL_Vertex> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float px = xy[2 * i], py = xy[2 * i + 1];
        to_pixels.Apply(rect.x + px * rect.w, rect.y + py * rect.h, v[i].position.x,
                        v[i].position.y);
        v[i].color = c;
        v[i].tex_coord = {uv.u0 + px * (uv.u1 - uv.u0), uv.v1 + py * (uv.v0 - uv.v1)};
    }
    std::vector<int> idx;
    // Triangles fan out from point 0, so five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4). This
    // fits shapes whose whole outline can be seen from point 0, as it can from the pivot of a
    // radial fill even past half a turn.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        idx.insert(idx.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
    }
    AddTriangles(source, v, idx);
}

void DrawList::AddFilled(const TextureSource& source, const Affine& to_pixels,
                         const LocalRect& rect, const UvRect& uv, const FillSettings& fill,
                         const Rgba& color) {
    if (rect.w <= 0 || rect.h <= 0 || color.a <= 0) return;
    const std::vector<float> poly = FillPolygon(fill);
    AddPolygon(source, to_pixels, rect, uv, poly, color);
}

// Compares what was recorded, in order: indices, vertices, then the passes with their commands.
// The current clip and blend mode and the spare vectors are left out, as they do not alter what is
// already in the list.
bool DrawList::operator==(const DrawList& other) const {
    // The sizes are compared first, which settles most differences cheaply and lets the loops
    // below index both lists together.
    if (passes_.size() != other.passes_.size() || vertices_.size() != other.vertices_.size() ||
        indices_ != other.indices_) {
        return false;
    }
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        if (!SameVertex(vertices_[i], other.vertices_[i])) return false;
    }
    for (std::size_t p = 0; p < passes_.size(); ++p) {
        const DrawPass& a = passes_[p];
        const DrawPass& b = other.passes_[p];
        if (a.target != b.target || a.target_width != b.target_width ||
            a.target_height != b.target_height || !(a.clear == b.clear) ||
            a.commands.size() != b.commands.size()) {
            return false;
        }
        for (std::size_t c = 0; c < a.commands.size(); ++c) {
            const DrawCommand& x = a.commands[c];
            const DrawCommand& y = b.commands[c];
            if (!(x.source == y.source) || x.clip != y.clip || x.blend != y.blend ||
                x.first_vertex != y.first_vertex || x.vertex_count != y.vertex_count ||
                x.first_index != y.first_index || x.index_count != y.index_count) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace engine

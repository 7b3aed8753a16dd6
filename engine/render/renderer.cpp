#include "engine/render/renderer.h"

#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

// The software blitters are fastest on this layout, and the window's
// renderer takes it natively too.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
// A stretched copy bigger than this per side is drawn by SDL's own scaler.
constexpr int kMaxScaledSide = 8192;
// More separate damaged rectangles than this are merged into one.
constexpr std::size_t kMaxDamageRects = 8;
// Stretched copies not drawn for this many frames are dropped by Sweep.
constexpr std::uint64_t kScaledIdleFrames = 120;

bool AllOpaque(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return false;
    }
    return true;
}

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

}  // namespace

RenderTarget::~RenderTarget() {
    if (texture_ && !owner_.expired()) SDL_DestroyTexture(texture_);
}

std::optional<WindowBackend> ParseWindowBackend(std::string_view name) {
    if (name == "auto") return WindowBackend::Auto;
    if (name == "gpu") return WindowBackend::Gpu;
    if (name == "software") return WindowBackend::Software;
    return std::nullopt;
}

namespace {

// The OpenGL renderer string of the current context ("llvmpipe (LLVM 15...)").
std::string GlRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// No GPU device node at all: any OpenGL here is drawn on the CPU, which is
// known without loading a driver (that alone holds tens of megabytes).
bool NoGpuDevice() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().starts_with("renderD")) return false;
    }
    return !std::filesystem::exists("/dev/nvidia0", ec);
}

bool IsCpuGl(const std::string& gl_renderer) {
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (gl_renderer.find(cpu) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window, WindowBackend backend) {
    if (!window) {
        Log::Error("Renderer: no window");
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->window_ = window;
#if defined(__linux__)
    if (backend == WindowBackend::Auto && NoGpuDevice()) {
        Log::Info("Renderer: no GPU device; using the software renderer");
        backend = WindowBackend::Software;
    }
#endif
    if (backend != WindowBackend::Software) {
        r->renderer_ = SDL_CreateRenderer(
            window, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
        if (!r->renderer_) Log::Warning(SdlError("Renderer: no GPU renderer, using software"));
    }
    if (r->renderer_ && backend == WindowBackend::Auto) {
        SDL_RendererInfo info{};
        const std::string gl = SDL_GetRendererInfo(r->renderer_, &info) == 0 && info.name &&
                                       std::string_view(info.name).starts_with("opengl")
                                   ? GlRendererName()
                                   : std::string();
        if (IsCpuGl(gl)) {
            Log::Info("Renderer: OpenGL is drawn on the CPU (" + gl +
                      "); using the software renderer");
            SDL_DestroyRenderer(r->renderer_);
            r->renderer_ = nullptr;
        }
    }
    if (!r->renderer_) {
        if (!r->BindWindowSurface()) return nullptr;
        Log::Info("Renderer: software, into the window surface");
    } else {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(r->renderer_, &info) == 0 && info.name) {
            Log::Info(std::string("Renderer: ") + info.name);
        }
    }
    return r->Init() ? std::move(r) : nullptr;
}

bool Renderer::BindWindowSurface() {
    // Left alone, SDL backs a window surface with a GPU renderer of its own
    // (an OpenGL texture presented whole), which is the very thing this
    // backend avoids: ask for the video driver's own framebuffer (X11 shared
    // memory), where updating a few rectangles sends only those.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        Log::Error(SdlError("Renderer: SDL_GetWindowSurface"));
        return false;
    }
    return BindSurface(surface, true);
}

void Renderer::PresentWindowSurface(const std::vector<PixelRect>* damage) {
    if (!damage) {
        SDL_UpdateWindowSurface(window_);
        return;
    }
    std::vector<SDL_Rect> rects;
    rects.reserve(damage->size());
    for (const PixelRect& d : *damage) rects.push_back({d.x, d.y, d.w, d.h});
    if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
}

std::unique_ptr<Renderer> Renderer::CreateSoftware(int width, int height) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->ResizeSoftware(width, height)) return nullptr;
    return r->Init() ? std::move(r) : nullptr;
}

std::unique_ptr<Renderer> Renderer::CreateSoftwareWithGpuPath(int width, int height) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->gpu_path_ = true;
    if (!r->ResizeSoftware(width, height)) return nullptr;
    return r->Init() ? std::move(r) : nullptr;
}

bool Renderer::ResizeSoftware(int width, int height) {
    if (window_) return false;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Error("Renderer: software surface size " + std::to_string(width) + "x" +
                   std::to_string(height) + " refused");
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTextureFormat);
    if (!surface) {
        Log::Error(SdlError("Renderer: SDL_CreateRGBSurfaceWithFormat"));
        return false;
    }
    return BindSurface(surface, false);
}

bool Renderer::BindSurface(SDL_Surface* surface, bool window_owned) {
    const bool rebinding = renderer_ != nullptr;
    if (rebinding) {
        // The software renderer is bound to its surface; textures survive a
        // new renderer only if recreated, so the caches start again.
        texts_.reset();
        RestoreReleasedPixels();
        textures_.clear();
        DropScaledTextures();
        alive_.reset();
        frame_ = nullptr;  // dies with its renderer
        frame_width_ = frame_height_ = 0;
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_ && !window_surface_) SDL_FreeSurface(surface_);
    surface_ = surface;
    window_surface_ = window_owned;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        Log::Error(SdlError("Renderer: SDL_CreateSoftwareRenderer"));
        return false;
    }
    has_last_ = false;
    dirty_ = true;
    return !rebinding || Init();
}

bool Renderer::Init() {
    alive_ = std::make_shared<SDL_Renderer*>(renderer_);
    if (!fonts_) {
        fonts_ = std::make_unique<FontLibrary>();
        fonts_->AddSystemFonts();
    }
    texts_ = std::make_unique<TextCache>(renderer_, *fonts_);
    SDL_RendererInfo info{};
    const bool have_info = SDL_GetRendererInfo(renderer_, &info) == 0;
    software_ =
        !gpu_path_ && (surface_ != nullptr || (have_info && (info.flags & SDL_RENDERER_SOFTWARE)));
    targets_supported_ = have_info && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    if (!software_ && !watching_events_) {
        SDL_AddEventWatch(&Renderer::WatchEvents, this);
        watching_events_ = true;
    }
    vsync_ = !surface_ && have_info && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Probe the premultiplied blend on a throw-away texture: the software
    // back end refuses custom blend modes.
    const SDL_BlendMode pm = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (SDL_Texture* probe =
            SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        premultiplied_ = SDL_SetTextureBlendMode(probe, pm) == 0 ? pm : SDL_BLENDMODE_INVALID;
        SDL_DestroyTexture(probe);
    }
    return true;
}

Renderer::~Renderer() {
    if (watching_events_) SDL_DelEventWatch(&Renderer::WatchEvents, this);
    texts_.reset();
    RestoreReleasedPixels();
    textures_.clear();
    DropScaledTextures();
    alive_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);  // frees every texture it made
    if (surface_ && !window_surface_) SDL_FreeSurface(surface_);
}

int Renderer::Width() const {
    if (window_surface_) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        return w;
    }
    if (surface_) return surface_->w;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Renderer::Height() const {
    if (window_surface_) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        return h;
    }
    if (surface_) return surface_->h;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

namespace {

// A CPU texture's pixels as RGBA rows, or nothing when it cannot be locked.
std::vector<std::uint8_t> ReadTextureRgba(SDL_Texture* texture, int width, int height) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return {};
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    const bool converted = SDL_ConvertPixels(width, height, kTextureFormat, pixels, pitch,
                                             SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    SDL_UnlockTexture(texture);
    return converted ? rgba : std::vector<std::uint8_t>();
}

}  // namespace

SDL_Texture* Renderer::TextureFor(const std::shared_ptr<const ImagePixels>& image) {
    if (!image) return nullptr;
    auto it = textures_.find(image->Id());
    if (it != textures_.end() && it->second.version == image->Version()) {
        return it->second.texture;
    }
    const int w = image->Width();
    const int h = image->Height();
    if (it == textures_.end()) {
        // On the CPU a texture is a surface in the blitters' own layout,
        // streaming so that it can be read back; a GPU takes RGBA as it is.
        SDL_Texture* texture = SDL_CreateTexture(
            renderer_, software_ ? kTextureFormat : Uint32{SDL_PIXELFORMAT_RGBA32},
            software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
        if (!texture) {
            Log::Error(SdlError("Renderer: texture for image"));
            return nullptr;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        it = textures_.emplace(image->Id(), CachedTexture{image, texture, 0}).first;
    }
    SDL_Texture* texture = it->second.texture;
    const std::vector<std::uint8_t>& rgba = image->Rgba();
    bool uploaded = false;
    if (software_) {
        // Converted straight into the surface: no second copy on the way.
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            uploaded = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4,
                                         kTextureFormat, pixels, pitch) == 0;
            SDL_UnlockTexture(texture);
        }
    } else {
        uploaded = SDL_UpdateTexture(texture, nullptr, rgba.data(), w * 4) == 0;
    }
    if (!uploaded) Log::Error(SdlError("Renderer: image upload"));
    it->second.version = image->Version();
    it->second.opaque = AllOpaque(rgba);
    dirty_ = true;
    // The surface now holds the picture; the RGBA copy would be a second one.
    if (software_ && uploaded) {
        image->ReleasePixels(this, [alive = std::weak_ptr<SDL_Renderer*>(alive_), texture, w, h] {
            return alive.expired() ? std::vector<std::uint8_t>() : ReadTextureRgba(texture, w, h);
        });
    }
    return texture;
}

void Renderer::RestoreReleasedPixels() {
    for (auto& [id, cached] : textures_) {
        if (const auto image = cached.image.lock()) image->RestorePixels(this);
    }
}

void Renderer::Sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.image.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        const auto source = textures_.find(it->first.image);
        const bool stale = source == textures_.end() ||
                           source->second.version != it->first.version ||
                           it->second.last_used + kScaledIdleFrames < frames_drawn_;
        if (stale) {
            SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    if (texts_) texts_->Sweep();
}

std::shared_ptr<RenderTarget> Renderer::CreateTarget(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Log::Error("Renderer: render texture size " + std::to_string(width) + "x" +
                   std::to_string(height) + " refused");
        return nullptr;
    }
    auto target = std::make_shared<RenderTarget>();
    target->texture_ =
        SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target->texture_) {
        Log::Error(SdlError("Renderer: render texture"));
        return nullptr;
    }
    target->width_ = width;
    target->height_ = height;
    target->owner_ = alive_;
    SDL_SetTextureBlendMode(target->texture_,
                            SupportsPremultiplied() ? premultiplied_ : SDL_BLENDMODE_BLEND);
    return target;
}

std::size_t Renderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.image) ^ (std::size_t{k.version} << 1);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh}) {
        h = h * 1000003u ^ std::hash<int>()(v);
    }
    return h;
}

void Renderer::DropScaledTextures() {
    // The textures themselves die with their SDL renderer.
    scaled_.clear();
}

// Stretches the region once with the same linear filter SDL applies to every
// scaled blit, so the cached texture draws exactly what a scaled copy would,
// and a clipped copy of it stays pixel-exact (SDL's clipped scaled blits
// recompute the source rectangle and can shift by a texel).
SDL_Texture* Renderer::ScaledTextureFor(const ImagePixels& image, SDL_Texture* source,
                                        const SDL_Rect& src, int dw, int dh) {
    const ScaledKey key{image.Id(), image.Version(), src.x, src.y, src.w, src.h, dw, dh};
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.last_used = frames_drawn_;
        return it->second.texture;
    }
    if (dw <= 0 || dh <= 0 || dw > kMaxScaledSide || dh > kMaxScaledSide || src.x < 0 ||
        src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > image.Width() ||
        src.y + src.h > image.Height()) {
        return nullptr;
    }
    // Stretched from the image's own texture, already in the blitters'
    // layout: the RGBA copy may be released, and no whole-image copy is made.
    SDL_Surface* native = nullptr;
    if (SDL_LockTextureToSurface(source, nullptr, &native) != 0) native = nullptr;
    // ... and into the new texture's own surface, without a copy between.
    SDL_Texture* texture =
        native ? SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, dw, dh)
               : nullptr;
    SDL_Surface* scaled = nullptr;
    bool stretched = false;
    if (texture && SDL_LockTextureToSurface(texture, nullptr, &scaled) == 0) {
        stretched = SDL_SoftStretchLinear(native, &src, scaled, nullptr) == 0;
        SDL_UnlockTexture(texture);
    }
    if (native) SDL_UnlockTexture(source);  // frees the locked surface too
    if (!stretched) {
        Log::Warning(SdlError("Renderer: stretched copy of an image"));
        if (texture) SDL_DestroyTexture(texture);
        return nullptr;
    }
    scaled_.emplace(key, ScaledTexture{texture, frames_drawn_});
    return texture;
}

Renderer::CommandTexture Renderer::TextureOf(const DrawCommand& cmd, bool into_target) {
    CommandTexture out;
    out.texture = cmd.source.texture;
    if (!out.texture && cmd.source.image) {
        out.texture = TextureFor(cmd.source.image);
        if (out.texture) {
            out.image = cmd.source.image.get();
            const auto it = textures_.find(out.image->Id());
            // Only on the screen: its alpha is always full, so copying an
            // opaque pixel equals blending it; a target keeps its own alpha.
            out.opaque = !into_target && cmd.blend == BlendMode::Normal && it != textures_.end() &&
                         it->second.opaque;
        }
    }
    if (cmd.blend == BlendMode::Additive) out.mode = SDL_BLENDMODE_ADD;
    if (cmd.blend == BlendMode::Premultiplied && SupportsPremultiplied()) out.mode = premultiplied_;
    // Into a render target, colours are accumulated premultiplied so the
    // target composites correctly later (where the back end allows it).
    if (into_target && cmd.blend == BlendMode::Normal && SupportsPremultiplied()) {
        out.mode = SDL_ComposeCustomBlendMode(
            SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    }
    return out;
}

namespace {

// SDL's 2D renderer turns two triangles that form an axis-aligned rectangle
// into a plain rectangle copy and takes the texture region from the corners'
// extremes, so the texture's orientation is lost: a sprite turned a quarter
// (90 or 270 degrees), or mirrored, draws unturned. Such quads go to SDL as
// four triangles around their centre, which it draws as true triangles.
bool IsTurnedRectangle(const SDL_Vertex* v, const int* k) {
    // The quad pattern: (b, b+1, b+2) and (b, b+2, b+3).
    const int b = k[0];
    if (k[1] != b + 1 || k[2] != b + 2 || k[3] != b || k[4] != b + 2 || k[5] != b + 3) {
        return false;
    }
    const SDL_Vertex* q = v + b;
    const bool horizontal_first =
        q[0].position.y == q[1].position.y && q[2].position.y == q[3].position.y &&
        q[1].position.x == q[2].position.x && q[0].position.x == q[3].position.x;
    const bool vertical_first =
        q[0].position.x == q[1].position.x && q[2].position.x == q[3].position.x &&
        q[1].position.y == q[2].position.y && q[0].position.y == q[3].position.y;
    if (!horizontal_first && !vertical_first) return false;  // not axis-aligned: drawn as triangles
    // Upright when u grows with x and v with y (both in screen pixels, y down).
    for (int i = 0; i < 4; ++i) {
        const SDL_Vertex& a = q[i];
        const SDL_Vertex& c = q[(i + 1) % 4];
        const float dx = c.position.x - a.position.x;
        const float dy = c.position.y - a.position.y;
        const float du = c.tex_coord.x - a.tex_coord.x;
        const float dv = c.tex_coord.y - a.tex_coord.y;
        if (dx != 0 && (du == 0 || (du > 0) != (dx > 0))) return true;
        if (dy != 0 && (dv == 0 || (dv > 0) != (dy > 0))) return true;
    }
    return false;
}

void RenderGeometryUpright(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* v,
                           int vertex_count, const int* indices, int index_count) {
    bool any = false;
    if (texture && indices && index_count % 6 == 0) {
        for (int i = 0; i < index_count && !any; i += 6) any = IsTurnedRectangle(v, indices + i);
    }
    if (!any) {
        SDL_RenderGeometry(renderer, texture, v, vertex_count, indices, index_count);
        return;
    }
    std::vector<SDL_Vertex> vertices(v, v + vertex_count);
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(index_count) * 2);
    for (int i = 0; i < index_count; i += 6) {
        const int* k = indices + i;
        if (!IsTurnedRectangle(v, k)) {
            out.insert(out.end(), k, k + 6);
            continue;
        }
        const int b = k[0];
        SDL_Vertex centre{};
        float r = 0, g = 0, bl = 0, a = 0;
        for (int c = 0; c < 4; ++c) {
            const SDL_Vertex& corner = v[b + c];
            centre.position.x += corner.position.x / 4;
            centre.position.y += corner.position.y / 4;
            centre.tex_coord.x += corner.tex_coord.x / 4;
            centre.tex_coord.y += corner.tex_coord.y / 4;
            r += corner.color.r;
            g += corner.color.g;
            bl += corner.color.b;
            a += corner.color.a;
        }
        centre.color = {static_cast<Uint8>(r / 4), static_cast<Uint8>(g / 4),
                        static_cast<Uint8>(bl / 4), static_cast<Uint8>(a / 4)};
        const int middle = static_cast<int>(vertices.size());
        vertices.push_back(centre);
        for (int c = 0; c < 4; ++c) {
            out.insert(out.end(), {middle, b + c, b + (c + 1) % 4});
        }
    }
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                       out.data(), static_cast<int>(out.size()));
}

bool IsQuadPattern(const int* idx, std::uint32_t i, std::uint32_t count) {
    const int b = idx[i];
    return i + 6 <= count && idx[i + 1] == b + 1 && idx[i + 2] == b + 2 && idx[i + 3] == b &&
           idx[i + 4] == b + 2 && idx[i + 5] == b + 3;
}

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A quad that the blitter draws exactly: axis-aligned on screen and in the
// texture, not mirrored, one colour.
struct Blit {
    bool ok = false;
    SDL_Rect src{};
    SDL_FRect dst{};
    SDL_Color color{};
};

Blit BlitOf(const SDL_Vertex* v, const int* idx, int tex_w, int tex_h) {
    Blit out;
    const int b = idx[0];
    const SDL_Vertex& p0 = v[b];      // bottom-left
    const SDL_Vertex& p1 = v[b + 1];  // bottom-right
    const SDL_Vertex& p2 = v[b + 2];  // top-right
    const SDL_Vertex& p3 = v[b + 3];  // top-left
    const bool aligned = p0.position.y == p1.position.y && p2.position.y == p3.position.y &&
                         p0.position.x == p3.position.x && p1.position.x == p2.position.x &&
                         p1.position.x > p0.position.x && p0.position.y > p3.position.y;
    const bool uv_aligned = p0.tex_coord.x == p3.tex_coord.x && p1.tex_coord.x == p2.tex_coord.x &&
                            p0.tex_coord.y == p1.tex_coord.y && p2.tex_coord.y == p3.tex_coord.y &&
                            p1.tex_coord.x > p0.tex_coord.x && p0.tex_coord.y > p3.tex_coord.y;
    if (!aligned || !uv_aligned || !SameColor(p0.color, p1.color) ||
        !SameColor(p0.color, p2.color) || !SameColor(p0.color, p3.color)) {
        return out;
    }
    out.src = {static_cast<int>(std::lround(p3.tex_coord.x * tex_w)),
               static_cast<int>(std::lround(p3.tex_coord.y * tex_h)),
               static_cast<int>(std::lround((p1.tex_coord.x - p3.tex_coord.x) * tex_w)),
               static_cast<int>(std::lround((p1.tex_coord.y - p3.tex_coord.y) * tex_h))};
    // Float noise from composing transforms (59.9999 wide) would make SDL
    // stretch a quad that is really drawn at its size, a pixel narrower.
    const auto snap = [](float f) {
        const float r = std::round(f);
        return std::fabs(f - r) < 1e-3f ? r : f;
    };
    out.dst = {snap(p3.position.x), snap(p3.position.y), snap(p1.position.x - p3.position.x),
               snap(p1.position.y - p3.position.y)};
    out.color = p0.color;
    out.ok = out.src.w > 0 && out.src.h > 0;
    return out;
}

// The pixels SDL's software copy writes for `dst` (it truncates).
PixelRect BlitPixels(const SDL_FRect& dst) {
    return {static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
            static_cast<int>(dst.h)};
}

bool Contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::int64_t Area(const PixelRect& r) {
    return r.Empty() ? 0 : static_cast<std::int64_t>(r.w) * r.h;
}

// Splits a pass into units; indices that point outside their command's
// vertices make no unit (SDL would refuse to draw them too).
}  // namespace

void Renderer::CollectUnits(const DrawList& list, const DrawPass& pass, std::vector<Unit>& out) {
    out.clear();
    const auto& vertices = list.Vertices();
    const auto& indices = list.Indices();
    for (std::uint32_t c = 0; c < pass.commands.size(); ++c) {
        const DrawCommand& cmd = pass.commands[c];
        const SDL_Vertex* v = vertices.data() + cmd.first_vertex;
        const int* idx = indices.data() + cmd.first_index;
        for (std::uint32_t i = 0; i + 3 <= cmd.index_count;) {
            const std::uint32_t n = IsQuadPattern(idx, i, cmd.index_count) ? 6 : 3;
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            bool valid = true;
            for (std::uint32_t k = 0; k < n; ++k) {
                const int j = idx[i + k];
                if (j < 0 || static_cast<std::uint32_t>(j) >= cmd.vertex_count) {
                    valid = false;
                    break;
                }
                const SDL_FPoint p = v[j].position;
                if (k == 0) {
                    x0 = x1 = p.x;
                    y0 = y1 = p.y;
                } else {
                    x0 = std::min(x0, p.x);
                    x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y);
                    y1 = std::max(y1, p.y);
                }
            }
            // Finite and on a sane scale, or the unit is ignored as SDL
            // would draw nothing sensible from it.
            valid = valid && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) &&
                    std::isfinite(y1) && std::fabs(x0) < 1e7f && std::fabs(x1) < 1e7f &&
                    std::fabs(y0) < 1e7f && std::fabs(y1) < 1e7f;
            if (valid) {
                // A pixel of slack: truncation and the rasteriser's edge rule
                // never reach further than that.
                const int bx0 = static_cast<int>(std::floor(x0)) - 1;
                const int by0 = static_cast<int>(std::floor(y0)) - 1;
                const int bx1 = static_cast<int>(std::ceil(x1)) + 1;
                const int by1 = static_cast<int>(std::ceil(y1)) + 1;
                out.push_back({c, cmd.first_index + i, n, {bx0, by0, bx1 - bx0, by1 - by0}});
            }
            i += n;
        }
    }
}

namespace {

bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y &&
           SameColor(a.color, b.color) && a.tex_coord.x == b.tex_coord.x &&
           a.tex_coord.y == b.tex_coord.y;
}

}  // namespace

bool Renderer::SameUnit(const DrawList& la, const DrawPass& pa, const Unit& a, const DrawList& lb,
                        const DrawPass& pb, const Unit& b) {
    if (a.index_count != b.index_count || !(a.bounds == b.bounds)) return false;
    const DrawCommand& ca = pa.commands[a.command];
    const DrawCommand& cb = pb.commands[b.command];
    if (!(ca.source == cb.source) || ca.clip != cb.clip || ca.blend != cb.blend) return false;
    const SDL_Vertex* va = la.Vertices().data() + ca.first_vertex;
    const SDL_Vertex* vb = lb.Vertices().data() + cb.first_vertex;
    for (std::uint32_t k = 0; k < a.index_count; ++k) {
        if (!SameVertex(va[la.Indices()[a.first_index + k]], vb[lb.Indices()[b.first_index + k]])) {
            return false;
        }
    }
    return true;
}

namespace {

// Adds a rectangle, merging it with any it overlaps so no pixel is repainted
// twice; too many pieces collapse into their bounding box.
void AddDamage(std::vector<PixelRect>& damage, PixelRect r, const PixelRect& screen) {
    r = Intersect(r, screen);
    if (r.Empty()) return;
    for (std::size_t i = 0; i < damage.size();) {
        if (Overlaps(damage[i], r)) {
            r = Union(r, damage[i]);
            damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    damage.push_back(r);
    if (damage.size() > kMaxDamageRects) {
        PixelRect all = damage[0];
        for (const PixelRect& d : damage) all = Union(all, d);
        damage.assign(1, all);
    }
}

}  // namespace

bool Renderer::Stale(const TextureSource& source) const {
    if (!source.image || source.texture) return false;
    const auto it = textures_.find(source.image->Id());
    return it == textures_.end() || it->second.version != source.image->Version();
}

bool Renderer::AnyStale(const DrawList& list) const {
    for (const DrawPass& pass : list.Passes()) {
        for (const DrawCommand& cmd : pass.commands) {
            if (Stale(cmd.source)) return true;
        }
    }
    return false;
}

bool Renderer::FindDamage(const DrawList& list, std::vector<PixelRect>& damage) {
    damage.clear();
    // Only over the last frame's pixels: the software surface, or the GPU
    // path's frame texture.
    const bool kept = software_ ? surface_ != nullptr : frame_ != nullptr;
    if (!kept || !damage_tracking_ || !has_last_ || dirty_) return false;
    // Render-target passes change texels the screen samples without changing
    // the screen's own list: such frames are drawn in full.
    if (list.Passes().size() != 1 || last_.Passes().size() != 1) return false;
    const DrawPass& pass = list.Passes()[0];
    const DrawPass& last = last_.Passes()[0];
    if (pass.target || last.target || !(pass.clear == last.clear)) return false;
    const PixelRect screen{0, 0, Width(), Height()};
    const std::vector<Unit>& now = units_;
    const std::vector<Unit>& before = last_units_;
    // The last list shares its images with this one, so a picture changed
    // in place compares equal; the cached texture's version tells.
    const auto same = [&](std::size_t i, std::size_t j) {
        return !Stale(pass.commands[now[i].command].source) &&
               SameUnit(list, pass, now[i], last_, last, before[j]);
    };
    // Common head and tail, then the middles: position by position when
    // they are as long (a quad changed in place), wholesale when not (quads
    // added, removed or reordered). A pixel outside every differing unit sees
    // the same units in the same order in both frames, so it cannot change.
    std::size_t head = 0;
    while (head < now.size() && head < before.size() && same(head, head)) ++head;
    std::size_t tail = 0;
    while (tail < now.size() - head && tail < before.size() - head &&
           same(now.size() - 1 - tail, before.size() - 1 - tail)) {
        ++tail;
    }
    const std::size_t now_mid = now.size() - head - tail;
    const std::size_t before_mid = before.size() - head - tail;
    if (now_mid == before_mid) {
        for (std::size_t k = head; k < head + now_mid; ++k) {
            if (same(k, k)) continue;
            AddDamage(damage, now[k].bounds, screen);
            AddDamage(damage, before[k].bounds, screen);
        }
    } else {
        for (std::size_t k = head; k < head + now_mid; ++k)
            AddDamage(damage, now[k].bounds, screen);
        for (std::size_t k = head; k < head + before_mid; ++k) {
            AddDamage(damage, before[k].bounds, screen);
        }
    }
    // A quad whose clipped stretch may shift is repainted whole wherever it
    // is repainted at all.
    for (int round = 0; round < 4; ++round) {
        bool grew = false;
        for (const Unit& u : now) {
            const DrawCommand& cmd = pass.commands[u.command];
            if (u.index_count != 6 || !ClippedStretchMayShift(cmd)) continue;
            for (const PixelRect& d : damage) {
                if (!Overlaps(d, u.bounds) || Contains(d, Intersect(u.bounds, screen))) continue;
                int tw = 0, th = 0;
                if (cmd.source.texture) {
                    SDL_QueryTexture(cmd.source.texture, nullptr, nullptr, &tw, &th);
                } else {
                    tw = cmd.source.image->Width();
                    th = cmd.source.image->Height();
                }
                const Blit blit = BlitOf(list.Vertices().data() + cmd.first_vertex,
                                         list.Indices().data() + u.first_index, tw, th);
                const PixelRect px = BlitPixels(blit.dst);
                if (blit.ok && px.w == blit.src.w && px.h == blit.src.h) break;  // not stretched
                AddDamage(damage, u.bounds, screen);
                grew = true;
                break;
            }
            if (grew) break;
        }
        if (!grew) break;
        if (round == 3) return false;
    }
    std::int64_t area = 0;
    for (const PixelRect& d : damage) area += Area(d);
    // Past most of the screen the bookkeeping buys nothing.
    return area * 10 < Area(screen) * 7;
}

bool Renderer::ClippedStretchMayShift(const DrawCommand& cmd) const {
    // The blit path stretches images once into copies of their drawn size;
    // anything else (a text run, any caller's texture) SDL stretches itself.
    // Triangles (the GPU path) are clipped by the scissor, sample for sample
    // the same.
    return software_ && cmd.source.texture != nullptr && !cmd.source.image;
}

bool Renderer::CoversOpaquely(const DrawList& list, const DrawPass& pass, const Unit& unit,
                              const PixelRect& region) {
    if (unit.index_count != 6) return false;
    const DrawCommand& cmd = pass.commands[unit.command];
    if (!cmd.source.image || cmd.source.texture || cmd.blend != BlendMode::Normal) return false;
    if (cmd.clip && !Contains(*cmd.clip, region)) return false;
    const auto it = textures_.find(cmd.source.image->Id());
    if (it == textures_.end() || it->second.version != cmd.source.image->Version() ||
        !it->second.opaque) {
        return false;
    }
    const Blit blit =
        BlitOf(list.Vertices().data() + cmd.first_vertex, list.Indices().data() + unit.first_index,
               cmd.source.image->Width(), cmd.source.image->Height());
    return blit.ok && blit.color.a == 255 && Contains(BlitPixels(blit.dst), region);
}

void Renderer::DrawUnit(const DrawList& list, const DrawCommand& cmd, const Unit& unit,
                        const CommandTexture& tex) {
    const SDL_Vertex* v = list.Vertices().data() + cmd.first_vertex;
    const int* idx = list.Indices().data() + unit.first_index;
    if (tex.texture && unit.index_count == 6) {
        int w = 0, h = 0;
        if (tex.image) {
            w = tex.image->Width();
            h = tex.image->Height();
        } else {
            SDL_QueryTexture(tex.texture, nullptr, nullptr, &w, &h);
        }
        Blit blit = BlitOf(v, idx, w, h);
        if (blit.ok) {
            SDL_Texture* texture = tex.texture;
            const PixelRect px = BlitPixels(blit.dst);
            if (tex.image && (px.w != blit.src.w || px.h != blit.src.h)) {
                if (SDL_Texture* scaled =
                        ScaledTextureFor(*tex.image, tex.texture, blit.src, px.w, px.h)) {
                    texture = scaled;
                    blit.src = {0, 0, px.w, px.h};
                    blit.dst.w = static_cast<float>(px.w);
                    blit.dst.h = static_cast<float>(px.h);
                }
            }
            const bool copy = tex.opaque && blit.color.a == 255;
            SDL_SetTextureBlendMode(texture, copy ? SDL_BLENDMODE_NONE : tex.mode);
            SDL_SetTextureColorMod(texture, blit.color.r, blit.color.g, blit.color.b);
            SDL_SetTextureAlphaMod(texture, blit.color.a);
            SDL_RenderCopyF(renderer_, texture, &blit.src, &blit.dst);
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
            return;
        }
    }
    // Not a plain quad: its triangles through the general path.
    if (tex.texture) SDL_SetTextureBlendMode(tex.texture, tex.mode);
    RenderGeometryUpright(renderer_, tex.texture, v, static_cast<int>(cmd.vertex_count), idx,
                          static_cast<int>(unit.index_count));
}

void Renderer::DrawPassSoftware(const DrawList& list, const DrawPass& pass,
                                const std::vector<Unit>& units, const PixelRect& region) {
    const bool into_target = pass.target != nullptr;
    const SDL_Rect region_rect{region.x, region.y, region.w, region.h};
    // The first unit that reaches the region decides whether it needs a clear.
    const Unit* first = nullptr;
    for (const Unit& u : units) {
        if (Overlaps(u.bounds, region)) {
            first = &u;
            break;
        }
    }
    if (first) {
        // Upload (and so learn opacity of) the image before asking.
        const DrawCommand& cmd = pass.commands[first->command];
        if (cmd.source.image && !cmd.source.texture) TextureFor(cmd.source.image);
    }
    if (into_target || !first || !CoversOpaquely(list, pass, *first, region)) {
        SDL_RenderSetClipRect(renderer_, &region_rect);
        const SDL_Color clear = ToSdlColor(pass.clear);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(renderer_, &region_rect);
    }
    std::uint32_t current = UINT32_MAX;
    bool skip = false;
    CommandTexture tex;
    for (const Unit& u : units) {
        if (!Overlaps(u.bounds, region)) continue;
        const DrawCommand& cmd = pass.commands[u.command];
        if (u.command != current) {
            current = u.command;
            const PixelRect clip = cmd.clip ? Intersect(*cmd.clip, region) : region;
            skip = clip.Empty();
            if (skip) continue;
            const SDL_Rect clip_rect{clip.x, clip.y, clip.w, clip.h};
            SDL_RenderSetClipRect(renderer_, &clip_rect);
            tex = TextureOf(cmd, into_target);
            if (!tex.texture) SDL_SetRenderDrawBlendMode(renderer_, tex.mode);
        }
        if (!skip) DrawUnit(list, cmd, u, tex);
    }
}

void Renderer::DrawPassHardware(const DrawList& list, const DrawPass& pass) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Color clear = ToSdlColor(pass.clear);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    const bool into_target = pass.target != nullptr;
    for (const DrawCommand& cmd : pass.commands) {
        if (cmd.clip) {
            const SDL_Rect clip{cmd.clip->x, cmd.clip->y, cmd.clip->w, cmd.clip->h};
            SDL_RenderSetClipRect(renderer_, &clip);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        const CommandTexture tex = TextureOf(cmd, into_target);
        if (tex.texture) {
            SDL_SetTextureBlendMode(tex.texture, tex.mode);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, tex.mode);
        }
        RenderGeometryUpright(renderer_, tex.texture, list.Vertices().data() + cmd.first_vertex,
                              static_cast<int>(cmd.vertex_count),
                              list.Indices().data() + cmd.first_index,
                              static_cast<int>(cmd.index_count));
    }
}

void Renderer::DrawPassHardwareRegion(const DrawList& list, const DrawPass& pass,
                                      const std::vector<Unit>& units, const PixelRect& region) {
    // The clear ignores the clip in SDL_RenderClear; a fill honours it.
    const SDL_Rect region_rect{region.x, region.y, region.w, region.h};
    SDL_RenderSetClipRect(renderer_, &region_rect);
    const SDL_Color clear = ToSdlColor(pass.clear);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderFillRect(renderer_, &region_rect);
    // Units come in command order: gather one command's reaching units, then
    // draw them as one call.
    const auto flush = [&](std::uint32_t command) {
        if (region_indices_.empty()) return;
        const DrawCommand& cmd = pass.commands[command];
        const PixelRect clip = cmd.clip ? Intersect(*cmd.clip, region) : region;
        if (!clip.Empty()) {
            const SDL_Rect clip_rect{clip.x, clip.y, clip.w, clip.h};
            SDL_RenderSetClipRect(renderer_, &clip_rect);
            const CommandTexture tex = TextureOf(cmd, pass.target != nullptr);
            if (tex.texture) {
                SDL_SetTextureBlendMode(tex.texture, tex.mode);
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, tex.mode);
            }
            RenderGeometryUpright(renderer_, tex.texture, list.Vertices().data() + cmd.first_vertex,
                                  static_cast<int>(cmd.vertex_count), region_indices_.data(),
                                  static_cast<int>(region_indices_.size()));
        }
        region_indices_.clear();
    };
    region_indices_.clear();
    std::uint32_t current = 0;
    for (const Unit& u : units) {
        if (!Overlaps(u.bounds, region)) continue;
        if (u.command != current) flush(current);
        current = u.command;
        const int* idx = list.Indices().data() + u.first_index;
        region_indices_.insert(region_indices_.end(), idx, idx + u.index_count);
    }
    flush(current);
}

void Renderer::Draw(const DrawList& list, const std::vector<PixelRect>* damage) {
    std::vector<Unit> target_units;
    for (const DrawPass& pass : list.Passes()) {
        const bool screen_pass = &pass == &list.Passes().back() && !pass.target;
        if (!software_) {
            SDL_SetRenderTarget(renderer_, screen_pass && frame_ ? frame_ : pass.target);
            if (screen_pass && frame_ && damage) {
                for (const PixelRect& region : *damage) {
                    DrawPassHardwareRegion(list, pass, units_, region);
                }
            } else {
                DrawPassHardware(list, pass);
            }
            continue;
        }
        SDL_SetRenderTarget(renderer_, pass.target);
        std::vector<Unit>& units = screen_pass ? units_ : target_units;
        // The screen pass's units were collected to look for damage already.
        if (!screen_pass || !units_ready_) CollectUnits(list, pass, units);
        if (screen_pass) units_ready_ = false;
        int w = pass.target_width, h = pass.target_height;
        if (pass.target) {
            SDL_QueryTexture(pass.target, nullptr, nullptr, &w, &h);
        } else {
            w = Width();
            h = Height();
        }
        if (screen_pass && damage) {
            for (const PixelRect& region : *damage) DrawPassSoftware(list, pass, units, region);
        } else {
            DrawPassSoftware(list, pass, units, PixelRect{0, 0, w, h});
        }
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // The kept frame goes to the back buffer as it is, alpha and all.
    if (frame_) SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
}

int Renderer::WatchEvents(void* self, SDL_Event* event) {
    auto* r = static_cast<Renderer*>(self);
    if (event->type == SDL_RENDER_TARGETS_RESET) r->targets_lost_ = true;
    if (event->type == SDL_RENDER_DEVICE_RESET) r->device_lost_ = true;
    return 1;
}

void Renderer::RecoverFromReset() {
    if (device_lost_.exchange(false)) {
        // Every texture's texels are gone: images upload again when next drawn.
        for (auto& [id, cached] : textures_) cached.version = ~cached.version;
        if (texts_) texts_->Restore();
        targets_lost_ = true;
        Log::Warning("Renderer: the render device was reset; the frame is drawn again");
    }
    if (targets_lost_.exchange(false)) {
        DropFrameTexture();
        dirty_ = true;
    }
}

void Renderer::DropFrameTexture() {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    frame_width_ = frame_height_ = 0;
}

bool Renderer::PrepareFrameTexture(int width, int height) {
    if (software_ || !damage_tracking_ || !targets_supported_ || frame_failed_) {
        DropFrameTexture();
        return false;
    }
    if (frame_ && frame_width_ == width && frame_height_ == height) return true;
    DropFrameTexture();
    frame_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!frame_) {
        // Full repaints straight into the back buffer still draw every frame.
        Log::Warning(SdlError("Renderer: no frame texture; every frame is drawn whole"));
        frame_failed_ = true;
        return false;
    }
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    frame_width_ = width;
    frame_height_ = height;
    dirty_ = true;  // its texels are undefined until drawn whole
    return true;
}

bool Renderer::Render(const DrawList& list) {
    // A resized window replaces its surface: bind to the new one.
    if (window_surface_) {
        int pw = 0, ph = 0;
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        if ((pw != surface_->w || ph != surface_->h) && !BindWindowSurface()) return false;
    }
    const int w = Width(), h = Height();
    if (w != last_width_ || h != last_height_) {
        dirty_ = true;
        last_width_ = w;
        last_height_ = h;
    }
    RecoverFromReset();
    if (!dirty_ && has_last_ && !AnyStale(list) && list == last_) {
        ++frames_skipped_;
        return false;
    }
    const bool retained = PrepareFrameTexture(w, h);
    const bool screen_only =
        (software_ || retained) && list.Passes().size() == 1 && !list.Passes()[0].target;
    if (screen_only) CollectUnits(list, list.Passes()[0], units_);
    units_ready_ = screen_only;
    const bool limited = screen_only && FindDamage(list, damage_);
    dirty_ = false;
    Draw(list, limited ? &damage_ : nullptr);
    last_redrawn_area_ = static_cast<std::int64_t>(w) * h;
    if (limited) {
        last_redrawn_area_ = 0;
        for (const PixelRect& d : damage_) last_redrawn_area_ += Area(d);
    }
    // Drawing may have uploaded textures (which mark dirty); this frame
    // already shows them.
    dirty_ = false;
    if (!surface_) SDL_RenderPresent(renderer_);
    if (gpu_path_) SDL_RenderFlush(renderer_);
    if (window_surface_) PresentWindowSurface(limited ? &damage_ : nullptr);
    last_ = list;
    if (screen_only) {
        std::swap(last_units_, units_);
    } else {
        last_units_.clear();
    }
    has_last_ = true;
    ++frames_drawn_;
    return true;
}

SDL_Surface* Renderer::ReadOutput() {
    if (surface_) {
        surface_->refcount++;
        return surface_;
    }
    // A presented back buffer is undefined: read the kept frame, or draw the
    // last list again, read it back, and present so the window keeps showing it.
    const bool from_frame = frame_ && has_last_;
    if (from_frame) {
        SDL_SetRenderTarget(renderer_, frame_);
    } else {
        Draw(last_, nullptr);
    }
    const int w = Width(), h = Height();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTextureFormat);
    const bool read = out && SDL_RenderReadPixels(renderer_, nullptr, kTextureFormat, out->pixels,
                                                  out->pitch) == 0;
    if (from_frame) {
        SDL_SetRenderTarget(renderer_, nullptr);
    } else {
        SDL_RenderPresent(renderer_);
    }
    if (!read) {
        Log::Error(SdlError("Renderer: SDL_RenderReadPixels"));
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

SDL_Surface* Renderer::ReadOutputCopy() {
    SDL_Surface* out = ReadOutput();
    if (!out) return nullptr;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(out, kTextureFormat, 0);
    if (!copy) Log::Error(SdlError("Renderer: copy of the output"));
    SDL_FreeSurface(out);
    return copy;
}

bool Renderer::SavePng(const std::string& path) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    SDL_Surface* out = ReadOutput();
    if (!out) return false;
    const bool ok = IMG_SavePNG(out, path.c_str()) == 0;
    if (!ok) Log::Error("Renderer: cannot save \"" + path + "\": " + IMG_GetError());
    SDL_FreeSurface(out);
    return ok;
}

bool Renderer::ReadPixel(int x, int y, std::uint8_t rgba[4]) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    SDL_Surface* out = ReadOutput();
    if (!out) return false;
    SDL_LockSurface(out);
    const auto* row = static_cast<const std::uint8_t*>(out->pixels) + y * out->pitch;
    Uint32 pixel;
    std::memcpy(&pixel, row + x * 4, 4);
    SDL_GetRGBA(pixel, out->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    SDL_UnlockSurface(out);
    SDL_FreeSurface(out);
    return true;
}

}  // namespace engine

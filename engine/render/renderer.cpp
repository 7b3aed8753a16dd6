#include "engine/render/renderer.h"

#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/base/log.h"

namespace engine {
namespace {

// The software blitters are fastest on this layout, and the window's
// renderer takes it natively too.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

}  // namespace

RenderTarget::~RenderTarget() {
    if (texture_ && !owner_.expired()) SDL_DestroyTexture(texture_);
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window) {
    if (!window) {
        Log::Error("Renderer: no window");
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->window_ = window;
    r->renderer_ = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!r->renderer_) {
        Log::Warning(SdlError("Renderer: no hardware renderer, using software"));
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->renderer_) {
        Log::Error(SdlError("Renderer: SDL_CreateRenderer"));
        return nullptr;
    }
    return r->Init() ? std::move(r) : nullptr;
}

std::unique_ptr<Renderer> Renderer::CreateSoftware(int width, int height) {
    std::unique_ptr<Renderer> r(new Renderer());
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
    if (renderer_) {
        // The software renderer is bound to its surface; textures survive a
        // new renderer only if recreated, so the caches start again.
        texts_.reset();
        textures_.clear();
        alive_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        surface_ = surface;
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_ || !Init()) return false;
    } else {
        surface_ = surface;
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            Log::Error(SdlError("Renderer: SDL_CreateSoftwareRenderer"));
            return false;
        }
    }
    has_last_ = false;
    dirty_ = true;
    return true;
}

bool Renderer::Init() {
    alive_ = std::make_shared<SDL_Renderer*>(renderer_);
    if (!fonts_) {
        fonts_ = std::make_unique<FontLibrary>();
        fonts_->AddSystemFonts();
    }
    texts_ = std::make_unique<TextCache>(renderer_, *fonts_);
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
    texts_.reset();
    textures_.clear();
    alive_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);  // frees every texture it made
    if (surface_) SDL_FreeSurface(surface_);
}

int Renderer::Width() const {
    if (surface_) return surface_->w;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Renderer::Height() const {
    if (surface_) return surface_->h;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

SDL_Texture* Renderer::TextureFor(const std::shared_ptr<const ImagePixels>& image) {
    if (!image) return nullptr;
    auto it = textures_.find(image->Id());
    if (it != textures_.end() && it->second.version == image->Version()) {
        return it->second.texture;
    }
    if (it == textures_.end()) {
        SDL_Texture* texture = SDL_CreateTexture(
            renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, image->Width(), image->Height());
        if (!texture) {
            Log::Error(SdlError("Renderer: texture for image"));
            return nullptr;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        it = textures_.emplace(image->Id(), CachedTexture{image, texture, 0}).first;
    }
    std::vector<std::uint8_t> converted(image->Rgba().size());
    SDL_ConvertPixels(image->Width(), image->Height(), SDL_PIXELFORMAT_RGBA32, image->Rgba().data(),
                      image->Width() * 4, kTextureFormat, converted.data(), image->Width() * 4);
    SDL_UpdateTexture(it->second.texture, nullptr, converted.data(), image->Width() * 4);
    it->second.version = image->Version();
    dirty_ = true;
    return it->second.texture;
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

// The software rasteriser's triangle path is slow for big quads, so
// axis-aligned quads of one colour go through its blitter instead; any other
// run of triangles still goes through SDL_RenderGeometry.
void Renderer::DrawSoftwareQuads(SDL_Texture* texture, const DrawCommand& cmd,
                                 const std::vector<SDL_Vertex>& vertices,
                                 const std::vector<int>& indices) {
    const SDL_Vertex* v = vertices.data() + cmd.first_vertex;
    const int* idx = indices.data() + cmd.first_index;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    std::uint32_t i = 0;
    const auto same_color = [](const SDL_Color& a, const SDL_Color& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    while (i < cmd.index_count) {
        const int b = idx[i];
        const bool quad = i + 6 <= cmd.index_count && idx[i + 1] == b + 1 && idx[i + 2] == b + 2 &&
                          idx[i + 3] == b && idx[i + 4] == b + 2 && idx[i + 5] == b + 3;
        if (quad) {
            const SDL_Vertex& p0 = v[b];      // bottom-left
            const SDL_Vertex& p1 = v[b + 1];  // bottom-right
            const SDL_Vertex& p2 = v[b + 2];  // top-right
            const SDL_Vertex& p3 = v[b + 3];  // top-left
            const bool aligned = p0.position.y == p1.position.y && p2.position.y == p3.position.y &&
                                 p0.position.x == p3.position.x && p1.position.x == p2.position.x &&
                                 p1.position.x > p0.position.x && p0.position.y > p3.position.y;
            const bool uv_aligned =
                p0.tex_coord.x == p3.tex_coord.x && p1.tex_coord.x == p2.tex_coord.x &&
                p0.tex_coord.y == p1.tex_coord.y && p2.tex_coord.y == p3.tex_coord.y &&
                p1.tex_coord.x > p0.tex_coord.x && p0.tex_coord.y > p3.tex_coord.y;
            if (aligned && uv_aligned && same_color(p0.color, p1.color) &&
                same_color(p0.color, p2.color) && same_color(p0.color, p3.color)) {
                const SDL_Rect src{
                    static_cast<int>(std::lround(p3.tex_coord.x * w)),
                    static_cast<int>(std::lround(p3.tex_coord.y * h)),
                    static_cast<int>(std::lround((p1.tex_coord.x - p3.tex_coord.x) * w)),
                    static_cast<int>(std::lround((p1.tex_coord.y - p3.tex_coord.y) * h))};
                const SDL_FRect dst{p3.position.x, p3.position.y, p1.position.x - p3.position.x,
                                    p1.position.y - p3.position.y};
                SDL_SetTextureColorMod(texture, p0.color.r, p0.color.g, p0.color.b);
                SDL_SetTextureAlphaMod(texture, p0.color.a);
                if (src.w > 0 && src.h > 0) SDL_RenderCopyF(renderer_, texture, &src, &dst);
                i += 6;
                continue;
            }
        }
        // Not a plain quad: this triangle through the general path.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        const int tri[3] = {idx[i], idx[i + 1], idx[i + 2]};
        SDL_RenderGeometry(renderer_, texture, v, static_cast<int>(cmd.vertex_count), tri, 3);
        i += 3;
    }
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

void Renderer::Draw(const DrawList& list) {
    const auto& vertices = list.Vertices();
    const auto& indices = list.Indices();
    for (const DrawPass& pass : list.Passes()) {
        SDL_SetRenderTarget(renderer_, pass.target);
        SDL_RenderSetClipRect(renderer_, nullptr);
        const SDL_Color clear = ToSdlColor(pass.clear);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
        // Into a render target, colours are accumulated premultiplied so the
        // target composites correctly later (where the back end allows it).
        const bool into_target = pass.target != nullptr;
        for (const DrawCommand& cmd : pass.commands) {
            if (cmd.clip) {
                const SDL_Rect clip{cmd.clip->x, cmd.clip->y, cmd.clip->w, cmd.clip->h};
                SDL_RenderSetClipRect(renderer_, &clip);
            } else {
                SDL_RenderSetClipRect(renderer_, nullptr);
            }
            SDL_Texture* texture = cmd.source.texture;
            if (!texture && cmd.source.image) texture = TextureFor(cmd.source.image);
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            if (cmd.blend == BlendMode::Additive) mode = SDL_BLENDMODE_ADD;
            if (cmd.blend == BlendMode::Premultiplied && SupportsPremultiplied()) {
                mode = premultiplied_;
            }
            if (into_target && cmd.blend == BlendMode::Normal && SupportsPremultiplied()) {
                mode = SDL_ComposeCustomBlendMode(
                    SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
            }
            if (texture) {
                SDL_SetTextureBlendMode(texture, mode);
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, mode);
            }
            if (surface_ && texture) {
                DrawSoftwareQuads(texture, cmd, vertices, indices);
            } else {
                SDL_RenderGeometry(renderer_, texture, vertices.data() + cmd.first_vertex,
                                   static_cast<int>(cmd.vertex_count),
                                   indices.data() + cmd.first_index,
                                   static_cast<int>(cmd.index_count));
            }
        }
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

bool Renderer::Render(const DrawList& list) {
    const int w = Width(), h = Height();
    if (w != last_width_ || h != last_height_) {
        dirty_ = true;
        last_width_ = w;
        last_height_ = h;
    }
    if (!dirty_ && has_last_ && list == last_) {
        ++frames_skipped_;
        return false;
    }
    dirty_ = false;
    Draw(list);
    // Drawing may have uploaded textures (which mark dirty); this frame
    // already shows them.
    dirty_ = false;
    if (!surface_) SDL_RenderPresent(renderer_);
    last_ = list;
    has_last_ = true;
    ++frames_drawn_;
    return true;
}

SDL_Surface* Renderer::ReadOutput() {
    if (surface_) {
        surface_->refcount++;
        return surface_;
    }
    // A presented back buffer is undefined: draw the last list again, read it
    // back, and present so the window keeps showing it.
    Draw(last_);
    const int w = Width(), h = Height();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTextureFormat);
    if (!out) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, kTextureFormat, out->pixels, out->pitch) != 0) {
        Log::Error(SdlError("Renderer: SDL_RenderReadPixels"));
        SDL_FreeSurface(out);
        return nullptr;
    }
    SDL_RenderPresent(renderer_);
    return out;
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

// velmora: the game executable.
//
//   velmora [--data-dir DIR] [--headless] [--frames N] [--screenshot FILE]
//
// Until the UI layer registers its renderer, the render hook below clears
// the screen to the table's felt green with a plain SDL renderer (a software
// one when headless, so --screenshot works without a display).

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.h"
#include "engine/base/log.h"
#include "engine/core/math.h"
#include "engine/files/paths.h"

namespace {

constexpr const char* kUsage =
    "Usage: velmora [options]\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR     folder for saved data and the log\n"
    "                     (default: $XDG_DATA_HOME/velmora or ~/.local/share/velmora)\n"
    "  --headless         run without a window\n"
    "  --frames N         run N frames, then quit\n"
    "  --screenshot FILE  save the last frame as PNG before quitting\n"
    "  --version          print the version and exit\n"
    "  --help             print this help and exit\n";

struct Options {
    std::optional<std::filesystem::path> data_dir;
    bool headless = false;
    std::int64_t frames = 0;
    std::string screenshot;
    bool help = false;
    bool version = false;
};

// Returns an error message, or nothing when the command line is fine.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& out) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool has_inline_value = false;
        if (const std::size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_inline_value = true;
        }
        auto take_value = [&](std::string_view name) -> std::optional<std::string_view> {
            if (has_inline_value) return value;
            if (i + 1 >= argc) return std::nullopt;
            (void)name;
            return std::string_view(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--data-dir") {
            auto v = take_value(arg);
            if (!v || v->empty()) return "--data-dir needs a folder";
            out.data_dir = std::filesystem::path(std::string(*v));
        } else if (arg == "--frames") {
            auto v = take_value(arg);
            if (!v) return "--frames needs a number";
            std::int64_t n = 0;
            const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            if (ec != std::errc{} || end != v->data() + v->size() || n < 1) {
                return "--frames needs a whole number of at least 1, not '" + std::string(*v) + "'";
            }
            out.frames = n;
        } else if (arg == "--screenshot") {
            auto v = take_value(arg);
            if (!v || v->empty()) return "--screenshot needs a file name";
            out.screenshot = std::string(*v);
        } else {
            return "unknown option '" + std::string(argv[i]) + "'";
        }
    }
    return std::nullopt;
}

// The stand-in renderer: one clear colour, presented to the window or kept
// in a software surface when headless.
class PlaceholderRenderer {
public:
    bool Open(engine::App& app) {
        if (app.Window()) {
            renderer_ = SDL_CreateRenderer(app.Window(), -1, SDL_RENDERER_PRESENTVSYNC);
            if (!renderer_) renderer_ = SDL_CreateRenderer(app.Window(), -1, SDL_RENDERER_SOFTWARE);
        } else {
            const engine::Vec2 size = app.ScreenSize();
            surface_ = SDL_CreateRGBSurfaceWithFormat(
                0, static_cast<int>(size.x), static_cast<int>(size.y), 32, SDL_PIXELFORMAT_RGBA32);
            if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        }
        if (!renderer_) {
            engine::Log::Error(std::string("Cannot create a renderer: ") + SDL_GetError());
            return false;
        }
        return true;
    }

    ~PlaceholderRenderer() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    void Render() {
        const engine::Color felt = engine::Color::FromBytes(21, 96, 52);
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(felt.r * 255),
                               static_cast<Uint8>(felt.g * 255), static_cast<Uint8>(felt.b * 255),
                               255);
        SDL_RenderClear(renderer_);
        if (!surface_) SDL_RenderPresent(renderer_);
    }

    bool Save(const std::string& path) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!shot) return false;
        bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                       shot->pitch) == 0 &&
                  IMG_SavePNG(shot, path.c_str()) == 0;
        if (!ok) engine::Log::Error(std::string("Saving the screenshot failed: ") + SDL_GetError());
        SDL_FreeSurface(shot);
        return ok;
    }

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto error = ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "velmora: %s\n\n%s", error->c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    }

    if (options.data_dir) engine::Paths::SetDataFolder(*options.data_dir);
    const std::filesystem::path data_dir = engine::Paths::DataFolder();
    if (!engine::Log::SetFile((data_dir / "velmora.log").string())) {
        engine::Log::Warning("Cannot write the log file in '" + data_dir.string() +
                             "'; logging to the console only");
    }
    engine::Log::Info(std::string("velmora ") + VELMORA_VERSION + " starting, data folder '" +
                      data_dir.string() + "'");

    engine::AppOptions app_options;
    app_options.headless = options.headless;
    app_options.data_dir = data_dir;
    engine::App app(app_options);
    if (!app.Init()) {
        engine::Log::Error("Cannot start without a display; use --headless to run without one");
        return 1;
    }

    auto placeholder = std::make_unique<PlaceholderRenderer>();
    if (placeholder->Open(app)) {
        app.AddPhaseHook(engine::FramePhase::Render, [&placeholder] { placeholder->Render(); });
        app.SetFrameSaver(
            [&placeholder](const std::string& path) { return placeholder->Save(path); });
    }

    const std::int64_t frames = app.Run(options.frames);
    int status = 0;
    if (!options.screenshot.empty() && !app.SaveFrame(options.screenshot)) status = 1;
    engine::Log::Info("velmora stopping after " + std::to_string(frames) + " frames");
    app.Quit();  // the quit notice, when the loop ended by frame count
    app.SetFrameSaver(nullptr);
    placeholder.reset();
    engine::Log::SetFile("");
    return status;
}

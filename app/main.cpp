// velmora: the game executable.
//
//   velmora [--data-dir DIR] [--headless] [--frames N] [--screenshot FILE] [--deep-link URL]
//           [--play-from-stdin] [--from-notification] [--renderer NAME]
//
// main wires the engine's per-frame services (UI, web transfers, audio, the
// main-thread queue) into the App and hands in the desktop stand-ins of the
// outside services (ads SDK, game services); the first scene's one object
// then carries SolitaireSplash, which boots the game. The desktop forms of
// the app's lifecycle come from the engine: a minimised or hidden window is
// leaving, restored is returning; closing the window, SIGTERM and SIGINT
// quit, and the app object flushes the player record on both.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/desktop_ads.h"
#include "app/scripted_play.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/device/deep_links.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/renderer.h"
#include "engine/templates/component_registry.h"
#include "engine/templates/template_library.h"
#include "engine/ui/ui_runtime.h"
#include "engine/web/web_client.h"
#include "framework/core/loom_helper.h"
#include "framework/scenes/scene_components.h"
#include "progression/completed/level_completed_scene.h"
#include "progression/startup/my_notification_helper.h"
#include "progression/startup/solitaire_splash.h"
#include "progression/startup/startup_wiring.h"
#include "screens/dialogs/dialog_components.h"
#include "screens/effects/effect_components.h"
#include "screens/layout/layout_components.h"
#include "screens/spotlight/spotlight_components.h"
#include "screens/widgets/widget_components.h"
#include "services/firebase/crash_reporter.h"
#include "services/gameservices/game_center_helper.h"
#include "services/gameservices/local_game_services.h"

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
    "  --deep-link URL    start as if opened by this link\n"
    "  --play-from-stdin  the robot plays one action per input line and prints\n"
    "                     each saved game (for crash tests)\n"
    "  --from-notification\n"
    "                     start as if opened by tapping the game's notification\n"
    "  --renderer NAME    auto, gpu or software (default: $VELMORA_RENDERER, else auto)\n"
    "  --version          print the version and exit\n"
    "  --help             print this help and exit\n";

struct Options {
    std::optional<std::filesystem::path> data_dir;
    bool headless = false;
    std::int64_t frames = 0;
    std::string screenshot;
    std::string deep_link;
    std::string renderer;
    bool help = false;
    bool version = false;
    bool play_from_stdin = false;
    bool from_notification = false;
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
        } else if (arg == "--play-from-stdin") {
            out.play_from_stdin = true;
        } else if (arg == "--from-notification") {
            out.from_notification = true;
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
        } else if (arg == "--renderer") {
            auto v = take_value(arg);
            if (!v || !engine::ParseWindowBackend(*v))
                return "--renderer needs auto, gpu or software";
            out.renderer = std::string(*v);
        } else if (arg == "--screenshot") {
            auto v = take_value(arg);
            if (!v || v->empty()) return "--screenshot needs a file name";
            out.screenshot = std::string(*v);
        } else if (arg == "--deep-link") {
            auto v = take_value(arg);
            if (!v || v->empty()) return "--deep-link needs a link";
            out.deep_link = std::string(*v);
        } else {
            return "unknown option '" + std::string(argv[i]) + "'";
        }
    }
    return std::nullopt;
}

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

    // Without a window there is nobody to hear sound either; the dummy device
    // keeps every sound path running (and its completion actions firing).
    if (options.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (options.data_dir) engine::Paths::SetDataFolder(*options.data_dir);
    const std::filesystem::path data_dir = engine::Paths::DataFolder();
    if (!engine::Log::SetFile((data_dir / "velmora.log").string())) {
        engine::Log::Warning("Cannot write the log file in '" + data_dir.string() +
                             "'; logging to the console only");
    }
    engine::Log::Info(std::string("velmora ") + VELMORA_VERSION + " starting, data folder '" +
                      data_dir.string() + "'");
    services::CrashReporter::Install(data_dir / "crash_reports");
    // Tapping the notification takes it out of the shade before anything starts.
    if (options.from_notification) MyNotificationHelper::OpenedFromNotification();

    engine::AppOptions app_options;
    app_options.headless = options.headless;
    app_options.data_dir = data_dir;
    // A terminal's Ctrl-C, a service manager's stop: the same quit as closing the window.
    app_options.quit_on_signals = true;
    if (!options.renderer.empty()) {
        app_options.renderer = options.renderer;
    } else if (const char* env = std::getenv("VELMORA_RENDERER"); env && *env) {
        if (engine::ParseWindowBackend(env)) {
            app_options.renderer = env;
        } else {
            engine::Log::Warning(std::string("VELMORA_RENDERER='") + env +
                                 "' is not auto, gpu or software; using auto");
        }
    }
    engine::App app(app_options);
    if (!app.Init()) {
        engine::Log::Error("Cannot start without a display; use --headless to run without one");
        return 1;
    }

    auto ui = engine::UiRuntime::Attach(app);
    if (!ui) {
        engine::Log::Error("Cannot create a renderer; nothing can be shown");
        return 1;
    }
    // Transfers advance only here, on the main thread, so their callbacks
    // see game state between frames and never from another thread.
    app.AddPhaseHook(engine::FramePhase::Update, [] { engine::WebClient::Shared().Poll(); });
    // Board saves ask for a flush; at most one store commit a frame.
    app.AddPhaseHook(engine::FramePhase::EndOfFrame, [] { GameData::FlushIfRequested(); });
    engine::Audio().Open();
    // Before any outside service can answer: callbacks from other threads
    // need the dispatcher to exist.
    LoomHelper::Initialize();
    engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
    Halcyra::ScenesManager::RegisterSceneComponents();
    RegisterScreenDialogComponents();
    RegisterLayoutComponents();
    RegisterWidgetComponents();
    RegisterEffectComponents();
    RegisterSpotlightComponents(engine::ComponentRegistry::Global());
    LevelCompletedScene::RegisterComponents();

    engine::DeepLinks::SetLaunchUrl(options.deep_link);
    desktop_ads::Connect();
    GameCenterHelper::SetService(services::LocalGameServices::InDataFolder());
    ConnectStartup();
    if (options.play_from_stdin) {
        // Made before the first scene's object, so it acts before the board each frame.
        engine::Object* robot = engine::Object::Create("ScriptedPlay");
        robot->SetPersistent(true);
        robot->AddComponent<ScriptedPlayDriver>();
    }
    engine::Object::Create("SolitaireSplash")->AddComponent<SolitaireSplash>();

    const std::int64_t frames = app.Run(options.frames);
    int status = 0;
    if (!options.screenshot.empty() && !app.SaveFrame(options.screenshot)) status = 1;
    engine::Log::Info("velmora stopping after " + std::to_string(frames) + " frames");
    app.Quit();  // the quit notice, when the loop ended by frame count
    // The record is flushed by the quit notice; folding the write-ahead log
    // in leaves the store file alone current.
    engine::Prefs().Checkpoint();
    LoomHelper::JoinThreads();
    ui.reset();
    engine::Log::SetFile("");
    return status;
}

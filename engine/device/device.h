#pragma once
// Facts about the machine and the window the game runs in, and the few
// things the game asks of the system (minimise, keep awake, clipboard, links).
//
// The game was shaped for phones, so some facts are phone notions answered
// the desktop way: the "screen" is the game's window (the app fills its
// screen on a phone), the safe area is the whole window unless a setting
// simulates a phone's insets, and the device model is a setting ("Desktop").
// The window comes through SetWindow (the app calls it once it has one);
// without a window (headless runs, tests) the size set by
// SetHeadlessWindowSize stands in, 1080 x 1920 unless changed.
//
// The per-install identifier is a random GUID kept in the preference store,
// never a hardware serial: it identifies an installation, not a person's
// machine, and a reinstall gets a new one.
//
// Links open only for http, https and mailto, through SDL_OpenURL (no
// shell); anything else is refused with a log line, because link targets
// come from downloaded content.
//
// Main thread only.

#include <functional>
#include <string>
#include <string_view>

struct SDL_Window;

namespace engine {

class PreferenceStore;

enum class ScreenOrientation {
    Portrait,   // taller than wide (a square counts as landscape)
    Landscape,  // wider than tall, or square
};

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(PixelSize, PixelSize) = default;
};

// In pixels, origin at the bottom-left of the window (y up, like the canvas).
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(WindowRect, WindowRect) = default;
};

// Insets of a simulated notch or rounded corners, in pixels.
struct SafeInsets {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

class Device {
public:
    static constexpr std::string_view kAppIdentifier = "com.velmora.spider";
    static constexpr std::string_view kProductName = "Velmora Spider";
    // The preference holding the per-install identifier.
    static constexpr std::string_view kUniqueIdKey = "velmora_device_unique_id";

    static void SetWindow(SDL_Window* window);
    static SDL_Window* Window();
    static void SetHeadlessWindowSize(PixelSize size);

    static int SystemMemoryMB();
    // The game window's drawable size in pixels.
    static PixelSize ScreenSize();
    // The monitor's resolution; the window size when there is no video.
    static PixelSize DisplaySize();

    static WindowRect SafeArea();
    static void SetSimulatedInsets(SafeInsets insets);

    static ScreenOrientation OrientationFor(PixelSize size);
    // From the window's current shape.
    static ScreenOrientation Orientation();
    // How the device is held; on a desktop, the monitor's shape.
    static ScreenOrientation DeviceOrientation();

    static std::string Model();
    static void SetModel(std::string model);

    // Made and stored (and saved) on first call; the same afterwards.
    static std::string UniqueIdentifier(PreferenceStore& prefs);
    static std::string UniqueIdentifier();  // in engine::Prefs()

    static std::string_view Version();

    // Lower-case ISO 639 language of the user's first preferred locale ("en");
    // "en" when nothing is known. SystemLocale gives "en-US" style tags.
    static std::string SystemLanguage();
    static std::string SystemLocale();
    static void SetLanguageOverride(std::string locale);  // empty = ask the system

    // In Hz; 60 when the display does not say.
    static int RefreshRate();

    // Gives the window the other shape (portrait or landscape) by swapping
    // its sides, restoring a maximised one first (most window managers
    // refuse it a new size). False without a window or when it already has
    // that shape.
    static bool TurnWindow(bool portrait);
    static void MoveToBackground();
    static void SetKeepScreenAwake(bool awake);

    static std::string ClipboardText();
    static bool SetClipboardText(std::string_view text);

    static bool IsOpenableUrl(std::string_view url);
    // False (logged) for a refused scheme or when the system cannot open it.
    static bool OpenUrl(std::string_view url);
    // Tests replace what actually opens a link; null restores SDL_OpenURL.
    static void SetUrlOpenerForTests(std::function<bool(const std::string&)> opener);
};

}  // namespace engine

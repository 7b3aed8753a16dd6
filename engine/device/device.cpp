/*
 * Answers questions about the window, display, locale, clipboard and install, and performs a few
 * window and link actions, mostly through SDL. A single static DeviceState holds the window
 * pointer along with simulated or overriding values, read afresh on each call. With no window or
 * video subsystem, size, refresh rate and clipboard calls fall back to stored or fixed values, so
 * they work headless. Safe area and orientation are derived from the sizes reported here.
 */
#include "engine/device/device.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/crypto/guid.h"
#include "engine/prefs/preference_store.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace engine {
namespace {

struct DeviceState {
    SDL_Window* window = nullptr;
    PixelSize headless_size{1080, 1920};
    SafeInsets insets;
    std::string model = "Desktop";
    std::string language_override;
    std::string clipboard;  // used when there is no video subsystem
    std::function<bool(const std::string&)> url_opener;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// Display and clipboard calls need SDL's video subsystem, so their callers test this first and use
// a fallback otherwise.
bool HasVideo() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Display 0 stands in when there is no window or SDL reports a negative index, its sign of
// failure.
int WindowDisplay() {
    DeviceState& state = State();
    if (state.window != nullptr) {
        const int index = SDL_GetWindowDisplayIndex(state.window);
        if (index >= 0) return index;
    }
    return 0;
}

// "en_US.UTF-8" or "en-US" -> "en-US"; "C"/"POSIX"/empty -> "".
std::string TagFromPosix(std::string_view text) {
    // Cuts the encoding and modifier: "ca_ES@valencia" becomes "ca-ES". With neither present, cut
    // is npos and substr keeps the whole text.
    const std::size_t cut = text.find_first_of(".@");
    std::string tag(text.substr(0, cut));
    if (tag == "C" || tag == "POSIX") return {};
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

}  // namespace

void Device::SetWindow(SDL_Window* window) {
    State().window = window;
}
SDL_Window* Device::Window() {
    return State().window;
}
void Device::SetHeadlessWindowSize(PixelSize size) {
    State().headless_size = size;
}

int Device::SystemMemoryMB() {
    return SDL_GetSystemRAM();
}

PixelSize Device::ScreenSize() {
    DeviceState& state = State();
    if (state.window == nullptr) return state.headless_size;
    PixelSize size;
    SDL_GetWindowSizeInPixels(state.window, &size.width, &size.height);
    return size;
}

PixelSize Device::DisplaySize() {
    if (HasVideo()) {
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(WindowDisplay(), &mode) == 0) return {mode.w, mode.h};
    }
    return ScreenSize();
}

// Measured from the bottom-left corner. A 1080x1920 window with insets of 60 at the bottom and 100
// at the top gives an area starting at (0, 60), 1080 wide and 1760 high.
WindowRect Device::SafeArea() {
    const PixelSize size = ScreenSize();
    const SafeInsets& insets = State().insets;
    WindowRect area{insets.left, insets.bottom, size.width - insets.left - insets.right,
                    size.height - insets.bottom - insets.top};
    // Insets larger than the window leave an empty area, never a negative one.
    area.width = std::max(area.width, 0);
    area.height = std::max(area.height, 0);
    return area;
}

void Device::SetSimulatedInsets(SafeInsets insets) {
    insets.left = std::max(insets.left, 0);
    insets.bottom = std::max(insets.bottom, 0);
    insets.right = std::max(insets.right, 0);
    insets.top = std::max(insets.top, 0);
    State().insets = insets;
}

// A square counts as landscape, since portrait needs height strictly greater than width.
ScreenOrientation Device::OrientationFor(PixelSize size) {
    return size.height > size.width ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
}

ScreenOrientation Device::Orientation() {
    return OrientationFor(ScreenSize());
}

ScreenOrientation Device::DeviceOrientation() {
    return OrientationFor(DisplaySize());
}

std::string Device::Model() {
    return State().model;
}
void Device::SetModel(std::string model) {
    State().model = model.empty() ? std::string("Desktop") : std::move(model);
}

// Returns the stored identifier when it is a valid GUID; otherwise makes one, stores it and calls
// Save at once, so that later launches can find the same value.
std::string Device::UniqueIdentifier(PreferenceStore& prefs) {
    std::string id = prefs.GetString(kUniqueIdKey);
    if (IsGuid(id)) return id;
    if (!id.empty()) Log::Warning("The stored install identifier is not a GUID; making a new one");
    id = NewGuid();
    prefs.SetString(kUniqueIdKey, id);
    prefs.Save();
    return id;
}

std::string Device::UniqueIdentifier() {
    return UniqueIdentifier(Prefs());
}

std::string_view Device::Version() {
    return VELMORA_VERSION;
}

// Sources are tried in order: the override, SDL's first preferred locale, environment variables,
// then "en-US". An override is returned as given, without normalising.
std::string Device::SystemLocale() {
    DeviceState& state = State();
    if (!state.language_override.empty()) return state.language_override;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string tag;
        if (locales[0].language != nullptr) {
            tag = locales[0].language;
            if (locales[0].country != nullptr) tag += std::string("-") + locales[0].country;
        }
        // SDL returns the list as one allocation, so a single free releases the strings too; tag
        // already holds copies.
        SDL_free(locales);
        if (!tag.empty()) return tag;
    }
    // POSIX precedence: LC_ALL beats LC_MESSAGES, which beats LANG. A value of "C" yields an empty
    // tag, so the next variable is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        std::string tag = TagFromPosix(value);
        if (!tag.empty()) return tag;
    }
    return "en-US";
}

std::string Device::SystemLanguage() {
    std::string tag = SystemLocale();
    tag = tag.substr(0, tag.find('-'));
    for (char& c : tag) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return tag.empty() ? "en" : tag;
}

void Device::SetLanguageOverride(std::string locale) {
    State().language_override = std::move(locale);
}

int Device::RefreshRate() {
    if (HasVideo()) {
        SDL_DisplayMode mode;
        // SDL uses 0 for an unknown rate, so that case takes the default of 60.
        if (SDL_GetCurrentDisplayMode(WindowDisplay(), &mode) == 0 && mode.refresh_rate > 0) {
            return mode.refresh_rate;
        }
    }
    return 60;
}

bool Device::TurnWindow(bool portrait) {
    SDL_Window* window = State().window;
    if (window == nullptr) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Returns false when the window already has the wanted shape; otherwise width and height swap,
    // so asking a 1280x720 window for portrait requests 720x1280.
    if (w <= 0 || h <= 0 || (portrait ? h > w : w >= h)) return false;
    // A maximized window may not take a new size, so it is restored first.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window);
    SDL_SetWindowSize(window, h, w);
    return true;
}

void Device::MoveToBackground() {
    if (SDL_Window* window = State().window) SDL_MinimizeWindow(window);
}

void Device::SetKeepScreenAwake(bool awake) {
    if (awake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

std::string Device::ClipboardText() {
    if (!HasVideo()) return State().clipboard;
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    // SDL allocated the text, so SDL_free must release it once copied.
    SDL_free(text);
    return copy;
}

bool Device::SetClipboardText(std::string_view text) {
    if (!HasVideo()) {
        State().clipboard = std::string(text);
        return true;
    }
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
        Log::Warning(std::string("Copying to the clipboard failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool Device::IsOpenableUrl(std::string_view url) {
    for (char c : url) {
        // Checking the whole text first also rejects an embedded NUL, which would cut the string
        // short at c_str() in OpenUrl.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        return rest.size() > 2 && rest.substr(0, 2) == "//";
    }
    return scheme == "mailto" && !rest.empty();
}

bool Device::OpenUrl(std::string_view url) {
    const std::string text(url);
    if (!IsOpenableUrl(url)) {
        Log::Warning("Refused to open " + Quote(text) + ": only http, https and mailto links open");
        return false;
    }
    // The injected opener runs only after the URL check, so tests meet the same refusals as real
    // use.
    if (const auto& opener = State().url_opener) return opener(text);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Warning("Opening " + Quote(text) + " failed: " + SDL_GetError());
        return false;
    }
    return true;
}

void Device::SetUrlOpenerForTests(std::function<bool(const std::string&)> opener) {
    State().url_opener = std::move(opener);
}

}  // namespace engine

/*
 * Builds a StartupHooks table whose closures append a name and the engine time to two parallel
 * vectors, which the tests read back as an order through From and as distances through TimeOf. The
 * plain fields steer what the closures answer, and whether a continuation is run at once or
 * stored. The closures hold the recorder's address, so it has to stay in place and outlive the
 * table made from it.
 */
#pragma once
// StartupHooks whose every entry writes its name to one trace. Awaited
// entries take one frame, so a step that did not wait for the one before
// it shows up too early. The loading screen's fill and the start ad keep
// their continuations until the test runs them, as the real ones do.
#include <functional>
#include <string>
#include <vector>

#include "engine/app/time.h"
#include "engine/routine/routine.h"
#include "progression/startup/startup_hooks.h"

struct Recorder {
    std::vector<std::string> trace;
    // Parallel to trace: Note appends to both, so times[i] belongs to trace[i]. An entry pushed to
    // one alone would shift every later time.
    std::vector<float> times;  // engine time of each trace entry
    // The hook reads this field when it is called, not when the table is built, so a test can
    // still change it after installing the hooks.
    int refresh_rate = 60;
    float open_ad_intervals = 30;
    bool hold_start_ad = false;
    // Held by default, so a plain run stops at finish_loading and the entry into the game waits
    // until the test calls loading_continuation.
    bool hold_loading = true;
    std::function<void()> start_ad_continuation;
    std::function<void()> loading_continuation;

    void Note(std::string name) {
        trace.push_back(std::move(name));
        times.push_back(engine::Time::TimeSinceStart());
    }
    // Gives the first occurrence: flush_record, traced twice for a returning player, answers with
    // its earlier time. An absent name gives -1, so a difference of two times means something only
    // when both names were traced.
    float TimeOf(const std::string& name) const {
        for (std::size_t i = 0; i < trace.size(); ++i) {
            if (trace[i] == name) return times[i];
        }
        return -1;
    }
    // The trace from `first` on (everything when absent).
    std::vector<std::string> From(const std::string& first) const {
        // An absent name returns the whole trace, so a failed comparison prints everything that
        // did run.
        for (std::size_t i = 0; i < trace.size(); ++i) {
            if (trace[i] == first)
                return {trace.begin() + static_cast<std::ptrdiff_t>(i), trace.end()};
        }
        return trace;
    }

    // The name is noted before the suspension, so it marks the start of a step and the step ends a
    // frame later. It is taken by value because a coroutine keeps its parameters in its own frame;
    // a reference could outlive the caller's string.
    static engine::Routine OneFrame(Recorder* recorder, std::string name) {
        recorder->Note(name);
        co_await engine::NextFrame();
    }

    StartupHooks Hooks() {
        StartupHooks h;
        // The closure keeps only the pointer, which is enough for string literals because they
        // live as long as the program. A name built at run time needs a captured string instead.
        auto call = [this](const char* name) { return [this, name] { Note(name); }; };
        auto awaited = [this](const char* name) {
            return [this, name] { return OneFrame(this, name); };
        };
        h.set_culture = call("set_culture");
        h.system_info_start = call("system_info_start");
        h.attribution_start = call("attribution_start");
        h.orientation_start = awaited("orientation_start");
        h.assetbundle_start = awaited("assetbundle_start");
        h.loading_bundle = [this](std::string name) { return OneFrame(this, "bundle " + name); };
        h.decrypt_start = awaited("decrypt_start");
        h.create_app_object = call("create_app_object");
        h.remove_notifications = call("remove_notifications");
        h.firebase_initialized = call("firebase_initialized");
        h.overlay_canvas = call("overlay_canvas");
        h.display_refresh_rate = [this] { return refresh_rate; };
        h.keep_screen_awake = call("keep_screen_awake");
        h.single_touch = call("single_touch");
        h.clear_popup_queue = call("clear_popup_queue");
        h.clear_default_stack = call("clear_default_stack");
        h.open_loading = call("open_loading");
        h.show_loading_ad_panel = call("show_loading_ad_panel");
        // The entry is noted before the branch, so it is traced in both modes. When held, a second
        // call replaces the first continuation.
        h.finish_loading = [this](std::function<void()> then) {
            Note("finish_loading");
            if (hold_loading) {
                loading_continuation = std::move(then);
            } else {
                then();
            }
        };
        h.close_loading = call("close_loading");
        h.platform_string_start = awaited("platform_string_start");
        h.google_ad_start = awaited("google_ad_start");
        // Runs the callback inside the call, which is why show_loading_ad_panel directly follows
        // request_start_ad in the expected trace.
        h.request_start_ad = [this](std::function<void()> show_panel) {
            Note("request_start_ad");
            show_panel();
        };
        h.special_device_start = awaited("special_device_start");
        h.game_center_start = awaited("game_center_start");
        h.achievement_start = awaited("achievement_start");
        h.platform_start = awaited("platform_start");
        h.audio_start = awaited("audio_start");
        h.solution_start = awaited("solution_start");
        h.monthly_start = awaited("monthly_start");
        h.level_beat_start = awaited("level_beat_start");
        h.deep_link_start = awaited("deep_link_start");
        h.theme_start = awaited("theme_start");
        h.mission_start = awaited("mission_start");
        h.game_center_download = awaited("game_center_download");
        h.wait_for_start_ad = awaited("wait_for_start_ad");
        h.new_daily = call("new_daily");
        // Without the hold the continuation runs before this hook returns, so whatever it traces
        // follows show_start_ad with no frame between.
        h.show_start_ad = [this](std::function<void()> continuation) {
            Note("show_start_ad");
            if (hold_start_ad) {
                start_ad_continuation = std::move(continuation);
            } else {
                continuation();
            }
        };
        h.start_repair = call("start_repair");
        h.start_with_game_control = call("start_with_game_control");
        h.show_banner = call("show_banner");
        h.play_background_visible = [this](bool visible) {
            Note(std::string("play_background ") + (visible ? "shown" : "hidden"));
        };
        h.play_random_with_recover = call("play_random_with_recover");
        h.play_challenges_with_recover = call("play_challenges_with_recover");
        h.play_monthly_with_recover = call("play_monthly_with_recover");
        h.play_with_install = call("play_with_install");
        h.normal_network_activity = call("normal_network_activity");
        h.append_daily_streak = call("append_daily_streak");
        h.append_version_prompt = call("append_version_prompt");
        h.append_monthly_intro = call("append_monthly_intro");
        h.append_deep_link = call("append_deep_link");
        h.open_next_monthly_activity = call("open_next_monthly_activity");
        h.flush_record = call("flush_record");
        h.open_ad_intervals = [this] { return open_ad_intervals; };
        h.show_app_open_ad = call("show_app_open_ad");
        h.raise_app_active = call("raise_app_active");
        return h;
    }
};

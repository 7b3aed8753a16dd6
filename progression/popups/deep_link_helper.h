#pragma once
// DeepLinkHelper: the one link the game answers, "ferrowind://events?monthly",
// which opens the monthly event's start dialog through the popup queue.
//
// The link arrives two ways: the launch link (StartWithApplication, on
// launch) and the activation notice (engine::DeepLinks, subscribed by
// StartInitialized), which may come on another thread: its handler only
// hands the link to the main-thread queue, where a non-empty link appends a
// step to the popup queue. No pass is started; the step runs at the next
// one (for instance when a pop-up above the play screen closes).
//
// The start dialog belongs to the monthly event; it plugs itself in with
// SetMonthlyActivityOpener. Unset, the accepted link is logged and the step
// answers false.
#include <functional>
#include <string>
#include <string_view>

#include "engine/routine/routine.h"

class DeepLinkHelper {
public:
    static constexpr std::string_view kMonthlyLink = "ferrowind://events?monthly";

    // Subscribes to the activation notice (once; a second call replaces the
    // subscription), then waits one frame.
    static engine::Routine StartInitialized();
    // Appends the launch link's step when the app was opened with a link.
    static void StartWithApplication();
    // True when `absoluteURL` is exactly the accepted link and the start
    // dialog was opened; false for anything else (ignored).
    static bool StartDeepLink(const std::string& absoluteURL);

    static void SetMonthlyActivityOpener(std::function<void()> opener);
    // Drops the subscription and the opener.
    static void ResetForTests();
};

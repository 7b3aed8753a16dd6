#pragma once
// TimingSystem: the play clock and its title-bar label.
//
// The clock runs from the first player action after a start or resume until
// something pauses it (a covering page, the win, a failure). Shown seconds
// are the played time rounded up, so the first frame after resuming a game
// saved at a whole n seconds shows n + 1. Each new whole second updates the
// label, tells the goals and saves the played time.

#include <string>

#include "engine/core/component.h"

class BoardContext;
namespace engine {
class Text;
}

class TimingSystem : public engine::Component {
public:
    static constexpr const char* kLabelPath = "main_canvas/title_layouts/mode_layouts/timing_label";

    int last_second = 0;
    float timing_duration = 0;  // seconds played
    bool timing_running = false;
    engine::Text* timing_label = nullptr;  // owned by the screen
    BoardContext* solitaire_board = nullptr;

    void StartTiming(BoardContext* board, int seconds);
    void ResumeTiming();
    void PauseTiming() { timing_running = false; }
    int play_second() const;

    // Advances a running clock by `delta` seconds.
    void Tick(float delta);

    // "{0:D2}:{1:D2}" of minutes and seconds; minutes may pass two digits.
    static std::string FormatClock(int seconds);

protected:
    void Update() override;

private:
    void Show(int seconds) const;
};

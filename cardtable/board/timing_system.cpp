#include "cardtable/board/timing_system.h"

#include <cmath>

#include "cardtable/board/board_context.h"
#include "engine/app/time.h"
#include "engine/base/format.h"
#include "engine/ui/text.h"

void TimingSystem::StartTiming(BoardContext* board, int seconds) {
    solitaire_board = board;
    last_second = 0;
    timing_duration = static_cast<float>(seconds < 0 ? 0 : seconds);
    timing_running = false;
    timing_label = board ? board->FindLabel(kLabelPath) : nullptr;
    Show(play_second());
    if (board) board->GoalUpdateSeconds(play_second());
}

void TimingSystem::ResumeTiming() {
    timing_running = true;
    if (solitaire_board) solitaire_board->PlayerStart();
}

int TimingSystem::play_second() const {
    // A saved time near the int range becomes a float at or past 2^31, and
    // converting that back is undefined: clamp first (to the largest float
    // below 2^31; no real game gets near it).
    constexpr float kMaxSeconds = 2147483520.0f;
    const float seconds = std::ceil(timing_duration);
    if (std::isnan(seconds) || seconds <= 0) return 0;
    if (seconds >= kMaxSeconds) return static_cast<int>(kMaxSeconds);
    return static_cast<int>(seconds);
}

void TimingSystem::Tick(float delta) {
    if (!timing_running) return;
    if (delta > 0) timing_duration += delta;
    const int second = play_second();
    if (second != last_second) {
        Show(second);
        if (solitaire_board) {
            solitaire_board->GoalUpdateSeconds(second);
            solitaire_board->SaveBoardWithPlayTime();
        }
    }
    last_second = second;
    // The shown second changes when the count passes the next whole second.
    const float scale = engine::Time::TimeScale();
    if (scale > 0) {
        engine::Time::WakeWithin((std::ceil(timing_duration) + 0.001f - timing_duration) / scale);
    }
}

std::string TimingSystem::FormatClock(int seconds) {
    if (seconds < 0) seconds = 0;
    return engine::Format("{0:D2}:{1:D2}", seconds / 60, seconds % 60);
}

void TimingSystem::Update() {
    Tick(engine::Time::DeltaTime());
}

void TimingSystem::Show(int seconds) const {
    if (timing_label) timing_label->SetText(FormatClock(seconds));
}

/*
 * Updates the counters in the shared GameData record as a game is dealt, started and won, and
 * reports those moments as analytics events. The field play_suit_number links them: LevelStart
 * sets it, LevelCompleted zeroes it, and LevelCreate takes a value other than 0 to mean the
 * previous game was left unwon. Totals per suit count and mode go through
 * FindSolitaireResultPolymeric, which adds an entry when needed. Increments stop at the largest
 * int instead of overflowing.
 */
#include "progression/statistics/statistics_helper.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "framework/core/my_system_helper.h"
#include "services/firebase/firebase_helper.h"

namespace {

// Empty until SetRefreshMission stores a callback, which is why NewDaily tests it before calling.
std::function<void()>& RefreshMission() {
    static std::function<void()> refresh;
    return refresh;
}

void LogLevelEvent(const char* name, int play_number) {
    FirebaseHelper::LogEvent(
        name, {{StatisticsHelper::kLevelParameter, static_cast<std::int64_t>(play_number)}});
}

}  // namespace

// The reference points into the record's own list, so finish with it before the next call:
// appending an entry may move the others.
SolitaireResultPolymeric& StatisticsHelper::FindSolitaireResultPolymeric(bool easy_mode,
                                                                         int suit_number) {
    auto& results = GameData::Get().polymeric_solitaire_results;
    for (auto& entry : results) {
        if (entry.suit_number == suit_number && entry.easy_mode == easy_mode) return entry;
    }
    SolitaireResultPolymeric entry;
    entry.suit_number = suit_number;
    entry.easy_mode = easy_mode;
    // Starting the minimums at the largest int lets a first win set them through the ordinary
    // "less than" test: 120 moves beats 2147483647.
    entry.min_play_second = std::numeric_limits<int>::max();
    entry.min_play_moves = std::numeric_limits<int>::max();
    results.push_back(entry);
    return results.back();
}

void StatisticsHelper::LevelCreate(bool easy_mode, const SolitaireStart&) {
    GameData& data = GameData::Get();
    if (data.play_number < std::numeric_limits<int>::max()) ++data.play_number;
    FirebaseHelper::LogEvent(kLevelCreateEvent, data.play_number);
    // Zero means no started game is pending. Resetting the field afterwards makes a second deal in
    // a row leave the runs alone.
    if (data.play_suit_number != 0) {
        FindSolitaireResultPolymeric(easy_mode, data.play_suit_number).row_win_count = 0;
        data.play_suit_number = 0;
    }
}

void StatisticsHelper::LevelStart(bool easy_mode, const SolitaireStart& solitaire_start) {
    GameData& data = GameData::Get();
    data.play_suit_number = solitaire_start.suit_number;
    LogLevelEvent(kLevelStartEvent, data.play_number);
    auto& entry = FindSolitaireResultPolymeric(easy_mode, solitaire_start.suit_number);
    if (entry.play_count < std::numeric_limits<int>::max()) ++entry.play_count;
}

void StatisticsHelper::LevelCompleted(bool easy_mode, const SolitaireStart&,
                                      SolitaireResult& solitaire_result) {
    GameData& data = GameData::Get();
    constexpr int kMax = std::numeric_limits<int>::max();
    if (data.win_number < kMax) ++data.win_number;
    // Without this reset the next LevelCreate would take the won game for an abandoned one and
    // break the run.
    data.play_suit_number = 0;
    LogLevelEvent(kLevelEndEvent, data.play_number);
    auto& entry = FindSolitaireResultPolymeric(easy_mode, solitaire_result.suit_number);
    if (entry.row_win_count < kMax) ++entry.row_win_count;
    if (entry.win_count < kMax) ++entry.win_count;
    // Must follow the increment above, so that a run going from 4 to 5 also lifts a best of 4 to
    // 5.
    entry.max_row_win_count = std::max(entry.max_row_win_count, entry.row_win_count);
    // The comparisons are strict, so equalling a best sets no flag. The flags are only ever raised
    // here; one that is already true on entry stays true.
    if (solitaire_result.play_score > entry.max_play_score) {
        entry.max_play_score = solitaire_result.play_score;
        solitaire_result.play_score_record = true;
    }
    if (solitaire_result.play_moves < entry.min_play_moves) {
        entry.min_play_moves = solitaire_result.play_moves;
        solitaire_result.play_moves_record = true;
    }
    if (solitaire_result.play_second < entry.min_play_second) {
        entry.min_play_second = solitaire_result.play_second;
        solitaire_result.play_second_record = true;
    }
}

void StatisticsHelper::NewDaily() {
    GameData& data = GameData::Get();
    // Only the date part is compared, so later calls on the same day return at the next line.
    const std::int64_t today = Halcyra::Helpers::MySystemHelper::Now().Date().Ticks();
    if (today <= data.last_play_date) return;
    // The day is stored before the callback runs, so a callback that reached NewDaily again would
    // not count it twice.
    data.last_play_date = today;
    if (data.statistics_play_daily < std::numeric_limits<int>::max()) ++data.statistics_play_daily;
    if (RefreshMission()) RefreshMission()();
}

void StatisticsHelper::StartRepair() {
    GameData& data = GameData::Get();
    std::int64_t sum = 0;
    for (const auto& entry : data.polymeric_solitaire_results) sum += entry.win_count;
    const auto clamped = static_cast<int>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // Taking the larger value means the repair never lowers the total: entries of 7 and 5 wins
    // lift 10 to 12 but leave 20 alone.
    data.win_number = std::max(data.win_number, clamped);
}

int StatisticsHelper::PlayWinNumber() {
    return GameData::Get().win_number;
}

// A value below the sum of the entries' wins lasts only until the next StartRepair, which raises
// it again.
void StatisticsHelper::UpdateWinNumber(int play_level) {
    GameData::Get().win_number = play_level;
}

void StatisticsHelper::SetRefreshMission(std::function<void()> refresh_mission) {
    RefreshMission() = std::move(refresh_mission);
}

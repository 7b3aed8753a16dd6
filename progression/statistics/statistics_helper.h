#pragma once
// StatisticsHelper: the game counters of the player record (GameData) and its
// per-suit-count entries (SolitaireResultPolymeric): games dealt, started
// and won, the running and best winning run, the best score, time and moves,
// and the calendar days played.
//
// The three moments of a counted game (random games and daily challenges;
// the tutorial and the monthly events are not counted):
//   LevelCreate     a new deal: play_number + 1, event "level_create" with
//                   it; a game that had started and was not won (its suit
//                   count in play_suit_number) breaks that entry's run
//   LevelStart      the first action: remembers the suit count, the standard
//                   level-start event with play_number, play_count + 1
//   LevelCompleted  a win: win_number + 1, the standard level-end event, the
//                   run and the bests; sets the result's three new-best
//                   flags, each only for a strict improvement
// So a winning run is broken only by dealing anew after a started game that
// was not won; an unstarted game or a replay breaks nothing.
//
// NewDaily counts a calendar day (of MySystemHelper::Now) once, only when it
// is later than the last one counted: setting the clock back counts nothing.
// StartRepair, at every start, lifts win_number to the sum of the entries'
// win_count (summed in 64 bits and clamped, so a damaged record cannot
// overflow it).
//
// Main thread only; everything lives in GameData::Get().
#include <functional>

#include "cardtable/records/game_data.h"
#include "cardtable/records/solitaire_result.h"
#include "cardtable/records/solitaire_start.h"

class StatisticsHelper {
public:
    static constexpr const char* kLevelCreateEvent = "level_create";
    // The analytics service's standard level events and their level parameter.
    static constexpr const char* kLevelStartEvent = "level_start";
    static constexpr const char* kLevelEndEvent = "level_end";
    static constexpr const char* kLevelParameter = "level";

    // The first entry with that suit count and easy flag; a new one (every
    // count 0, the two minimums at the largest int) is appended when none is.
    static SolitaireResultPolymeric& FindSolitaireResultPolymeric(bool easy_mode, int suit_number);

    static void LevelCreate(bool easy_mode, const SolitaireStart& solitaire_start);
    static void LevelStart(bool easy_mode, const SolitaireStart& solitaire_start);
    static void LevelCompleted(bool easy_mode, const SolitaireStart& solitaire_start,
                               SolitaireResult& solitaire_result);
    static void NewDaily();
    static void StartRepair();

    static int PlayWinNumber();
    // The developer panel's setter.
    static void UpdateWinNumber(int play_level);

    // MissionHelper.RefreshMission: redraws the daily missions when a new day
    // is counted. The missions wire it at start-up; unset, nothing happens.
    static void SetRefreshMission(std::function<void()> refresh_mission);
};

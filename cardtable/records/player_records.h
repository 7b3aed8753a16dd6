#pragma once
// The records nested inside the player record. Each lists its fields once in
// Fields(), in declaration order; that one list drives the preference JSON and
// the cloud stream alike, so the two forms cannot drift apart.
//
// A default-constructed record holds its constructor defaults; reading either
// stored form fills such a record from the fields present, so a field an older
// version did not store keeps the constructor default (the daily streak keeps
// its three freezes).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Statistics of one suit count and easy flag.
struct SolitaireResultPolymeric {
    static constexpr std::string_view kTypeName = "SolitaireResultPolymeric";
    int suit_number = 0;
    bool easy_mode = false;
    int play_count = 0;
    int row_win_count = 0;  // current winning run
    int win_count = 0;
    int max_play_score = 0;
    int min_play_second = 0;  // the statistics start a new entry at the largest int
    int min_play_moves = 0;
    int max_row_win_count = 0;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("suit_number", s.suit_number);
        v("easy_mode", s.easy_mode);
        v("play_count", s.play_count);
        v("row_win_count", s.row_win_count);
        v("win_count", s.win_count);
        v("max_play_score", s.max_play_score);
        v("min_play_second", s.min_play_second);
        v("min_play_moves", s.min_play_moves);
        v("max_row_win_count", s.max_row_win_count);
    }
    friend bool operator==(const SolitaireResultPolymeric&,
                           const SolitaireResultPolymeric&) = default;
};

// Progress in one monthly event.
struct MonthlyActivityData {
    static constexpr std::string_view kTypeName = "MonthlyActivityData";
    std::string identifier;
    std::vector<int> level_completed;  // levels won in the current puzzle, 1-based, in order won
    int puzzle_index = 0;
    int play_level = 0;    // -1 when none is being played
    int remain_level = 0;  // a won level whose piece is not yet uncovered
    bool play_event = false;
    bool remote_config = false;
    bool play_tutorial = false;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("identifier", s.identifier);
        v("level_completed", s.level_completed);
        v("puzzle_index", s.puzzle_index);
        v("play_level", s.play_level);
        v("remain_level", s.remain_level);
        v("play_event", s.play_event);
        v("remote_config", s.remote_config);
        v("play_tutorial", s.play_tutorial);
    }
    friend bool operator==(const MonthlyActivityData&, const MonthlyActivityData&) = default;
};

// One collected monthly puzzle (a medal).
struct MonthlyActivityRewardData {
    static constexpr std::string_view kTypeName = "MonthlyActivityRewardData";
    std::int64_t play_date = 0;  // ticks of the game clock when collected
    std::string identifier;
    int puzzle_index = 0;  // 1-based
    std::string monthly_style;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("play_date", s.play_date);
        v("identifier", s.identifier);
        v("puzzle_index", s.puzzle_index);
        v("monthly_style", s.monthly_style);
    }
    friend bool operator==(const MonthlyActivityRewardData&,
                           const MonthlyActivityRewardData&) = default;
};

// The daily streak. A new streak holds three freezes.
struct DailyStreakData {
    static constexpr std::string_view kTypeName = "DailyStreakData";
    bool play_running = false;
    int current_streak = 0;
    std::int64_t current_ticks = 0;          // day ticks of the last day covered; 0 when empty
    std::vector<std::int64_t> play_ticks;    // days counted
    std::vector<std::int64_t> freeze_ticks;  // days covered by a freeze
    int booster_number = 3;                  // freezes available, 0..3

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("play_running", s.play_running);
        v("current_streak", s.current_streak);
        v("current_ticks", s.current_ticks);
        v("play_ticks", s.play_ticks);
        v("freeze_ticks", s.freeze_ticks);
        v("booster_number", s.booster_number);
    }
    friend bool operator==(const DailyStreakData&, const DailyStreakData&) = default;
};

// One mission: a catalogue row, or a drawn copy carrying the progress.
struct MissionConfig {
    static constexpr std::string_view kTypeName = "MissionConfig";
    int mission_group = 0;  // 1..4
    std::string mission_type;
    int reward_number = 0;
    int total_number = 0;
    int parameter1 = 0;
    int parameter2 = 0;
    int current_number = 0;
    bool play_collected = false;
    bool play_completed = false;

    MissionConfig Clone() const { return *this; }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("mission_group", s.mission_group);
        v("mission_type", s.mission_type);
        v("reward_number", s.reward_number);
        v("total_number", s.total_number);
        v("parameter1", s.parameter1);
        v("parameter2", s.parameter2);
        v("current_number", s.current_number);
        v("play_collected", s.play_collected);
        v("play_completed", s.play_completed);
    }
    friend bool operator==(const MissionConfig&, const MissionConfig&) = default;
};

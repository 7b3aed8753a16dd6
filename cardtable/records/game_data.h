#pragma once
// GameData: the one persistent record of the player.
//
// There is one process-wide record (Get). It is created once, under a lock,
// from the preference "velmora_game_data" and never destroyed; replacing it
// (LoadGameData) copies the new contents into that same object, so a
// reference taken before a replacement stays valid and sees the new record.
//
// Stored forms, both driven by Fields():
// - Preference "velmora_game_data": compact JSON of every field by name in
//   declaration order (nested records as objects, lists as arrays, the game
//   type as its integer), as Base64 of its UTF-8 (PlayerPrefsHelper). There
//   are no nulls in it: a missing nested record is written as a record of its
//   constructor defaults. Reading fills a plain GameData() from the keys
//   present, so an old record lacking a key gets 0, false, empty or no nested
//   record for it, not the new-player defaults.
// - Cloud: an MS-NRBF object stream (game_data_stream.cpp documents the
//   layout). LoadBytes reads only that layout and gives nothing for anything
//   else.
//
// Lists and strings that the record may hold as "null" are empty here; only
// the two nested records keep the difference (std::nullopt).
//
// Threads: only the first Get() locks. Everything else is main-thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cardtable/records/game_type.h"
#include "cardtable/records/player_records.h"

class GameData {
public:
    static constexpr std::string_view kTypeName = "GameData";
    static constexpr std::string_view kPreferenceKey = "velmora_game_data";

    // The field defaults of a plain new object (0, false, empty, no nested record).
    GameData() = default;

    // The process-wide record; created on first call (see top). A stored
    // record that does not decode (not Base64, not a JSON object) is kept
    // aside (KeepUnreadable) and a new player begins.
    static GameData& Get();

    // A new-player record for empty text; else the record read from the JSON
    // text; a new-player record (logged) when the text is not a JSON object.
    static GameData LoadString(std::string_view content);
    static GameData NewPlayer();

    // Writes this record to the preference store and saves the store.
    void FlushData() const;
    // Progress reaches the store once a frame at most: a full board save asks
    // for a flush, and the frame loop's end (FlushIfRequested) writes the
    // process-wide record when one was asked for since the last. A crash or
    // kill then loses at most the frame in which it came.
    static void RequestFlush();
    // True when a flush was asked for and done (whether or not it saved).
    static bool FlushIfRequested();

    // Keeps a stored text that cannot be read beside the record, under
    // "<key>_unreadable_<ticks>" (a free name), with one logged error, so
    // replacing it loses nothing. Saved with the store's next save.
    static void KeepUnreadable(std::string_view key, std::string_view stored_text,
                               std::string_view reason);
    // The saved game cannot be restored: it is kept aside (KeepUnreadable of
    // "string_play_data", Base64 like every stored text) and the record
    // forgets it and its game type.
    void SetAsideSavedGame(std::string_view reason);
    // The record's JSON text (what FlushData stores before Base64).
    std::string ToJsonString() const;

    // Makes server_data the process-wide record (copied into the same object)
    // and flushes it.
    static void LoadGameData(const GameData& server_data);
    // Counts the replacements: a board started on an earlier record saves
    // nothing into the new one (its game belongs to the record it replaced).
    static std::uint64_t Generation();

    // Stamps the record before a cloud upload: a player id when there is none,
    // the device id, and the time of the stamp.
    void UpdateData();

    // The cloud stream of the process-wide record (whichever record it is
    // called on); empty when writing fails (logged).
    std::vector<std::uint8_t> GetBytes() const;
    // The cloud stream of exactly `record` (the game-services stand-in writes
    // copies "from another device" with it). Safe on any thread.
    static std::vector<std::uint8_t> StreamOf(const GameData& record);
    // The record read from a cloud stream; nothing when the stream is not our
    // layout of a GameData (logged).
    static std::optional<GameData> LoadBytes(std::span<const std::uint8_t> bytes);

    // Where "now" and the new-player remote settings come from. The game clock
    // and the remote configuration live in layers above this one, which set
    // these at start-up; until then the local wall clock and 0 are used.
    static void SetClock(std::function<std::int64_t()> now_ticks);
    static void SetRemoteIntSource(std::function<int(std::string_view key)> remote_int);
    static std::int64_t NowTicks();

    // For tests only: forget the process-wide record so the next Get() loads
    // again. References taken before stay valid (the object is reused).
    static void ResetForTests();

    std::optional<DailyStreakData> daily_streak;
    GameType gameType = GameType::None;
    std::string string_play_data;  // the game in progress, SolitaireStart JSON
    int booster_coins = 0;
    int booster_magic = 0;
    std::int64_t play_install_ticks = 0;
    bool right_hand_mode_setting = false;
    int suit_number = 0;
    int orientation_number = 0;
    int play_number = 0;
    int win_number = 0;
    int play_suit_number = 0;
    std::vector<SolitaireResultPolymeric> polymeric_solitaire_results;
    std::vector<std::string> theme_skins;
    std::string select_poker_background;
    std::string select_play_background;
    std::string select_poker_front;
    std::int64_t last_play_date = 0;
    int statistics_play_daily = 0;
    std::vector<std::string> daily_challenges_unlocked;
    std::vector<std::string> daily_challenges_completed;
    std::int64_t daily_challenge_date = 0;
    bool level_easy = false;
    std::optional<MonthlyActivityData> monthly_activity_data;
    std::vector<MonthlyActivityRewardData> monthly_activity_reward_datas;
    bool mission_open = false;
    int streak_win_number = 0;
    bool streak_level_completed = false;
    bool streak_level_start = false;
    std::vector<MissionConfig> play_missions;
    bool big_card = false;
    bool disable_magic = false;
    std::string player_id;
    std::string device_id;
    std::int64_t data_ticks = 0;
    bool return_player = false;
    bool firebase_player = false;
    bool first_player = false;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("daily_streak", s.daily_streak);
        v("gameType", s.gameType);
        v("string_play_data", s.string_play_data);
        v("booster_coins", s.booster_coins);
        v("booster_magic", s.booster_magic);
        v("play_install_ticks", s.play_install_ticks);
        v("right_hand_mode_setting", s.right_hand_mode_setting);
        v("suit_number", s.suit_number);
        v("orientation_number", s.orientation_number);
        v("play_number", s.play_number);
        v("win_number", s.win_number);
        v("play_suit_number", s.play_suit_number);
        v("polymeric_solitaire_results", s.polymeric_solitaire_results);
        v("theme_skins", s.theme_skins);
        v("select_poker_background", s.select_poker_background);
        v("select_play_background", s.select_play_background);
        v("select_poker_front", s.select_poker_front);
        v("last_play_date", s.last_play_date);
        v("statistics_play_daily", s.statistics_play_daily);
        v("daily_challenges_unlocked", s.daily_challenges_unlocked);
        v("daily_challenges_completed", s.daily_challenges_completed);
        v("daily_challenge_date", s.daily_challenge_date);
        v("level_easy", s.level_easy);
        v("monthly_activity_data", s.monthly_activity_data);
        v("monthly_activity_reward_datas", s.monthly_activity_reward_datas);
        v("mission_open", s.mission_open);
        v("streak_win_number", s.streak_win_number);
        v("streak_level_completed", s.streak_level_completed);
        v("streak_level_start", s.streak_level_start);
        v("play_missions", s.play_missions);
        v("big_card", s.big_card);
        v("disable_magic", s.disable_magic);
        v("player_id", s.player_id);
        v("device_id", s.device_id);
        v("data_ticks", s.data_ticks);
        v("return_player", s.return_player);
        v("firebase_player", s.firebase_player);
        v("first_player", s.first_player);
    }
    friend bool operator==(const GameData&, const GameData&) = default;
};

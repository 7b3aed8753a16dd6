/*
 * Turns the player's record into JSON text and back, and holds the process-wide copy of it. Both
 * directions walk a record's Fields list with a visitor, so a field is named in one place for
 * writing and reading. Get loads the record on first use and later calls return the same object;
 * RequestFlush only raises a flag, which FlushIfRequested turns into a FlushData. NewPlayer reads
 * the clock and the remote settings, so both hooks have to be set before a first Get that is to
 * use them.
 */
#include "cardtable/records/game_data.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

#include "cardtable/records/record_fields.h"
#include "cardtable/records/record_json.h"
#include "engine/base/log.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/guid.h"
#include "engine/device/device.h"
#include "engine/prefs/preference_store.h"
#include "framework/prefs/player_prefs_helper.h"

namespace {

using records_json::Json;

// --- JSON writer -----------------------------------------------------------

template <class R>
Json RecordToJson(const R& record);

struct JsonWriter {
    Json& out;

    void operator()(const char* name, const int& v) { out[name] = v; }
    void operator()(const char* name, const std::int64_t& v) { out[name] = v; }
    void operator()(const char* name, const bool& v) { out[name] = v; }
    void operator()(const char* name, const std::string& v) { out[name] = v; }
    void operator()(const char* name, const GameType& v) {
        out[name] = static_cast<std::int32_t>(v);
    }
    template <class T>
    requires(!NestedRecord<T>) void operator()(const char* name, const std::vector<T>& list) {
        // Assigned before the loop so that an empty list is stored as [] and not as null.
        out[name] = Json::array();
        for (const auto& item : list) {
            out[name].push_back(item);
        }
    }
    template <NestedRecord R>
    void operator()(const char* name, const std::vector<R>& list) {
        out[name] = Json::array();
        for (const auto& item : list) {
            out[name].push_back(RecordToJson(item));
        }
    }
    // The stored form holds no nulls: an absent record is written with its
    // constructor defaults.
    template <NestedRecord R>
    void operator()(const char* name, const std::optional<R>& record) {
        // An absent record thus comes back from this text as a present one holding its defaults.
        out[name] = RecordToJson(record.value_or(R{}));
    }
};

template <class R>
Json RecordToJson(const R& record) {
    // Starts as an object so that a record without fields gives {} rather than null.
    Json out = Json::object();
    JsonWriter writer{out};
    R::Fields(record, writer);
    return out;
}

// --- JSON reader -----------------------------------------------------------

template <class R>
R RecordFromJson(const Json& object);

// A value of another kind leaves the field as it was: "play_number" stored as the string "7" is
// not a number, so play_number keeps its default 0.
void Assign(const Json& v, int& field) {
    if (v.is_number()) {
        field = records_json::ToInt(v);
    }
}
void Assign(const Json& v, std::int64_t& field) {
    if (v.is_number()) {
        field = records_json::ToLong(v);
    }
}
void Assign(const Json& v, bool& field) {
    if (v.is_boolean()) {
        field = v.get<bool>();
    }
}
void Assign(const Json& v, std::string& field) {
    if (v.is_string()) {
        field = v.get<std::string>();
    }
}
void Assign(const Json& v, GameType& field) {
    if (v.is_number()) {
        field = static_cast<GameType>(records_json::ToInt(v));
    }
}
// An element of the wrong kind keeps its place with an empty value: ["a", 5] read as strings gives
// "a" and "". Lists of records drop such elements instead.
template <class T>
requires(!NestedRecord<T>) void Assign(const Json& v, std::vector<T>& field) {
    if (!v.is_array()) {
        return;
    }
    // Cleared only once the value is known to be an array, so any other kind leaves the list
    // untouched.
    field.clear();
    for (const auto& item : v) {
        T value{};
        Assign(item, value);
        field.push_back(std::move(value));
    }
}
template <NestedRecord R>
void Assign(const Json& v, std::vector<R>& field) {
    if (!v.is_array()) {
        return;
    }
    field.clear();
    for (const auto& item : v) {
        if (item.is_object()) {
            field.push_back(RecordFromJson<R>(item));
        }
    }
}
// An object fills the record and null removes it; any other kind changes nothing.
template <NestedRecord R>
void Assign(const Json& v, std::optional<R>& field) {
    if (v.is_object()) {
        field = RecordFromJson<R>(v);
    } else if (v.is_null()) {
        field.reset();
    }
}

struct JsonReader {
    const Json& in;
    template <class T>
    void operator()(const char* name, T& field) {
        // Looked up with find because indexing a const object by an absent key is undefined. Keys
        // that no field names are ignored.
        const auto it = in.find(name);
        if (it != in.end()) {
            Assign(*it, field);
        }
    }
};

// Fields missing from the object keep the record's constructor defaults.
template <class R>
R RecordFromJson(const Json& object) {
    R record{};
    JsonReader reader{object};
    R::Fields(record, reader);
    return record;
}

// --- The process-wide record -----------------------------------------------

std::mutex g_create_mutex;
// Set only after Storage holds the loaded record. The release store pairs with the acquire load in
// Get, so a thread that skips the lock still sees the full contents.
std::atomic<bool> g_loaded{false};

GameData& Storage() {
    // Never destroyed: late readers during shutdown still find it.
    static GameData* const record = new GameData();
    return *record;
}

// Guards the two hooks below. Readers copy a hook under it and call the copy after letting go, so
// a hook may itself call SetClock or SetRemoteIntSource without locking twice.
std::mutex g_hooks_mutex;
std::function<std::int64_t()> g_clock;
std::function<int(std::string_view)> g_remote_int;

// Counts in 100 ns ticks and adds the zone's offset, so the value shifts with daylight saving. At
// one hour past the Unix epoch in a zone of +3600 s, the epoch constant grows by 36,000,000,000
// twice.
std::int64_t LocalWallClockTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    const auto since_epoch =
        duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(now.time_since_epoch());
    return kUnixEpochTicks + since_epoch.count() +
           static_cast<std::int64_t>(local.tm_gmtoff) * 10'000'000;
}

int RemoteInt(std::string_view key) {
    std::function<int(std::string_view)> source;
    {
        std::lock_guard guard(g_hooks_mutex);
        source = g_remote_int;
    }
    return source ? source(key) : 0;
}

std::atomic<bool> g_flush_requested{false};

// The stored record, or a new player when there is none or it is unreadable
// (then kept aside first).
GameData LoadStored() {
    using Halcyra::Helpers::PlayerPrefsHelper;
    const std::string key(GameData::kPreferenceKey);
    const std::optional<std::string> text = PlayerPrefsHelper::TryGetString(key);
    if (text && text->empty()) return GameData::NewPlayer();
    // This reason stands when TryGetString gave no text at all; the branch below replaces it when
    // there was text.
    std::string reason = "its text is not valid Base64";
    if (text) {
        std::string why;
        const std::optional<Json> json =
            engine::TryParseJson(*text, records_json::kRecordLimits, &why);
        // Valid JSON that is not an object, such as [1], also falls through and is kept aside.
        if (json && json->is_object()) return RecordFromJson<GameData>(*json);
        // A text over the JSON limits says which; any other is simply not a record.
        reason =
            why.starts_with("is refused") ? "its text " + why : "its text is not a JSON record";
    }
    // Reads the stored form from the store again, since there may be no decoded text. This has to
    // come before any flush, which overwrites the same key.
    GameData::KeepUnreadable(key, engine::Prefs().GetString(key), reason);
    return GameData::NewPlayer();
}

}  // namespace

GameData& GameData::Get() {
    if (!g_loaded.load(std::memory_order_acquire)) {
        std::lock_guard guard(g_create_mutex);
        // A thread that waited for the lock finds the record loaded by now and must not load it
        // over again. The lock already gives the ordering, so relaxed is enough.
        if (!g_loaded.load(std::memory_order_relaxed)) {
            // The hooks can run in here with g_create_mutex held, so a hook must not call Get.
            Storage() = LoadStored();
            g_loaded.store(true, std::memory_order_release);
        }
    }
    return Storage();
}

void GameData::KeepUnreadable(std::string_view key, std::string_view stored_text,
                              std::string_view reason) {
    engine::PreferenceStore& store = engine::Prefs();
    const std::string base = std::string(key) + "_unreadable_" + std::to_string(NowTicks());
    std::string aside = base;
    // Tries the plain name first, then the suffixes _2, _3 and so on until one is free, so two
    // texts kept in the same tick do not overwrite each other.
    for (int n = 2; store.HasKey(aside); ++n) aside = base + "_" + std::to_string(n);
    store.SetString(aside, stored_text);
    engine::Log::Error("The stored \"" + std::string(key) + "\" cannot be read (" +
                       std::string(reason) + "); it is kept as \"" + aside + "\" and replaced");
}

void GameData::SetAsideSavedGame(std::string_view reason) {
    if (!string_play_data.empty()) {
        // Copied before the clear below, which drops the record's only text of the game.
        KeepUnreadable("string_play_data", engine::Base64Encode(string_play_data), reason);
    }
    gameType = GameType::None;
    string_play_data.clear();
}

void GameData::RequestFlush() {
    g_flush_requested.store(true, std::memory_order_release);
}

bool GameData::FlushIfRequested() {
    // The exchange lowers the flag before writing, so a request raised during the write is left
    // for the next call.
    if (!g_flush_requested.exchange(false, std::memory_order_acq_rel)) return false;
    Get().FlushData();
    return true;
}

void GameData::ResetForTests() {
    std::lock_guard guard(g_create_mutex);
    g_loaded.store(false, std::memory_order_release);
}

// The player id stays empty here; UpdateData creates it later.
GameData GameData::NewPlayer() {
    GameData d;
    d.booster_magic = 2;
    d.play_install_ticks = NowTicks();
    d.right_hand_mode_setting = true;
    d.suit_number = 1;
    d.level_easy = true;
    d.big_card = RemoteInt("default_big_card") > 0;
    d.disable_magic = RemoteInt("disable_magic") > 0;
    d.firebase_player = true;
    d.first_player = true;
    return d;
}

GameData GameData::LoadString(std::string_view content) {
    if (content.empty()) {
        return NewPlayer();
    }
    const Json json = records_json::ParseRecord(content, "the player record");
    if (!json.is_object()) {
        engine::Log::Error(
            "The stored player record is not a readable JSON record; starting a new player record");
        return NewPlayer();
    }
    return RecordFromJson<GameData>(json);
}

std::string GameData::ToJsonString() const {
    // No indentation, and non-ASCII text stays as UTF-8. Invalid UTF-8 is replaced by U+FFFD,
    // where the default handler would throw and stop the save.
    return RecordToJson(*this).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void GameData::FlushData() const {
    Halcyra::Helpers::PlayerPrefsHelper::SetString(kPreferenceKey, ToJsonString());
    if (!engine::Prefs().Save()) {
        engine::Log::Error("The player record could not be saved to the preference store");
    }
}

namespace {
std::atomic<std::uint64_t> record_generation{0};
}  // namespace

std::uint64_t GameData::Generation() {
    return record_generation.load();
}

void GameData::LoadGameData(const GameData& server_data) {
    GameData& record = Get();
    if (&record != &server_data) {
        record = server_data;
    }
    // Counted even when the record was handed to itself and nothing was copied.
    ++record_generation;
    record.FlushData();
}

void GameData::UpdateData() {
    // The id is made once and then kept, while the device id and the time are overwritten at each
    // call.
    if (player_id.empty()) {
        player_id = engine::NewGuid();
    }
    device_id = engine::Device::UniqueIdentifier();
    data_ticks = NowTicks();
}

void GameData::SetClock(std::function<std::int64_t()> now_ticks) {
    std::lock_guard guard(g_hooks_mutex);
    g_clock = std::move(now_ticks);
}

void GameData::SetRemoteIntSource(std::function<int(std::string_view key)> remote_int) {
    std::lock_guard guard(g_hooks_mutex);
    g_remote_int = std::move(remote_int);
}

std::int64_t GameData::NowTicks() {
    std::function<std::int64_t()> clock;
    {
        std::lock_guard guard(g_hooks_mutex);
        clock = g_clock;
    }
    return clock ? clock() : LocalWallClockTicks();
}

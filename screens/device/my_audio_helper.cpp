/*
 * Plays and stops sounds by key in two steps: FileFor turns the key into a file name, then the
 * current SoundPlayer acts on that file. The table and the player live in one shared AudioState.
 * Load or SetTable fills the table, and SetPlayer can swap the player without touching it.
 */
#include "screens/device/my_audio_helper.h"

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"
#include "framework/assets/loader_helper.h"
#include "framework/audio/audio_helper.h"

namespace {

// The sound manager is asked for on each call rather than stored. While there is none, calls do
// nothing and PlayLoop returns null.
class SoundManagerPlayer : public SoundPlayer {
public:
    void Play(std::string_view file_name) override {
        if (auto* sound = Halcyra::Helpers::AudioHelper::GetSound()) sound->Play(file_name);
    }
    engine::AudioSource* PlayLoop(std::string_view file_name, int loop_count) override {
        auto* sound = Halcyra::Helpers::AudioHelper::GetSound();
        return sound != nullptr ? sound->PlayLoop(file_name, loop_count) : nullptr;
    }
    void StopSound(std::string_view file_name) override {
        if (auto* sound = Halcyra::Helpers::AudioHelper::GetSound()) {
            sound->StopSound({std::string(file_name)});
        }
    }
    void StopSounds() override {
        if (auto* sound = Halcyra::Helpers::AudioHelper::GetSound()) sound->StopSounds();
    }
};

struct AudioState {
    MyAudioHelper::Table play_sounds;
    std::shared_ptr<SoundPlayer> player;
};

AudioState& State() {
    static AudioState state;
    return state;
}

// The default player is made on first use, and made again after SetPlayer was given null, so the
// reference is never to a missing object.
SoundPlayer& Player() {
    auto& player = State().player;
    if (!player) player = std::make_shared<SoundManagerPlayer>();
    return *player;
}

// The pointer leads into the table, so it is good only until the table is replaced. Null means the
// key is unknown.
const std::string* FileFor(std::string_view key) {
    const auto& table = State().play_sounds;
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

engine::Routine MyAudioHelper::StartInitialized() {
    Load();
    // This goes straight to the player rather than through a key, so it doesn't depend on what the
    // table holds.
    Player().StopSounds();
    co_await engine::NextFrame();
}

void MyAudioHelper::Load() {
    auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(kTableName);
    if (!asset) {
        engine::Log::Warning("No sounds.csv; sound keys play nothing");
        return;
    }
    // The new table is built in full before it replaces the old one, so entries from an earlier
    // load don't linger.
    State().play_sounds = ParseTable(asset->Text());
}

MyAudioHelper::Table MyAudioHelper::ParseTable(std::string_view text) {
    Table table;
    for (const std::string& line : engine::Split(text, '\n')) {
        const auto fields = engine::SplitCsvLine(line);
        // A line "1,button,click.wav" maps "button" to "click.wav". Blank lines also end up here
        // but are dropped without a warning.
        if (fields.size() < 3) {
            if (!engine::Trim(line).empty()) {
                engine::Log::Warning("sounds.csv: line " + engine::Quote(line) +
                                     " has fewer than three fields; skipped");
            }
            continue;
        }
        // emplace leaves an existing entry untouched and reports false, which is how a repeated
        // key is noticed.
        if (!table.emplace(fields[1], std::string(engine::Trim(fields[2]))).second) {
            engine::Log::Warning("sounds.csv: key " + engine::Quote(fields[1]) +
                                 " appears twice; the first file is kept");
        }
    }
    return table;
}

void MyAudioHelper::SetTable(Table table) {
    State().play_sounds = std::move(table);
}

const MyAudioHelper::Table& MyAudioHelper::play_sounds() {
    return State().play_sounds;
}

void MyAudioHelper::PlaySound(std::string_view key) {
    if (const std::string* file = FileFor(key)) Player().Play(*file);
}

engine::AudioSource* MyAudioHelper::PlayLoop(std::string_view key, int loop_count) {
    const std::string* file = FileFor(key);
    // A null result can mean an unknown key or a player that had no source to give, so callers
    // must test it.
    return file != nullptr ? Player().PlayLoop(*file, loop_count) : nullptr;
}

void MyAudioHelper::StopSound(std::string_view key) {
    if (const std::string* file = FileFor(key)) Player().StopSound(*file);
}

void MyAudioHelper::SetPlayer(std::shared_ptr<SoundPlayer> player) {
    State().player = std::move(player);
}

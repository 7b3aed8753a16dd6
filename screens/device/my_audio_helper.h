#pragma once
// MyAudioHelper: the game's sound keys ("button", "move_card", ...) mapped to
// sound files by the text asset "sounds.csv", played through the sound
// manager (Halcyra::Helpers::AudioHelper), which owns the mute switch and
// the once-per-frame rule.
//
// "sounds.csv": lines split on "\n", fields on ","; field 2 is the key (as
// it stands), field 3 the file name (trimmed), field 1 is not read. A first
// line of column titles only adds a key nobody plays. Lines with fewer than
// three fields are skipped; a key given twice keeps its first file and is
// logged. A key missing from the table plays nothing.
//
// The manager is reached through SoundPlayer so the table logic can be
// exercised without an audio device; by default it is AudioHelper::GetSound().
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/routine/routine.h"

namespace engine {
class AudioSource;
}

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(std::string_view file_name) = 0;  // once, no fade, no action
    virtual engine::AudioSource* PlayLoop(std::string_view file_name, int loop_count) = 0;
    virtual void StopSound(std::string_view file_name) = 0;
    virtual void StopSounds() = 0;
};

class MyAudioHelper {
public:
    using Table = std::map<std::string, std::string, std::less<>>;
    static constexpr std::string_view kTableName = "sounds.csv";

    // Start-up step: Load(), every playing effect stopped, then one frame.
    static engine::Routine StartInitialized();
    // Refills the table when the asset exists (left as it was otherwise).
    static void Load();
    static Table ParseTable(std::string_view text);
    static void SetTable(Table table);
    static const Table& play_sounds();

    static void PlaySound(std::string_view key);
    // Null when the key is not in the table.
    static engine::AudioSource* PlayLoop(std::string_view key, int loop_count);
    static void StopSound(std::string_view key);

    static void SetPlayer(std::shared_ptr<SoundPlayer> player);  // null: the sound manager
};

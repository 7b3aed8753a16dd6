#pragma once
// AudioHelper: Halcyra's sound manager. Plays sound effects by asset name on
// sources from the engine's pool (engine::Audio()), keeps the sound switch as
// a preference and stops sounds by name.
//
// - One name starts at most once per frame however many callers ask (a burst
//   of card moves makes one sound). Counted loops are exempt.
// - The switch: preference "___setting_mute_sound" (1 on, 0 off, 1 when
//   missing), read once when the manager is made. On, the volume is 1.1 (the
//   engine caps a source at 1); off, 0. Muted sounds still start, so their
//   completion actions still run.
// - A counted loop plays through the engine's counted play: the pool frees
//   the source on the mixer's finished notice after the last round and runs
//   the action then, so no loop keeps a source to itself.
// - The manager polls the engine's finished notices once per frame.
//
// The music manager (GetMusic, preference "______setting_mute_music") plays
// one looped clip on the music source, the child "Background Source" of its
// object. That source is reserved in the engine, outside the effects pool:
// StopSounds never stops it and GetSoundEffect never hands it out. It is made
// on the first PlayBackground and goes with StopBackground. Nothing in the
// game plays music.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/audio/audio_system.h"
#include "framework/core/delay_behaviour.h"

namespace Halcyra::Helpers {

class AudioHelper : public DelayBehaviour {
public:
    static constexpr float defaultVolume = 1.1f;
    static constexpr float kFadeDuration = 1.0f;
    static constexpr std::string_view kSoundKey = "___setting_mute_sound";
    static constexpr std::string_view kMusicKey = "______setting_mute_music";

    // The effects manager, made on first call on the persistent object "Sound Manager".
    static AudioHelper* GetSound();
    // The music manager on "Music Manager".
    static AudioHelper* GetMusic();

    // Rebinds this manager to another preference key and reloads its volume.
    void UpdateVolume(std::string_view volume_string);
    bool IsMuteVolume() const { return volume_ <= 0; }
    // Stores 0 (mute) or 1 under the key, saves the store at once and sets
    // every source of this manager (pool and music) to the new volume.
    void SetMuteVolume(bool mute);
    float Volume() const { return volume_; }
    const std::string& VolumeKey() const { return volume_string_; }

    // A one-shot sound; null when the name is empty, the clip is missing, the
    // name already started this frame, or no app is running. `action` runs
    // after the clip's length (scaled time).
    engine::AudioSource* Play(std::string_view file_name, bool is_audio_fade = false,
                              std::function<void()> action = {}, bool previous_audio_fade = false);
    // The clip `loop_count` times (negative: until stopped); null for a count
    // of 0 or an empty name. `action` runs when the last round ends.
    engine::AudioSource* PlayLoop(std::string_view file_name, int loop_count,
                                  std::function<void()> action = {});
    engine::AudioSource* PlayLoop(std::shared_ptr<engine::AudioClipAsset> clip, int loop_count,
                                  std::function<void()> action = {});
    // Looped for ceil(loop_time / clip length) rounds.
    engine::AudioSource* PlayLoop(std::string_view file_name, float loop_time,
                                  std::function<void()> action = {});

    // Stops every playing pool source whose clip name (file name without
    // extension) starts with one of the names (taken without extension).
    void StopSound(const std::vector<std::string>& file_names);
    void StopSounds();

    // A free source: the first pool source that is idle, else a new one
    // added to the pool.
    engine::AudioSource* GetSoundEffect();
    std::size_t PoolSize() const { return sound_effects_.size(); }
    const std::vector<engine::AudioSource*>& Pool() const { return sound_effects_; }

    void AudioFadeIn(engine::AudioSource* source, bool is_audio_fade);
    // With `is_audio_fade`: fades the source to 0 over 1 s and calls `action`
    // with the source at once. Without it nothing happens.
    void AudioFadeOut(engine::AudioSource* source, bool is_audio_fade,
                      std::function<void(engine::AudioSource*)> action = {});

    // Music. A new clip replaces the current one and fades in over 1 s,
    // looped; the clip that is already set does nothing (playing or paused).
    // Missing clips are ignored.
    void PlayBackground(std::string_view file_name);
    // Sets the clip and starts it after `delay` seconds of scaled time (never
    // while the time scale is 0), fading in over 1 s, looped.
    void PlayBackground(std::string_view file_name, float delay);
    void PauseBackground();
    // Lets a paused music go on, fading in over 1 s.
    void ResumeBackground();
    // Stops the music, destroys the music source's object and forgets it.
    void StopBackground();
    // The music source; null until the first PlayBackground and after StopBackground.
    engine::AudioSource* BackgroundAudio() const;

protected:
    void Update() override;

private:
    static AudioHelper* Make(std::string_view object_name, std::string_view key);
    static engine::Routine FadeRoutine(engine::AudioSource* source,
                                       std::shared_ptr<engine::AudioClipAsset> clip, float from,
                                       float to, float duration);
    bool StartedThisFrame(std::string_view name);
    engine::RoutineHandle Fade(engine::AudioSource* source, float from, float to, float duration);
    // The music source, made on first use; null when no app runs.
    engine::AudioSource* EnsureBackground();
    void StartBackground(std::shared_ptr<engine::AudioClipAsset> clip);

    std::string volume_string_;
    float volume_ = defaultVolume;
    std::vector<engine::AudioSource*> sound_effects_;  // owned by engine::Audio()
    std::vector<std::string> playing_sounds_;          // names started this frame
    std::int64_t playing_frame_ = -1;

    engine::Handle<engine::Object> background_object_;  // "Background Source"
    std::shared_ptr<engine::AudioClipAsset> background_clip_;
    engine::RoutineHandle background_fade_;
    std::uint64_t background_serial_ = 0;  // a delayed start runs only if still current
};

}  // namespace Halcyra::Helpers

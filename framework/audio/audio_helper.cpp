/*
 * Plays effects on a growing list of pooled sources and looped music on one reserved source, with
 * volume ramps run as routines. Two managers of the same class exist, one per preference key, each
 * made on demand and reached through a handle. An effect goes from clip lookup to GetSoundEffect,
 * then to the source's Play, then to an optional Fade. Music goes through EnsureBackground and
 * StartBackground, and a serial number cancels delayed starts that have been overtaken. A fade
 * must be started after Play, because it is tied to the clip the source holds and gives up once
 * the source is not playing.
 */
#include "framework/audio/audio_helper.h"

#include <algorithm>
#include <cmath>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "framework/assets/file_helper.h"
#include "framework/assets/loader_helper.h"

namespace Halcyra::Helpers {
namespace {

engine::Handle<AudioHelper>& SoundManager() {
    static engine::Handle<AudioHelper> manager;
    return manager;
}

engine::Handle<AudioHelper>& MusicManager() {
    static engine::Handle<AudioHelper> manager;
    return manager;
}

// Only a stored 1 means on; any other stored number gives silence.
float VolumeFor(std::string_view key) {
    return engine::Prefs().GetInt(key, 1) == 1 ? AudioHelper::defaultVolume : 0.0f;
}

// "assets/builds/local/sounds/victory_animation.ogg" -> "victory_animation".
std::string ClipName(const engine::AudioClipAsset& clip) {
    std::string name = FileHelper::GetFileNameWithoutExtension(clip.Name());
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    return name;
}

// Holds the music's reserved engine source for as long as its object lives,
// so the source is given back however the object goes (StopBackground, or
// the whole manager destroyed).
class BackgroundSource : public engine::Component {
public:
    // StopBackground clears this after releasing the source, so the later OnDestroy passes null
    // instead of giving the same source back twice.
    engine::AudioSource* source = nullptr;

protected:
    void OnDestroy() override {
        engine::Audio().ReleaseSource(source);
        source = nullptr;
    }
};

}  // namespace

AudioHelper* AudioHelper::Make(std::string_view object_name, std::string_view key) {
    engine::Object* object = engine::Object::Create(object_name);
    object->SetPersistent(true);
    // The key and volume are filled in after the component is attached; until then it holds an
    // empty key and the default volume.
    auto* manager = object->AddComponent<AudioHelper>();
    manager->volume_string_ = std::string(key);
    manager->volume_ = VolumeFor(key);
    return manager;
}

AudioHelper* AudioHelper::GetSound() {
    AudioHelper* manager = SoundManager().Get();
    // The handle can still reach a manager that is already being destroyed, so that case also gets
    // a new one.
    if (manager == nullptr || manager->IsDestroying()) {
        manager = Make("Sound Manager", kSoundKey);
        SoundManager() = engine::Handle<AudioHelper>(manager);
    }
    return manager;
}

AudioHelper* AudioHelper::GetMusic() {
    AudioHelper* manager = MusicManager().Get();
    if (manager == nullptr || manager->IsDestroying()) {
        manager = Make("Music Manager", kMusicKey);
        MusicManager() = engine::Handle<AudioHelper>(manager);
    }
    return manager;
}

// Changes only the stored volume. Sources already playing keep theirs, unlike in SetMuteVolume,
// which updates them at once.
void AudioHelper::UpdateVolume(std::string_view volume_string) {
    volume_string_ = std::string(volume_string);
    volume_ = VolumeFor(volume_string_);
}

void AudioHelper::SetMuteVolume(bool mute) {
    volume_ = mute ? 0.0f : defaultVolume;
    engine::PreferenceStore& prefs = engine::Prefs();
    prefs.SetInt(volume_string_, mute ? 0 : 1);
    // A failed save is only logged; the new volume still applies to this run.
    if (!prefs.Save()) engine::Log::Error("Could not save the sound switch");
    for (engine::AudioSource* source : sound_effects_) source->SetVolume(volume_);
    if (engine::AudioSource* music = BackgroundAudio()) {
        StopRoutine(background_fade_);  // a fade under way would undo the switch
        music->SetVolume(volume_);
    }
}

// Only answers the question; Play adds the name. If "flip" is asked for twice in frame 10, the
// first call finds nothing and Play records it, and the second finds it. In frame 11 the list is
// emptied first.
bool AudioHelper::StartedThisFrame(std::string_view name) {
    // Keyed on the frame number rather than cleared in Update, so a caller
    // that runs before this manager's Update in a frame cannot slip a second
    // start of the same name into that frame.
    const std::int64_t frame = engine::Time::FrameCount();
    if (frame != playing_frame_) {
        playing_frame_ = frame;
        playing_sounds_.clear();
    }
    return std::find(playing_sounds_.begin(), playing_sounds_.end(), name) != playing_sounds_.end();
}

engine::AudioSource* AudioHelper::Play(std::string_view file_name, bool is_audio_fade,
                                       std::function<void()> action, bool previous_audio_fade) {
    if (file_name.empty()) return nullptr;
    auto clip = LoaderHelper::GetAsset<engine::AudioClipAsset>(file_name);
    if (!clip || StartedThisFrame(file_name)) return nullptr;
    // Recorded before the checks that follow, so a start that fails further down still uses up the
    // name for this frame.
    playing_sounds_.emplace_back(file_name);
    if (engine::App::Current() == nullptr) return nullptr;

    // Fades out the first source still playing this clip. It goes before GetSoundEffect, so the
    // search cannot pick the new source, and the fading one is still playing, so it is not handed
    // out again.
    if (previous_audio_fade) {
        for (engine::AudioSource* source : sound_effects_) {
            if (source->IsPlaying() && source->Clip() == clip) {
                Fade(source, source->Volume(), 0.0f, 0.2f);
                break;
            }
        }
    }
    engine::AudioSource* source = GetSoundEffect();
    // A reused source may still have the volume an earlier fade left on it, even 0.
    source->SetVolume(volume_);
    if (!source->Play(clip, 1)) return nullptr;
    AudioFadeIn(source, is_audio_fade);
    // Timed by the clip's length, not by the source, so stopping the sound early does not cancel
    // the action.
    if (action) DelayDo(engine::WaitForSeconds(clip->LengthSeconds()), std::move(action));
    return source;
}

engine::AudioSource* AudioHelper::PlayLoop(std::string_view file_name, int loop_count,
                                           std::function<void()> action) {
    if (loop_count == 0 || file_name.empty()) return nullptr;
    return PlayLoop(LoaderHelper::GetAsset<engine::AudioClipAsset>(file_name), loop_count,
                    std::move(action));
}

engine::AudioSource* AudioHelper::PlayLoop(std::shared_ptr<engine::AudioClipAsset> clip,
                                           int loop_count, std::function<void()> action) {
    if (loop_count == 0 || !clip || engine::App::Current() == nullptr) return nullptr;
    engine::AudioSource* source = GetSoundEffect();
    source->SetVolume(volume_);
    // The engine's counted play ends after the last round and frees the
    // source on its finished notice; the action rides on that notice.
    if (!source->Play(std::move(clip), loop_count, std::move(action))) return nullptr;
    return source;
}

// The argument type picks the overload: 3 means three rounds, 3.0f means three seconds.
engine::AudioSource* AudioHelper::PlayLoop(std::string_view file_name, float loop_time,
                                           std::function<void()> action) {
    if (file_name.empty()) return nullptr;
    auto clip = LoaderHelper::GetAsset<engine::AudioClipAsset>(file_name);
    if (!clip) return nullptr;
    const float length = clip->LengthSeconds();
    // Rounds up to whole plays: 10 s of a 4 s clip is 2.5, so 3 rounds and 12 s of sound. A clip
    // of length 0 gives infinity here instead of a division by zero.
    const float rounds = length > 0 ? std::ceil(loop_time / length) : INFINITY;
    // Infinity and counts from a million up become -1, an endless loop, because converting a float
    // that does not fit an int is undefined. A loop_time of 0 gives 0 rounds, which the call below
    // answers with null.
    const int loop_count = std::isfinite(rounds) && rounds < 1e6f ? static_cast<int>(rounds) : -1;
    return PlayLoop(std::move(clip), loop_count, std::move(action));
}

void AudioHelper::StopSound(const std::vector<std::string>& file_names) {
    for (const std::string& file_name : file_names) {
        const std::string prefix = FileHelper::GetFileNameWithoutExtension(file_name);
        for (engine::AudioSource* source : sound_effects_) {
            if (!source->IsPlaying() || !source->Clip()) continue;
            // A prefix match: "victory" also stops "victory_animation", and an empty prefix would
            // match every clip.
            if (ClipName(*source->Clip()).starts_with(prefix)) source->Stop();
        }
    }
}

void AudioHelper::StopSounds() {
    for (engine::AudioSource* source : sound_effects_) {
        if (source->IsPlaying()) source->Stop();
    }
}

// Nothing marks the returned source as taken. Start it before the next call, or the same idle
// source is returned again.
engine::AudioSource* AudioHelper::GetSoundEffect() {
    for (engine::AudioSource* source : sound_effects_) {
        if (!source->IsPlaying()) return source;
    }
    engine::AudioSource* source = engine::Audio().AcquireSource();
    // Keeps each source in the list once, even if the engine hands back one it gave out before.
    if (std::find(sound_effects_.begin(), sound_effects_.end(), source) == sound_effects_.end()) {
        sound_effects_.push_back(source);
    }
    return source;
}

void AudioHelper::AudioFadeIn(engine::AudioSource* source, bool is_audio_fade) {
    if (!is_audio_fade || source == nullptr) return;
    // Silenced at once, because the fade first sets a volume one frame later. The ramp then aims
    // at volume_: with 1.1 and the engine's cap of 1, full loudness comes after about 0.91 s of
    // the 1 s fade.
    source->SetVolume(0);
    Fade(source, 0.0f, volume_, kFadeDuration);
}

void AudioHelper::AudioFadeOut(engine::AudioSource* source, bool is_audio_fade,
                               std::function<void(engine::AudioSource*)> action) {
    if (!is_audio_fade || source == nullptr) return;
    // Starts from the source's current volume, so a sound still fading in does not jump up first.
    Fade(source, source->Volume(), 0.0f, kFadeDuration);
    if (action) action(source);
}

engine::RoutineHandle AudioHelper::Fade(engine::AudioSource* source, float from, float to,
                                        float duration) {
    // Without an active object no routine is started and the returned handle is empty.
    if (GetObject() == nullptr || !GetObject()->ActiveInHierarchy()) return {};
    return StartRoutine(FadeRoutine(source, source->Clip(), from, to, duration));
}

engine::AudioSource* AudioHelper::BackgroundAudio() const {
    engine::Object* object = background_object_.Get();
    if (object == nullptr || object->IsDestroying()) return nullptr;
    auto* holder = object->GetComponent<BackgroundSource>();
    return holder ? holder->source : nullptr;
}

engine::AudioSource* AudioHelper::EnsureBackground() {
    if (engine::AudioSource* source = BackgroundAudio()) return source;
    if (engine::App::Current() == nullptr || GetObject() == nullptr) return nullptr;
    engine::Object* object = engine::Object::Create("Background Source", GetObject());
    auto* holder = object->AddComponent<BackgroundSource>();
    holder->source = engine::Audio().ReserveSource();
    background_object_ = object->GetHandle();
    // A new source has no clip yet. If the old object went without StopBackground, a clip
    // remembered here would make PlayBackground take the music as already set and return.
    background_clip_ = nullptr;
    return holder->source;
}

void AudioHelper::StartBackground(std::shared_ptr<engine::AudioClipAsset> clip) {
    engine::AudioSource* source = BackgroundAudio();
    if (source == nullptr || !clip) return;
    // The old fade would stop by itself on a different clip, but on a restart of the same clip it
    // would go on beside the new one.
    StopRoutine(background_fade_);
    source->SetVolume(volume_);
    if (!source->Play(std::move(clip), -1)) return;
    // Silenced only after Play succeeded; the fade below then raises it from 0.
    source->SetVolume(0);
    background_fade_ = Fade(source, 0.0f, volume_, kFadeDuration);
}

void AudioHelper::PlayBackground(std::string_view file_name) {
    auto clip = LoaderHelper::GetAsset<engine::AudioClipAsset>(file_name);
    // EnsureBackground has to run before the comparison below, since it clears background_clip_
    // when it makes a new source.
    if (!clip || EnsureBackground() == nullptr) return;
    // Returns before the serial changes, so a delayed start of this same clip keeps waiting and
    // still happens.
    if (background_clip_ == clip) return;
    ++background_serial_;  // a delayed start still waiting is dropped
    background_clip_ = clip;
    StartBackground(std::move(clip));
}

// Has no check for the clip already set, so asking for the current music stops it and starts it
// again after the delay.
void AudioHelper::PlayBackground(std::string_view file_name, float delay) {
    auto clip = LoaderHelper::GetAsset<engine::AudioClipAsset>(file_name);
    if (!clip) return;
    engine::AudioSource* source = EnsureBackground();
    if (source == nullptr) return;
    StopRoutine(background_fade_);
    source->Stop();  // setting a new clip ends the current music at once
    source->SetVolume(volume_);
    background_clip_ = clip;
    // If this call takes serial 5 and a later one makes it 6, the callback finds 6 instead of 5
    // and does nothing. The callback holds a handle and checks it, in case the manager is gone by
    // then.
    const std::uint64_t serial = ++background_serial_;
    engine::Handle<AudioHelper> self(this);
    DelayDo(engine::WaitForSeconds(delay), [self, serial, clip] {
        AudioHelper* manager = self.Get();
        if (manager == nullptr || manager->background_serial_ != serial) return;
        manager->StartBackground(clip);
    });
}

void AudioHelper::PauseBackground() {
    if (engine::AudioSource* source = BackgroundAudio()) source->Pause();
}

void AudioHelper::ResumeBackground() {
    engine::AudioSource* source = BackgroundAudio();
    if (source == nullptr || !source->IsPaused()) return;
    StopRoutine(background_fade_);
    // Resumed before the fade starts, since the fade routine ends as soon as it finds the source
    // not playing.
    source->Resume();
    source->SetVolume(0);
    background_fade_ = Fade(source, 0.0f, volume_, kFadeDuration);
}

void AudioHelper::StopBackground() {
    engine::Object* object = background_object_.Get();
    if (object == nullptr) return;
    StopRoutine(background_fade_);
    // Makes a delayed start that is still waiting find a different serial and give up.
    ++background_serial_;
    // The sound stops now; the object goes at the end of the frame.
    if (auto* holder = object->GetComponent<BackgroundSource>()) {
        engine::Audio().ReleaseSource(holder->source);
        holder->source = nullptr;
    }
    engine::Object::Destroy(object);
    // Cleared now, so a PlayBackground later in this frame makes a new object instead of finding
    // the one being destroyed.
    background_object_.Reset();
    background_clip_ = nullptr;
}

// Moves the volume in a straight line, one step per frame: from 0 to 1.1 over 1 s, it is 0.55 at
// half a second. A duration of 0 or less leaves the volume untouched.
engine::Routine AudioHelper::FadeRoutine(engine::AudioSource* source,
                                         std::shared_ptr<engine::AudioClipAsset> clip, float from,
                                         float to, float duration) {
    // Sources belong to engine::Audio() for the whole process, so the pointer
    // stays valid; a source handed to another clip meanwhile is left alone.
    float elapsed = 0;
    while (elapsed < duration) {
        co_await engine::NextFrame();
        // Checked after each wait and before the volume is set, because the source may have
        // stopped or taken another clip in between.
        if (!source->IsPlaying() || source->Clip() != clip) co_return;
        elapsed += engine::Time::DeltaTime();
        // The cap at 1 makes a last frame that overshoots, such as 1.02 s of 1 s, land exactly on
        // the target.
        source->SetVolume(from + (to - from) * std::min(1.0f, elapsed / duration));
    }
}

void AudioHelper::Update() {
    // Delivers the mixer's finished notices: frees sources and runs the
    // actions of counted loops. The effects manager polls, or the music
    // manager when it is the only one.
    AudioHelper* sound = SoundManager().Get();
    if (sound == this || (sound == nullptr && MusicManager().Get() == this)) engine::Audio().Poll();
}

}  // namespace Halcyra::Helpers

/*
 * Plays clips on mixer channels and reports the end of a play to the game. A source's id is its
 * index in sources_ and serials_ and also its mixer channel. Starting a play raises the channel's
 * serial; a finish notice, from the mixer callback or from silent mode, carries the serial of its
 * moment, and Poll acts only on notices that still match. serials_ and notices_ are shared with
 * the mixer thread under the mutex, which is not held while finished actions run.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>

#include "engine/base/log.h"

namespace engine {
namespace {

// The mixer's callback gets only a channel number, so it finds the open system through this
// pointer, which is atomic because the mixer thread reads it.
std::atomic<AudioSystem*> g_open_system{nullptr};

void OnChannelFinished(int channel) {
    if (AudioSystem* system = g_open_system.load()) system->NotifyChannelFinished(channel);
}

}  // namespace

bool AudioSource::Play(std::shared_ptr<AudioClipAsset> clip, int loop_count,
                       std::function<void()> finished) {
    if (!clip || loop_count == 0) return false;
    if (playing_) Stop();  // ends the earlier play first, with its own finished action
    if (!system_.open_) {
        // Silent mode: the play "ends" at the next Poll.
        paused_ = false;
        clip_ = std::move(clip);
        loop_count_ = loop_count;
        finished_ = std::move(finished);
        playing_ = true;
        system_.BeginPlay(id_);
        // Must follow BeginPlay, so that the notice carries the new serial and Poll accepts it.
        system_.QueueFinish(id_);
        return true;
    }
    Mix_Chunk* chunk = clip->Chunk();
    if (chunk == nullptr) return false;
    Mix_HaltChannel(id_);  // a notice from this still carries the old serial
    paused_ = false;
    clip_ = std::move(clip);
    loop_count_ = loop_count;
    finished_ = std::move(finished);
    playing_ = true;
    system_.BeginPlay(id_);
    Mix_Volume(id_, static_cast<int>(volume_ * MIX_MAX_VOLUME + 0.5f));
    // The mixer counts repeats after the first round: 3 plays become 2, 1 becomes 0, and -1
    // repeats without end.
    const int loops = loop_count < 0 ? -1 : loop_count - 1;
    if (Mix_PlayChannel(id_, chunk, loops) < 0) {
        Log::Error("Playing " + clip_->Name() + " failed: " + Mix_GetError());
        playing_ = false;
        finished_ = nullptr;
        return false;
    }
    return true;
}

void AudioSource::Stop() {
    if (!playing_) return;
    if (system_.open_) {
        Mix_HaltChannel(id_);  // queues a notice for the current serial
    } else {
        system_.QueueFinish(id_);
    }
    // The source is free at once; the queued notice only runs the action.
    playing_ = false;
    paused_ = false;
    auto finished = std::move(finished_);
    finished_ = nullptr;
    // Raised before the action runs: the action may Play this source again, and a later raise
    // would make that play's own notice stale.
    system_.BeginPlay(id_);  // the queued notice is now stale
    if (finished) finished();
    system_.source_finished.Invoke(*this);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (system_.open_) Mix_Pause(id_);
}

void AudioSource::Resume() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (system_.open_) Mix_Resume(id_);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (system_.open_) Mix_Volume(id_, static_cast<int>(volume_ * MIX_MAX_VOLUME + 0.5f));
}

AudioSystem::~AudioSystem() {
    Close();
}

bool AudioSystem::Open(int frequency, int channels) {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, channels, 1024) != 0) {
        if (!failed_logged_) {
            Log::Error(std::string("The audio device cannot be opened (") + SDL_GetError() +
                       "); sound is off");
            failed_logged_ = true;
        }
        return false;
    }
    AudioSystem* expected = nullptr;
    if (!g_open_system.compare_exchange_strong(expected, this)) {
        Log::Error("A second audio system cannot open the mixer; sound stays off for it");
        Mix_CloseAudio();
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(static_cast<int>(std::max<std::size_t>(sources_.size(), 8)));
    Mix_ChannelFinished(&OnChannelFinished);
    return true;
}

void AudioSystem::Close() {
    if (!open_) return;
    // Unhooked first, so that halting the channels queues no notices. The sources are then freed
    // directly, without running their finished actions or raising source_finished.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    g_open_system.store(nullptr);
    open_ = false;
    for (auto& source : sources_) {
        source->playing_ = false;
        source->paused_ = false;
    }
    std::lock_guard lock(mutex_);
    notices_.clear();
}

// Does not mark the source as taken: until Play is called on it, a second call returns the same
// one.
AudioSource* AudioSystem::AcquireSource() {
    for (auto& source : sources_) {
        if (!source->playing_ && !source->dedicated_) return source.get();
    }
    return NewSource();
}

AudioSource* AudioSystem::ReserveSource() {
    AudioSource* reserved = nullptr;
    for (auto& source : sources_) {
        if (source->dedicated_ && !source->reserved_) {
            reserved = source.get();
            break;
        }
    }
    if (reserved == nullptr) {
        reserved = NewSource();
        reserved->dedicated_ = true;
    }
    reserved->reserved_ = true;
    return reserved;
}

void AudioSystem::ReleaseSource(AudioSource* source) {
    if (source == nullptr || !source->reserved_) return;
    // Stopped while still reserved, so that ReserveSource cannot hand this source out again from
    // within its finished action.
    source->Stop();
    source->reserved_ = false;
}

AudioSource* AudioSystem::NewSource() {
    const int id = static_cast<int>(sources_.size());
    sources_.push_back(std::unique_ptr<AudioSource>(new AudioSource(*this, id)));
    {
        // Grown under the lock because the mixer thread may be reading it in
        // NotifyChannelFinished.
        std::lock_guard lock(mutex_);
        serials_.push_back(0);
    }
    // With 8 channels, the source with id 8 raises the count to 16.
    if (open_ && Mix_AllocateChannels(-1) < id + 1) Mix_AllocateChannels(id + 8);
    return sources_.back().get();
}

AudioSource* AudioSystem::Source(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= sources_.size()) return nullptr;
    return sources_[static_cast<std::size_t>(id)].get();
}

void AudioSystem::StopAll() {
    for (auto& source : sources_) source->Stop();
}

std::uint64_t AudioSystem::BeginPlay(int channel) {
    std::lock_guard lock(mutex_);
    return ++serials_[static_cast<std::size_t>(channel)];
}

void AudioSystem::QueueFinish(int channel) {
    std::lock_guard lock(mutex_);
    notices_.push_back({channel, serials_[static_cast<std::size_t>(channel)]});
}

void AudioSystem::NotifyChannelFinished(int channel) {
    std::lock_guard lock(mutex_);
    // Open allocates at least 8 channels, which can be more than there are sources.
    if (channel < 0 || static_cast<std::size_t>(channel) >= serials_.size()) return;
    notices_.push_back({channel, serials_[static_cast<std::size_t>(channel)]});
}

void AudioSystem::Poll() {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        // Taken out in one step, so that actions run without the lock (Play and Stop take it
        // themselves) and notices they queue wait for the next Poll.
        notices.swap(notices_);
        // Keep only notices for the play that is current now.
        std::erase_if(notices, [&](const Notice& notice) {
            return serials_[static_cast<std::size_t>(notice.channel)] != notice.serial;
        });
    }
    for (const Notice& notice : notices) {
        AudioSource* source = Source(notice.channel);
        if (source == nullptr || !source->playing_) continue;
        source->playing_ = false;
        source->paused_ = false;
        auto finished = std::move(source->finished_);
        source->finished_ = nullptr;
        {
            std::lock_guard lock(mutex_);
            // Makes further notices of the ended play stale before the action can start a new one.
            ++serials_[static_cast<std::size_t>(notice.channel)];
        }
        if (finished) finished();
        source_finished.Invoke(*source);
    }
}

AudioSystem& Audio() {
    static AudioSystem* system = new AudioSystem();
    return *system;
}

}  // namespace engine

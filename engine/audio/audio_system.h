#pragma once
// Sound output over SDL2_mixer: a pool of sources (one mixer channel each)
// that play clips once, a counted number of times, or endlessly.
//
// A source is busy from Play until its playback ends or it is stopped, and
// only free sources are handed out again, so a source looped N times comes
// back to the pool after its last round. The mixer reports the end of a
// channel on its own thread; that notice is only queued there, and Poll()
// (main thread, once per frame) marks the source free, runs the play's
// finished action and raises source_finished. Tests feed the same path
// through NotifyChannelFinished instead of waiting for real playback.
//
// A notice that belongs to an earlier play of a channel (a Stop followed by
// a new Play before the next Poll) is recognised by the play's serial number
// and ignored, so it never ends the new play.
//
// When the audio device cannot be opened (no sound hardware, a server that
// refuses us) one error is logged and the system runs silent: Play still
// succeeds and the play ends at the next Poll, so game code waiting for a
// finished action never hangs. Headless runs and tests use SDL's dummy
// driver (SDL_AUDIODRIVER=dummy).
//
// A paused source keeps its channel and its place in the clip and stays
// busy: it is not handed out again until it is resumed and ends, or is
// stopped.
//
// A reserved source (ReserveSource) is a player of its own, such as the
// music: AcquireSource never hands it out, busy or idle, and a released one
// is kept for the next reservation, so effect pools and reserved players
// never share a source.
//
// Main thread only, apart from NotifyChannelFinished. At most one open
// system per process (the mixer's finished callback is process-wide).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/base/event.h"

namespace engine {

class AudioSystem;

class AudioSource {
public:
    int Id() const { return id_; }
    // loop_count: how many times the clip plays (1 = once); negative = until
    // stopped; 0 plays nothing and returns false. False also when the clip is
    // null or does not decode. `finished` runs (from Poll) when the play ends
    // by itself or by Stop.
    bool Play(std::shared_ptr<AudioClipAsset> clip, int loop_count = 1,
              std::function<void()> finished = {});
    void Stop();
    // Holds a busy source where it is / lets it go on; other sources ignore both.
    void Pause();
    void Resume();
    // Busy: from Play until the play ends or is stopped, paused or not.
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return playing_ && paused_; }
    bool IsReserved() const { return reserved_; }
    bool IsLooping() const { return playing_ && loop_count_ != 1; }
    // 0..1 (values outside are clamped).
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    const std::shared_ptr<AudioClipAsset>& Clip() const { return clip_; }

private:
    friend class AudioSystem;
    AudioSource(AudioSystem& system, int id) : system_(system), id_(id) {}

    AudioSystem& system_;
    int id_;
    bool playing_ = false;
    bool paused_ = false;
    bool dedicated_ = false;  // made by ReserveSource: never an effects source
    bool reserved_ = false;   // held by a ReserveSource caller now
    int loop_count_ = 1;
    float volume_ = 1.0f;
    std::shared_ptr<AudioClipAsset> clip_;
    std::function<void()> finished_;
};

class AudioSystem {
public:
    AudioSystem() = default;
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the audio device; false (logged once) leaves the system silent.
    bool Open(int frequency = 44100, int channels = 2);
    void Close();
    bool IsOpen() const { return open_; }

    // A free source, or a new one when all are busy. Owned by the system,
    // valid until it is destroyed.
    AudioSource* AcquireSource();
    // A source of its own for the caller until ReleaseSource, which stops it.
    AudioSource* ReserveSource();
    void ReleaseSource(AudioSource* source);
    std::size_t SourceCount() const { return sources_.size(); }
    AudioSource* Source(int id) const;
    void StopAll();

    // Delivers the finished notices queued since the last call.
    void Poll();
    // Thread-safe; what the mixer's callback calls.
    void NotifyChannelFinished(int channel);

    Event<AudioSource&> source_finished;

private:
    friend class AudioSource;
    struct Notice {
        int channel;
        std::uint64_t serial;
    };
    AudioSource* NewSource();
    std::uint64_t BeginPlay(int channel);  // new serial for the channel
    void QueueFinish(int channel);

    bool open_ = false;
    bool failed_logged_ = false;
    std::vector<std::unique_ptr<AudioSource>> sources_;
    std::mutex mutex_;                    // guards serials_ and notices_
    std::vector<std::uint64_t> serials_;  // current play of each channel
    std::vector<Notice> notices_;
};

// The process-wide system the game plays through (not opened until the app calls Open).
AudioSystem& Audio();

}  // namespace engine

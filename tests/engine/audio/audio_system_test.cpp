/*
 * Plays a silent clip through AudioSystem and checks who owns a source at each moment. A source is
 * acquired from the pool, becomes busy when Play succeeds, and is free again once its play ends or
 * is stopped. The end of a channel is only noted when the mixer reports it; Poll later turns the
 * note into callbacks and frees the source. Sources reserved for long-running players are kept
 * apart from those handed out for effects. One test leaves the system unopened and expects the
 * same calls to work without a device.
 */
#include "engine/audio/audio_system.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../support/silent_wav.h"

namespace engine {
namespace {

// Builds the clip from bytes in memory. It runs for more than 19 seconds, so no play ends by
// itself while a test is running.
std::shared_ptr<AudioClipAsset> SilentClip() {
    const std::string wav = fixture::SilentWav();
    return std::make_shared<AudioClipAsset>("assets/builds/local/sounds/silence.wav", "",
                                            std::vector<std::uint8_t>(wav.begin(), wav.end()));
}

class AudioTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Each test gets its own AudioSystem,
    // so source ids and busy states do not carry over.
    void SetUp() override { ASSERT_TRUE(audio_.Open(22050, 2)) << "dummy driver expected"; }
    AudioSystem audio_;
};

TEST_F(AudioTest, LoopedSourceReturnsToThePoolAfterItsLastLoop) {
    const auto clip = SilentClip();
    AudioSource* looped = audio_.AcquireSource();
    int finished = 0;
    ASSERT_TRUE(looped->Play(clip, 3, [&] { ++finished; }));
    EXPECT_TRUE(looped->IsLooping());
    EXPECT_GT(clip->LengthSeconds(), 19.0f);

    AudioSource* other = audio_.AcquireSource();
    EXPECT_NE(other, looped);  // busy sources are not handed out
    ASSERT_TRUE(other->Play(clip));

    audio_.Poll();  // nothing has ended yet
    EXPECT_TRUE(looped->IsPlaying());
    // Sources 0 and 1 are busy, so a third is handed out. It is never played and therefore stays
    // idle.
    EXPECT_EQ(audio_.AcquireSource()->Id(), 2);

    int notices = 0;
    audio_.source_finished.AddListener([&](AudioSource& source) {
        EXPECT_EQ(&source, looped);
        ++notices;
    });
    // Stands in for the mixer's report, since three real rounds would take nearly a minute.
    audio_.NotifyChannelFinished(looped->Id());  // the mixer's end of the third round
    EXPECT_TRUE(looped->IsPlaying());            // delivered on the main thread only
    audio_.Poll();
    EXPECT_FALSE(looped->IsPlaying());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(notices, 1);
    // Source 2 is idle as well, but the pool goes back to the earlier one.
    EXPECT_EQ(audio_.AcquireSource(), looped);
    audio_.Poll();
    EXPECT_EQ(finished, 1);  // once only
}

TEST_F(AudioTest, StaleNoticeDoesNotEndTheNextPlay) {
    const auto clip = SilentClip();
    AudioSource* source = audio_.AcquireSource();
    int first = 0, second = 0;
    ASSERT_TRUE(source->Play(clip, -1, [&] { ++first; }));
    // Stop runs the finished callback at once, without waiting for Poll. The queued notice then
    // outlives its play and must not be taken for the end of the next one, which uses the same
    // channel.
    source->Stop();  // the mixer queues an end notice for this play
    EXPECT_EQ(first, 1);
    ASSERT_TRUE(source->Play(clip, 1, [&] { ++second; }));
    audio_.Poll();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(second, 0);
    EXPECT_EQ(first, 1);
}

// Volume is held within 0 to 1. A null clip, a loop count of 0 and bytes that do not decode each
// make Play return false, and the source must stay available afterwards.
TEST_F(AudioTest, VolumeIsClampedAndRefusedPlaysLeaveSourceFree) {
    AudioSource* source = audio_.AcquireSource();
    source->SetVolume(1.1f);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    source->SetVolume(-2.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
    EXPECT_FALSE(source->Play(nullptr));
    EXPECT_FALSE(source->Play(SilentClip(), 0));
    auto garbage = std::make_shared<AudioClipAsset>("bad.ogg", "", std::vector<std::uint8_t>{1, 2});
    EXPECT_FALSE(source->Play(garbage));
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio_.AcquireSource(), source);
}

TEST_F(AudioTest, PausedSourceHoldsItsChannelAndStaysBusy) {
    const auto clip = SilentClip();
    AudioSource* source = audio_.AcquireSource();
    source->Pause();  // idle: nothing to hold
    EXPECT_FALSE(source->IsPaused());
    ASSERT_TRUE(source->Play(clip, -1));
    // One call on the source and the state expected after it. The steps run in order on the same
    // source, so each starts from the state the one before it left.
    struct Step {
        const char* what;
        void (AudioSource::*call)();
        bool paused;
        bool busy;
    };
    const std::vector<Step> steps = {
        {"pause", &AudioSource::Pause, true, true},
        {"pause again", &AudioSource::Pause, true, true},
        {"resume", &AudioSource::Resume, false, true},
        {"resume again", &AudioSource::Resume, false, true},
        {"pause before stop", &AudioSource::Pause, true, true},
        {"stop", &AudioSource::Stop, false, false},
        {"resume when stopped", &AudioSource::Resume, false, false},
    };
    for (const Step& step : steps) {
        (source->*step.call)();
        EXPECT_EQ(source->IsPaused(), step.paused) << step.what;
        // A source's id is also its mixer channel, so the wrapper's own flag can be compared with
        // what SDL_mixer reports.
        EXPECT_EQ(Mix_Paused(source->Id()) != 0, step.paused) << step.what;
        EXPECT_EQ(source->IsPlaying(), step.busy) << step.what;
        // A paused source still counts as playing; handing it out would let an effect cut off a
        // sound that is due to resume.
        EXPECT_EQ(audio_.AcquireSource() == source, !step.busy) << step.what;
    }
    // A new play starts unpaused.
    ASSERT_TRUE(source->Play(clip, -1));
    source->Pause();
    ASSERT_TRUE(source->Play(clip, 1));
    EXPECT_FALSE(source->IsPaused());
    EXPECT_EQ(Mix_Paused(source->Id()), 0);
}

TEST_F(AudioTest, ReservedSourcesAreNeverHandedToEffects) {
    const auto clip = SilentClip();
    AudioSource* effect = audio_.AcquireSource();
    AudioSource* music = audio_.ReserveSource();
    EXPECT_NE(music, effect);  // the idle effects source is not taken over
    EXPECT_TRUE(music->IsReserved());
    EXPECT_NE(audio_.AcquireSource(), music);  // idle, but reserved
    ASSERT_TRUE(music->Play(clip, -1));
    audio_.ReleaseSource(music);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(music->IsReserved());
    // Each play makes another source busy, so the pool has to keep finding new ones and still must
    // pass over the idle released player.
    for (int i = 0; i < 3; ++i) {
        AudioSource* next = audio_.AcquireSource();
        EXPECT_NE(next, music);  // a released player is kept for players
        ASSERT_TRUE(next->Play(clip));
    }
    EXPECT_EQ(audio_.ReserveSource(), music);
    EXPECT_NE(audio_.ReserveSource(), music);  // held: a second player gets its own
}

TEST(AudioSilent, WithoutADevicePlaysEndAtTheNextPoll) {
    AudioSystem silent;  // never opened: the no-device path
    AudioSource* source = silent.AcquireSource();
    int finished = 0;
    // With no mixer to report an end, all five rounds are over at the first Poll, and the callback
    // still runs once.
    ASSERT_TRUE(source->Play(SilentClip(), 5, [&] { ++finished; }));
    EXPECT_TRUE(source->IsPlaying());
    silent.Poll();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace engine

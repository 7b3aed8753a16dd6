// The sound manager: once per frame, the mute switch, counted loops giving
// their sources back, and stopping by name.
#include "framework/audio/audio_helper.h"

#include <SDL_mixer.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../support/silent_wav.h"
#include "../assets/bundle_fixture.h"
#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/audio/audio_system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"

namespace {

using Halcyra::Helpers::AudioHelper;

// Gives each test an open mixer, one bundle with three clips, a headless app and the sound manager
// made inside that app. Both switches start out missing from the preferences, so a manager begins
// with its sound on unless the test stores something first.
class AudioHelperTest : public fixture::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        ASSERT_TRUE(engine::Audio().Open(22050, 2)) << "dummy driver expected";
        // The keys go before any manager is made, because a new manager reads its stored switch; a
        // leftover 0 would start it muted.
        engine::Prefs().DeleteKey(AudioHelper::kSoundKey);
        engine::Prefs().DeleteKey(AudioHelper::kMusicKey);
        // All three clips hold the same silence, so the tests tell them apart by name only.
        const std::string wav = fixture::SilentWav();
        LoadBundle("common.assetbundle",
                   {{"assets/builds/common/sounds/button.wav", wav},
                    {"assets/builds/common/sounds/victory.wav", wav},
                    {"assets/builds/common/sounds/victory_animation_long.wav", wav}});
        engine::AppOptions options;
        options.headless = true;
        app_ = std::make_unique<engine::App>(options);
        // Fetched after the app is built, since the manager lives in the app's world.
        sound_ = AudioHelper::GetSound();
    }
    void TearDown() override {
        // Sources are stopped and the mixer polled while the app still exists. The base TearDown
        // comes last, so the bundles are unloaded only after the app and its sources are gone.
        engine::Audio().StopAll();
        engine::Audio().Poll();
        app_.reset();
        engine::Prefs().DeleteKey(AudioHelper::kSoundKey);
        engine::Prefs().DeleteKey(AudioHelper::kMusicKey);
        BundleFixture::TearDown();
    }
    // One frame is 0.1 s, so frame counts in these tests read as tenths of a second: Frames(12) is
    // 1.2 s.
    void Frame() { app_->RunFrame(0.1f); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // What the mixer reports when a source's play ends by itself.
    void EndPlayback(engine::AudioSource* source) {
        // A source's id is also its mixer channel, as the Mix_Paused calls further down show.
        // Sending the notice by hand makes the end of a play fall on an exact frame, whatever the
        // length of the clip.
        engine::Audio().NotifyChannelFinished(source->Id());
    }

    std::unique_ptr<engine::App> app_;
    // Not owned: the pointer is dead once app_ is reset or the manager's object is destroyed.
    AudioHelper* sound_ = nullptr;
};

TEST_F(AudioHelperTest, ManagerIsPersistentAndOne) {
    EXPECT_EQ(sound_->GetObject()->Name(), "Sound Manager");
    EXPECT_TRUE(sound_->GetObject()->Persistent());
    EXPECT_EQ(AudioHelper::GetSound(), sound_);
    // The key is spelled out here, so changing the constant fails the test; a switch already
    // stored can be found only under its old string.
    EXPECT_EQ(sound_->VolumeKey(), "___setting_mute_sound");
    EXPECT_FLOAT_EQ(sound_->Volume(), 1.1f);  // switch missing: on
}

TEST_F(AudioHelperTest, OneNamePlaysOncePerFrame) {
    Frame();
    engine::AudioSource* first = sound_->Play("button");
    ASSERT_NE(first, nullptr);
    // A repeat in the same frame is refused with null; it is not queued for later.
    EXPECT_EQ(sound_->Play("button"), nullptr);   // same frame
    EXPECT_NE(sound_->Play("victory"), nullptr);  // another name is fine
    EXPECT_EQ(sound_->Play("missing_clip"), nullptr);
    EXPECT_EQ(sound_->Play(""), nullptr);
    Frame();
    engine::AudioSource* second = sound_->Play("button");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);  // the first still plays
    // The three are the first button, victory and the second button. The refused, missing and
    // empty names added no source.
    EXPECT_EQ(sound_->PoolSize(), 3u);
}

TEST_F(AudioHelperTest, MuteSwitchTable) {
    Frame();
    engine::AudioSource* source = sound_->Play("button");
    ASSERT_NE(source, nullptr);
    struct Step {
        bool mute;
        int stored;
        float volume;
        float source_volume;  // the engine caps a source at 1
    };
    // The stored number means "sound on", the reverse of the mute flag: muting writes 0 and
    // unmuting writes 1.
    const std::vector<Step> steps = {
        {true, 0, 0.0f, 0.0f}, {false, 1, 1.1f, 1.0f}, {true, 0, 0.0f, 0.0f}};
    for (const Step& step : steps) {
        sound_->SetMuteVolume(step.mute);
        EXPECT_EQ(sound_->IsMuteVolume(), step.mute);
        // The default of -1 tells a key that was never written from a stored 0.
        EXPECT_EQ(engine::Prefs().GetInt(AudioHelper::kSoundKey, -1), step.stored);
        EXPECT_FALSE(engine::Prefs().HasUnsavedChanges());  // saved at once
        EXPECT_FLOAT_EQ(sound_->Volume(), step.volume);
        // This source started before the switch moved, so the switch has to reach sounds that are
        // already playing.
        EXPECT_FLOAT_EQ(source->Volume(), step.source_volume);
    }
    // Muted sounds still start (at volume 0), so their actions still run.
    Frame();
    engine::AudioSource* muted = sound_->Play("victory");
    ASSERT_NE(muted, nullptr);
    EXPECT_FLOAT_EQ(muted->Volume(), 0.0f);

    // A new manager reads the stored switch.
    engine::Object::Destroy(sound_->GetObject());
    Frame();
    EXPECT_FLOAT_EQ(AudioHelper::GetSound()->Volume(), 0.0f);
}

// A loop of 2 rounds runs its action once, after the last round, not once per round. Five deals in
// a row must share one source; a loop that kept its source would leave five in the pool.
TEST_F(AudioHelperTest, CountedLoopGivesItsSourceBack) {
    Frame();
    int finished = 0;
    engine::AudioSource* first = nullptr;
    for (int deal = 0; deal < 5; ++deal) {
        engine::AudioSource* source = sound_->PlayLoop("victory", 2, [&] { ++finished; });
        ASSERT_NE(source, nullptr);
        if (first == nullptr) first = source;
        EXPECT_EQ(source, first) << "deal " << deal;  // the same source every time
        EXPECT_TRUE(source->IsLooping());
        Frame();
        // The counter trails the deal number until the play ends: in deal 2 it is 2 here and 3
        // after the next frame.
        EXPECT_EQ(finished, deal);  // still playing its rounds
        EndPlayback(source);        // the mixer's end of the last round
        // The action does not have to run inside the mixer's notice; it is expected once the next
        // frame has run.
        Frame();
        EXPECT_EQ(finished, deal + 1);
        EXPECT_FALSE(source->IsPlaying());
    }
    EXPECT_EQ(sound_->PoolSize(), 1u);
    // Zero rounds or an empty name start nothing and give null.
    EXPECT_EQ(sound_->PlayLoop("victory", 0), nullptr);
    EXPECT_EQ(sound_->PlayLoop("", 2), nullptr);
    EXPECT_NE(sound_->PlayLoop("victory", 3), nullptr);  // loops skip the once-per-frame rule
    EXPECT_NE(sound_->PlayLoop("victory", 3), nullptr);
}

TEST_F(AudioHelperTest, StopSoundByNamePrefix) {
    Frame();
    engine::AudioSource* long_victory = sound_->Play("victory_animation_long");
    // Play accepts a name with its extension as well as without.
    engine::AudioSource* button = sound_->Play("button.wav");
    ASSERT_NE(long_victory, nullptr);
    ASSERT_NE(button, nullptr);
    // The extension is left out of the match and the rest counts as a prefix, so
    // victory_animation.ogg stops victory_animation_long. A name that fits no playing sound is
    // passed over.
    sound_->StopSound({"victory_animation.ogg", "not_playing"});
    EXPECT_FALSE(long_victory->IsPlaying());
    EXPECT_TRUE(button->IsPlaying());
    sound_->StopSounds();
    EXPECT_FALSE(button->IsPlaying());
}

// --- music -------------------------------------------------------------------

class MusicTest : public AudioHelperTest {
protected:
    // Adds a listener that counts the ends of one watched source, which lets a test tell a
    // restarted clip from one left alone.
    void SetUp() override {
        AudioHelperTest::SetUp();
        finished_token_ =
            engine::Audio().source_finished.AddListener([this](engine::AudioSource& source) {
                // Until a test sets watched_ it is null, which no source's address equals, so
                // nothing is counted.
                if (&source == watched_) ++ended_;
            });
    }
    void TearDown() override {
        // The listener captures this test object and the base TearDown stops every source, so it
        // is removed first.
        engine::Audio().source_finished.RemoveListener(finished_token_);
        AudioHelperTest::TearDown();
    }
    // The music manager, made after the switch was stored as `stored` (-1: missing).
    AudioHelper* Music(int stored = -1) {
        // The switch has to be stored before the first GetMusic of a test, because the manager
        // reads it when it is made.
        if (stored >= 0) engine::Prefs().SetInt(AudioHelper::kMusicKey, stored);
        return AudioHelper::GetMusic();
    }
    // The music plays from a child object of its own, null while no music source exists.
    engine::Object* Child(AudioHelper* manager) {
        return manager->GetObject()->Find("Background Source");
    }

    engine::AudioSource* watched_ = nullptr;  // plays of this source that ended
    int ended_ = 0;
    engine::ListenerToken finished_token_ = 0;
};

TEST_F(MusicTest, SameClipPlaysOnceAndANewOneSwitchesWithAFadeIn) {
    AudioHelper* music = Music();
    EXPECT_EQ(music->GetObject()->Name(), "Music Manager");
    EXPECT_EQ(music->BackgroundAudio(), nullptr);  // made on first use
    Frame();
    music->PlayBackground("victory");
    engine::AudioSource* source = music->BackgroundAudio();
    ASSERT_NE(source, nullptr);
    watched_ = source;
    ASSERT_NE(Child(music), nullptr);
    EXPECT_TRUE(source->IsLooping());
    // The clip was asked for by its short name but carries its full path in the bundle.
    EXPECT_EQ(source->Clip()->Name(), "assets/builds/common/sounds/victory.wav");

    // 0 -> the manager's 1.1 over 1 s; the engine caps the source at 1.
    struct Sample {
        int frames;
        float volume;
    };
    // The frame counts add up, so the samples fall after 5, 8 and 11 frames. The volume climbs
    // 0.11 a frame: 5 x 0.11 = 0.55, 8 x 0.11 = 0.88, then the cap of 1. With a tolerance of 0.06,
    // the first two samples catch a fade that is one frame early or late.
    const auto check_fade = [&](const char* what) {
        EXPECT_FLOAT_EQ(source->Volume(), 0.0f) << what;
        for (const Sample sample : {Sample{5, 0.55f}, Sample{3, 0.88f}, Sample{3, 1.0f}}) {
            Frames(sample.frames);
            EXPECT_NEAR(source->Volume(), sample.volume, 0.06f) << what;
        }
    };
    check_fade("first clip");

    music->PlayBackground("victory");  // already set: nothing happens
    Frame();
    // A restart would have dropped the volume to 0 and counted an end.
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(music->BackgroundAudio(), source);

    music->PlayBackground("button");
    // No frame has run since the call, so PlayBackground itself stops the old clip.
    EXPECT_EQ(ended_, 1);  // the old clip stopped
    EXPECT_EQ(source->Clip()->Name(), "assets/builds/common/sounds/button.wav");
    EXPECT_TRUE(source->IsLooping());
    check_fade("second clip");

    music->PlayBackground("missing_clip");  // ignored
    EXPECT_EQ(source->Clip()->Name(), "assets/builds/common/sounds/button.wav");
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(MusicTest, DelayedStartWaitsForScaledTime) {
    AudioHelper* music = Music();
    Frame();
    music->PlayBackground("victory", 0.5f);
    engine::AudioSource* source = music->BackgroundAudio();
    ASSERT_NE(source, nullptr);
    struct Step {
        float time_scale;
        int frames;
        bool playing;
    };
    // The rows add up. Game time stands at 0, then 0.3 s, then 0.7 s, so the 0.5 s delay falls due
    // within the last row.
    const std::vector<Step> steps = {
        {0.0f, 20, false},  // two real seconds, no game time
        {1.0f, 3, false},   // 0.3 s
        {1.0f, 4, true},    // 0.7 s
    };
    for (const Step& step : steps) {
        engine::Time::SetTimeScale(step.time_scale);
        Frames(step.frames);
        EXPECT_EQ(source->IsPlaying(), step.playing)
            << step.frames << " frames at " << step.time_scale;
    }
    engine::Time::SetTimeScale(1.0f);
    EXPECT_TRUE(source->IsLooping());
    // About 0.2 s of the fade has passed, which puts the volume near 0.22. The 12 frames after
    // this outlast the rest of the fade.
    EXPECT_LT(source->Volume(), 0.5f);  // fading in from 0
    Frames(12);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);

    // A delayed start that a newer play overtook never fires.
    music->PlayBackground("button", 0.3f);
    EXPECT_FALSE(source->IsPlaying());  // the new clip replaces the music at once
    music->PlayBackground("victory");
    // Six frames are 0.6 s, twice the delay, so the overtaken start would have shown itself by
    // now.
    Frames(6);
    EXPECT_EQ(source->Clip()->Name(), "assets/builds/common/sounds/victory.wav");
}

TEST_F(MusicTest, PauseHoldsTheMusicAndResumeFadesItBackIn) {
    AudioHelper* music = Music();
    Frame();
    music->PlayBackground("victory");
    engine::AudioSource* source = music->BackgroundAudio();
    ASSERT_NE(source, nullptr);
    // Lets the one-second fade finish, so the pause begins at full volume.
    Frames(12);
    music->PauseBackground();
    EXPECT_TRUE(source->IsPaused());
    // Asks the mixer itself, so the pause is more than a flag on the source.
    EXPECT_NE(Mix_Paused(source->Id()), 0);
    EXPECT_TRUE(source->IsPlaying());  // busy while paused
    EXPECT_NE(sound_->GetSoundEffect(), source);
    Frames(3);
    EXPECT_TRUE(source->IsPaused());

    music->ResumeBackground();
    EXPECT_FALSE(source->IsPaused());
    EXPECT_EQ(Mix_Paused(source->Id()), 0);
    // Resuming starts again from silence with the same one-second fade, not from the volume held
    // at the pause: 0.55 after 5 frames, capped at 1 after 11.
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
    Frames(5);
    EXPECT_NEAR(source->Volume(), 0.55f, 0.06f);
    Frames(6);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    music->ResumeBackground();  // not paused: no dip
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
}

TEST_F(MusicTest, StopDestroysTheSourceObjectAndTheNextPlayMakesANewOne) {
    AudioHelper* music = Music();
    Frame();
    music->StopBackground();  // nothing made yet: nothing to do
    music->PlayBackground("victory");
    engine::AudioSource* source = music->BackgroundAudio();
    engine::Object* first = Child(music);
    ASSERT_NE(first, nullptr);
    // The object is gone after the next frame. A handle then gives null, where a raw pointer would
    // dangle.
    const engine::Handle<engine::Object> first_handle = first->GetHandle();

    music->StopBackground();
    EXPECT_EQ(music->BackgroundAudio(), nullptr);
    // Reading the source is still allowed here because its object lives until the frame ends;
    // after the Frame below it is not.
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(first->IsDestroying());
    Frame();
    EXPECT_EQ(first_handle.Get(), nullptr);
    EXPECT_EQ(Child(music), nullptr);

    music->PlayBackground("victory");  // the same clip as before, on a new source object
    ASSERT_NE(Child(music), nullptr);
    // Handles are compared, not addresses, since a new object may be placed where the old one was.
    EXPECT_NE(Child(music)->GetHandle(), first_handle);
    ASSERT_NE(music->BackgroundAudio(), nullptr);
    EXPECT_TRUE(music->BackgroundAudio()->IsPlaying());
}

TEST_F(MusicTest, TheMusicSwitchReachesTheMusicSource) {
    AudioHelper* music = Music(0);  // stored as off
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    Frame();
    music->PlayBackground("victory");
    engine::AudioSource* source = music->BackgroundAudio();
    ASSERT_NE(source, nullptr);
    Frames(12);
    EXPECT_TRUE(source->IsPlaying());
    // The fade climbs towards the manager's volume, which is 0 here, so the clip runs on silently.
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);

    struct Step {
        bool mute;
        float volume;
        int stored;
    };
    for (const Step step : {Step{false, 1.0f, 1}, Step{true, 0.0f, 0}, Step{false, 1.0f, 1}}) {
        music->SetMuteVolume(step.mute);
        EXPECT_FLOAT_EQ(source->Volume(), step.volume) << step.mute;
        EXPECT_EQ(engine::Prefs().GetInt(AudioHelper::kMusicKey, -1), step.stored);
        // The extra frames show that no fade is still at work and moving the volume away from what
        // the switch set.
        Frames(3);
        EXPECT_FLOAT_EQ(source->Volume(), step.volume) << step.mute;
    }
    // Unmuted during the fade-in: the switch wins over the fade.
    music->PlayBackground("button");
    Frames(2);
    // The mute comes 0.2 s into the one-second fade. Twelve more frames pass its end, so a fade
    // still running would have brought the volume back up.
    music->SetMuteVolume(true);
    Frames(12);
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
}

TEST_F(MusicTest, EffectsNeverTouchTheMusicSource) {
    AudioHelper* music = Music();
    Frame();
    music->PlayBackground("victory");
    engine::AudioSource* source = music->BackgroundAudio();
    ASSERT_NE(source, nullptr);
    // A playing effect gives StopSounds something to stop.
    ASSERT_NE(sound_->Play("button"), nullptr);
    sound_->StopSounds();
    music->StopSounds();
    // Even the name of the music's own clip does not make StopSound touch the music.
    music->StopSound({"victory"});
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(source->IsPaused());

    // Idle or paused, the music source is never handed out as an effect.
    music->PauseBackground();
    for (AudioHelper* manager : {sound_, music}) {
        for (int i = 0; i < 3; ++i) {
            engine::AudioSource* effect = manager->GetSoundEffect();
            EXPECT_NE(effect, source);
            // Playing each source keeps it busy, so the next round has to be given a different
            // one.
            ASSERT_TRUE(effect->Play(source->Clip()));
        }
    }
    music->StopBackground();
    // The stopped source is only compared by address here, never read.
    for (int i = 0; i < 3; ++i) EXPECT_NE(sound_->GetSoundEffect(), source);
}

TEST_F(MusicTest, AudioFadeOutWithAndWithoutItsFlag) {
    struct Case {
        bool fade;
        bool action_called;
        float after_half_second;
        float after_fade;
    };
    // With the flag, the volume falls from 1 to 0 over a second: about 0.5 after 5 frames and 0
    // after 11. Without it, neither the volume nor the action is touched.
    for (const Case c : {Case{true, true, 0.5f, 0.0f}, Case{false, false, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.fade ? "with the flag" : "without it");
        Frame();
        engine::AudioSource* source = sound_->Play("victory");
        ASSERT_NE(source, nullptr);
        ASSERT_FLOAT_EQ(source->Volume(), 1.0f);
        engine::AudioSource* handed = nullptr;
        sound_->AudioFadeOut(source, c.fade, [&](engine::AudioSource* s) { handed = s; });
        EXPECT_EQ(handed, c.action_called ? source : nullptr);  // at once, not after the fade
        Frames(5);
        EXPECT_NEAR(source->Volume(), c.after_half_second, 0.06f);
        Frames(6);
        EXPECT_FLOAT_EQ(source->Volume(), c.after_fade);
        // Frees the source before the next case plays the same clip.
        source->Stop();
    }
}

TEST_F(AudioHelperTest, NothingPlaysWithoutARunningApp) {
    app_.reset();  // takes its world and the manager with it
    // A bare world gives the component a place to live, so the app is the one thing lacking. Both
    // calls must then give null instead of starting a source.
    engine::World world;
    auto* manager = engine::Object::Create("Sound Manager")->AddComponent<AudioHelper>();
    EXPECT_EQ(manager->Play("button"), nullptr);
    EXPECT_EQ(manager->PlayLoop("victory", 2), nullptr);
}

}  // namespace

// The sound manager: once per frame, the mute switch, counted loops giving
// their sources back, and stopping by name.
#include "framework/audio/audio_helper.h"

#include <cstring>
#include <string>
#include <vector>

#include "../assets/bundle_fixture.h"
#include "engine/app/app.h"
#include "engine/audio/audio_system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"

namespace {

using Halcyra::Helpers::AudioHelper;

// A mono 8-bit silent WAV of 20 s: real playback never ends while a test
// runs; the mixer's end notices are fed in by hand.
std::string SilentWav() {
    const std::uint32_t rate = 8000, samples = rate * 20;
    std::string wav(44 + samples, static_cast<char>(128));
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&wav[at], &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&wav[at], &v, 2); };
    std::memcpy(&wav[0], "RIFF", 4);
    put32(4, 36 + samples);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate);
    put16(32, 1);
    put16(34, 8);
    std::memcpy(&wav[36], "data", 4);
    put32(40, samples);
    return wav;
}

class AudioHelperTest : public fixture::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        ASSERT_TRUE(engine::Audio().Open(22050, 2)) << "dummy driver expected";
        engine::Prefs().DeleteKey(AudioHelper::kSoundKey);
        const std::string wav = SilentWav();
        LoadBundle("common.assetbundle",
                   {{"assets/builds/common/sounds/button.wav", wav},
                    {"assets/builds/common/sounds/victory.wav", wav},
                    {"assets/builds/common/sounds/victory_animation_long.wav", wav}});
        engine::AppOptions options;
        options.headless = true;
        app_ = std::make_unique<engine::App>(options);
        sound_ = AudioHelper::GetSound();
    }
    void TearDown() override {
        engine::Audio().StopAll();
        engine::Audio().Poll();
        app_.reset();
        engine::Prefs().DeleteKey(AudioHelper::kSoundKey);
        BundleFixture::TearDown();
    }
    void Frame() { app_->RunFrame(0.1f); }
    // What the mixer reports when a source's play ends by itself.
    void EndPlayback(engine::AudioSource* source) {
        engine::Audio().NotifyChannelFinished(source->Id());
    }

    std::unique_ptr<engine::App> app_;
    AudioHelper* sound_ = nullptr;
};

TEST_F(AudioHelperTest, ManagerIsPersistentAndOne) {
    EXPECT_EQ(sound_->GetObject()->Name(), "Sound Manager");
    EXPECT_TRUE(sound_->GetObject()->Persistent());
    EXPECT_EQ(AudioHelper::GetSound(), sound_);
    EXPECT_EQ(sound_->VolumeKey(), "___setting_mute_sound");
    EXPECT_FLOAT_EQ(sound_->Volume(), 1.1f);  // switch missing: on
}

TEST_F(AudioHelperTest, OneNamePlaysOncePerFrame) {
    Frame();
    engine::AudioSource* first = sound_->Play("button");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sound_->Play("button"), nullptr);   // same frame
    EXPECT_NE(sound_->Play("victory"), nullptr);  // another name is fine
    EXPECT_EQ(sound_->Play("missing_clip"), nullptr);
    EXPECT_EQ(sound_->Play(""), nullptr);
    Frame();
    engine::AudioSource* second = sound_->Play("button");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);  // the first still plays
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
    const std::vector<Step> steps = {
        {true, 0, 0.0f, 0.0f}, {false, 1, 1.1f, 1.0f}, {true, 0, 0.0f, 0.0f}};
    for (const Step& step : steps) {
        sound_->SetMuteVolume(step.mute);
        EXPECT_EQ(sound_->IsMuteVolume(), step.mute);
        EXPECT_EQ(engine::Prefs().GetInt(AudioHelper::kSoundKey, -1), step.stored);
        EXPECT_FALSE(engine::Prefs().HasUnsavedChanges());  // saved at once
        EXPECT_FLOAT_EQ(sound_->Volume(), step.volume);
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
        EXPECT_EQ(finished, deal);  // still playing its rounds
        EndPlayback(source);        // the mixer's end of the last round
        Frame();
        EXPECT_EQ(finished, deal + 1);
        EXPECT_FALSE(source->IsPlaying());
    }
    EXPECT_EQ(sound_->PoolSize(), 1u);
    EXPECT_EQ(sound_->PlayLoop("victory", 0), nullptr);
    EXPECT_EQ(sound_->PlayLoop("", 2), nullptr);
    EXPECT_NE(sound_->PlayLoop("victory", 3), nullptr);  // loops skip the once-per-frame rule
    EXPECT_NE(sound_->PlayLoop("victory", 3), nullptr);
}

TEST_F(AudioHelperTest, StopSoundByNamePrefix) {
    Frame();
    engine::AudioSource* long_victory = sound_->Play("victory_animation_long");
    engine::AudioSource* button = sound_->Play("button.wav");
    ASSERT_NE(long_victory, nullptr);
    ASSERT_NE(button, nullptr);
    sound_->StopSound({"victory_animation.ogg", "not_playing"});
    EXPECT_FALSE(long_victory->IsPlaying());
    EXPECT_TRUE(button->IsPlaying());
    sound_->StopSounds();
    EXPECT_FALSE(button->IsPlaying());
}

TEST_F(AudioHelperTest, NothingPlaysWithoutARunningApp) {
    app_.reset();  // takes its world and the manager with it
    engine::World world;
    auto* manager = engine::Object::Create("Sound Manager")->AddComponent<AudioHelper>();
    EXPECT_EQ(manager->Play("button"), nullptr);
    EXPECT_EQ(manager->PlayLoop("victory", 2), nullptr);
}

}  // namespace

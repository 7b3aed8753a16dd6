// Every sound the game plays is in sounds.csv, and every clip it names is in
// a bundle and loads in the mixer; plus the synthesiser's recipe checks.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "shipped_content.h"
#include "synth.h"

using namespace velmora::content_test;

namespace {

// These are compared as exact, case-sensitive text with the second field of the sounds.csv rows,
// so a key added here needs a row there.
const char* const kSoundKeys[] = {"button",          "hint",
                                  "get_magic",       "magic_fly",
                                  "use_magic",       "collect_pre",
                                  "move_card",       "dont_move_card",
                                  "send_card",       "goal_completed",
                                  "level_complete",  "victory_animation",
                                  "victory",         "challenge_complete",
                                  "zhang",           "get_trophy",
                                  "coin_shengcheng", "daystreak",
                                  "ice_freeze",      "rate_us"};

// Reads four bytes, lowest first. The cast to unsigned char matters where char is signed: a byte
// such as 0x80 would otherwise extend its sign over the higher bits. The caller must make sure
// that at + 3 is inside the string.
std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Fallback when no audio device opens: the header a PCM reader relies on.
::testing::AssertionResult PlausibleWav(const std::string& b) {
    // Expects the 44-byte layout with "fmt " at 12 and "data" at 36. A WAV with further chunks
    // before its data is refused, even though other readers may accept it. The size test comes
    // first so that the reads below stay in range.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0 ||
        b.compare(12, 4, "fmt ") != 0 || b.compare(36, 4, "data") != 0) {
        return ::testing::AssertionFailure() << "not a canonical WAV";
    }
    // One 32-bit read covers two 16-bit fields: format in the low half and channels in the high
    // half. PCM mono reads as 0x00010001.
    const auto format = Le32(b, 20) & 0xffff, channels = Le32(b, 20) >> 16;
    // The read at 32 holds the block size in its low half and the bits per sample in its high
    // half, so 16-bit mono gives 0x00100002 and the shift leaves 16.
    const auto rate = Le32(b, 24), bits = Le32(b, 32) >> 16, data = Le32(b, 40);
    if (format != 1 || channels != 1 || rate != 44100 || bits != 16 || data + 44 != b.size()) {
        return ::testing::AssertionFailure() << "unexpected format";
    }
    return ::testing::AssertionSuccess();
}

// Loads the bundles and opens the mixer once for the whole suite, since both are costly and the
// tests only read them. The state is static because gtest makes a new fixture object for each
// test.
class SoundTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> errors;
        bundles_ = new std::vector<Bundle>(ReadShippedBundles(errors));
        // The mixer is opened only if SDL's audio started. Either failure leaves audio_open_
        // false, which switches the clip test to header checks instead of failing on a machine
        // without sound.
        audio_open_ =
            SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 1, 1024) == 0;
        std::printf("[ mixer    ] %s\n", audio_open_ ? "device open: clips decoded by the mixer"
                                                     : "no device: WAV headers checked instead");
    }
    static void TearDownTestSuite() {
        // The mixer has to close before SDL_Quit shuts down the audio system it runs on.
        if (audio_open_) Mix_CloseAudio();
        SDL_Quit();
        delete bundles_;
        bundles_ = nullptr;
    }
    static std::vector<Bundle>* bundles_;
    static bool audio_open_;
};
std::vector<Bundle>* SoundTable::bundles_ = nullptr;
bool SoundTable::audio_open_ = false;

// Follows each key from its table row to the clip and loads it. The size limit at the end, 44100 *
// 2 * 4 = 352800 bytes, is about four seconds of uncompressed 16-bit mono at 44100 Hz.
TEST_F(SoundTable, EverySoundKeyResolvesToALoadableClip) {
    auto csv = FindAsset(*bundles_, "sounds.csv", {".csv"});
    ASSERT_TRUE(csv) << "no sounds.csv in any bundle";
    std::map<std::string, std::string> table;
    for (const std::string& line : Split(*csv, '\n')) {
        const auto fields = Split(line, ',');
        // Skips rows without a clip field, such as the empty piece after the last newline.
        if (fields.size() < 3) continue;
        EXPECT_TRUE(table.emplace(fields[1], Trim(fields[2])).second) << "twice: " << fields[1];
    }
    for (const char* key : kSoundKeys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(table.count(key)) << "sounds.csv lacks the key";
        // The extension filter keeps a clip name given without extension from matching an asset of
        // another kind with the same stem.
        auto clip = FindAsset(*bundles_, table[key], {".wav", ".ogg"});
        ASSERT_TRUE(clip) << table[key] << " is in no bundle";
        if (audio_open_) {
            // SDL_RWFromConstMem does not copy, so clip must stay alive during the load. The final
            // 1 makes the mixer free the reader, also when loading fails.
            Mix_Chunk* chunk =
                Mix_LoadWAV_RW(SDL_RWFromConstMem(clip->data(), static_cast<int>(clip->size())), 1);
            ASSERT_NE(chunk, nullptr) << Mix_GetError();
            EXPECT_GT(chunk->alen, 0u);
            Mix_FreeChunk(chunk);
        } else {
            EXPECT_TRUE(PlausibleWav(*clip));
        }
        // Short effects: nothing the game plays once should run past a few seconds.
        EXPECT_LT(clip->size(), 44100u * 2 * 4);
    }
}

TEST(Synth, RendersNormalisedDeterministicClipsWithQuietEnds) {
    const auto sounds = velmora::soundgen::ParseRecipe(nlohmann::json::parse(R"({"sounds": [
        {"key": "k", "file": "k.wav", "peak": 0.5, "voices": [
            {"wave": "noise", "dur": 0.05, "lowpass": 2000},
            {"wave": "square", "start": 0.02, "dur": 0.05, "freq": 300, "freq_end": 200}]}]})"));
    ASSERT_EQ(sounds.size(), 1u);
    const auto a = velmora::soundgen::Render(sounds[0], 44100);
    // One voice is noise, so equal results from two renders show that the noise is repeatable.
    EXPECT_EQ(a, velmora::soundgen::Render(sounds[0], 44100));
    // The later voice starts at 0.02 s and lasts 0.05 s, so the clip ends at 0.07 s, or 3087
    // samples; the tolerance allows for rounding.
    ASSERT_NEAR(static_cast<double>(a.size()), 0.07 * 44100, 2);
    int peak = 0;
    for (auto s : a) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // The recipe asks for a peak of 0.5, which is 16383.5 of the 16-bit maximum 32767.
    EXPECT_NEAR(peak, 0.5 * 32767, 40);
    // Samples that start or stop away from zero are heard as clicks.
    EXPECT_EQ(a.front(), 0);
    EXPECT_EQ(a.back(), 0);
    const auto wav = velmora::soundgen::EncodeWav(a, 44100);
    EXPECT_TRUE(PlausibleWav(std::string(wav.begin(), wav.end())));
}

TEST(Synth, BadRecipesAreRefusedWithTheSoundNamed) {
    struct Case {
        const char* recipe;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"sounds": [{"file": "a.wav", "voices": [{}]}]})", "key"},
        {R"({"sounds": [{"key": "a", "file": "../a.wav", "voices": [{}]}]})", "a"},
        {R"({"sounds": [{"key": "a", "file": "a.wav", "voices": []}]})", "a"},
        {R"({"sounds": [{"key": "a", "file": "a.wav", "voices": [{"wave": "organ"}]}]})", "organ"},
        {R"({"sounds": [{"key": "a", "file": "a.wav", "voices": [{"freq": "high"}]}]})", "freq"},
        {R"({"sounds": [{"key": "a", "file": "a.wav", "voices": [{"harmonics": [[1]]}]}]})",
         "harmonics"},
        {R"([1, 2])", "sounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        // Only std::runtime_error counts as a refusal. The JSON library's own exceptions do not
        // derive from it, so a raw type error from a field like "freq": "high" would escape this
        // handler and fail the test.
        try {
            velmora::soundgen::ParseRecipe(nlohmann::json::parse(c.recipe));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace

// Audio clips are outside input: decoded only as the format their name says,
// a WAV clip only when its chunks fit the file and its length is bounded,
// an Ogg clip only when its packets bound what it can decode to.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/ogg_clip.h"
#include "engine/base/log.h"
#include "engine/files/files.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Put(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

struct Wav {
    std::uint32_t tag = 1;  // PCM
    std::uint32_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint32_t bits = 8;
    std::uint32_t samples = 800;     // bytes of sample data present
    std::uint32_t claimed_data = 0;  // 0: the true size
    bool with_data = true;

    Bytes Build() const {
        const std::uint32_t block = channels * bits / 8;
        Bytes out;
        Put(out, "RIFF");
        Put(out, 0, 4);  // patched below
        Put(out, "WAVE");
        Put(out, "fmt ");
        Put(out, 16, 4);
        Put(out, tag, 2);
        Put(out, channels, 2);
        Put(out, rate, 4);
        Put(out, rate * block, 4);
        Put(out, block, 2);
        Put(out, bits, 2);
        if (with_data) {
            Put(out, "data");
            Put(out, claimed_data != 0 ? claimed_data : samples, 4);
            out.resize(out.size() + samples, 0x80);
        }
        const auto riff = static_cast<std::uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i)
            out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
        return out;
    }
};

// An Ogg Vorbis stream as pages: the identification header on the first
// page, then pages of one-byte audio packets (what a crafted file would use
// to decode far past its granule positions).
struct Ogg {
    std::uint32_t channels = 2;
    std::uint32_t rate = 44100;
    std::uint32_t long_exponent = 11;  // long blocks of 2048 samples
    std::uint32_t packets = 100;       // audio packets after the header
    bool with_header = true;
    const char* between_pages = "";  // bytes a decoder skips while resyncing

    static void Page(Bytes& out, std::uint8_t flags, const std::vector<Bytes>& packets) {
        Put(out, "OggS");
        out.push_back(0);  // version
        out.push_back(flags);
        Put(out, 0, 4);  // granule position: never trusted
        Put(out, 0, 4);
        Put(out, 7, 4);  // serial
        Put(out, 0, 4);  // sequence
        Put(out, 0, 4);  // checksum: not checked by the bound
        out.push_back(static_cast<std::uint8_t>(packets.size()));
        for (const Bytes& packet : packets) out.push_back(static_cast<std::uint8_t>(packet.size()));
        for (const Bytes& packet : packets) out.insert(out.end(), packet.begin(), packet.end());
    }
    Bytes Build() const {
        Bytes out;
        if (with_header) {
            Bytes id;
            Put(id, "\x01vorbis");
            Put(id, 0, 4);
            id.push_back(static_cast<std::uint8_t>(channels));
            Put(id, rate, 4);
            Put(id, 0, 4);
            Put(id, 128000, 4);
            Put(id, 0, 4);
            id.push_back(static_cast<std::uint8_t>(8 | long_exponent << 4));
            id.push_back(1);
            Page(out, 0x02, {id});
        } else {
            Page(out, 0x02, {Bytes{'h', 'i'}});
        }
        for (std::uint32_t left = packets; left > 0;) {
            const std::uint32_t here = std::min<std::uint32_t>(left, 255);
            Put(out, between_pages);
            Page(out, 0, std::vector<Bytes>(here, Bytes{0x00}));
            left -= here;
        }
        return out;
    }
};

TEST(AudioClipTest, DecodedOnlyWhenItsHeaderIsSound) {
    Log::SetConsoleLevel(LogLevel::Error);
    const Bytes good = Wav{}.Build();
    struct Case {
        const char* name;
        const char* path;
        Bytes bytes;
        const char* problem;  // nullptr: handed to the decoder
    };
    const std::vector<Case> cases = {
        {"a tenth of a second of PCM", "sounds/click.wav", good, nullptr},
        {"the same named .WAV", "sounds/click.WAV", good, nullptr},
        {"a data chunk claiming 4 GB (a 4 GB allocation)", "sounds/huge.wav",
         Wav{.claimed_data = 0xFEFFFFF0u}.Build(), "a WAV chunk runs past the end of the file"},
        {"a WAV named .ogg", "sounds/click.ogg", good, "not an Ogg file"},
        {"an MP3 (the mixer leaks on damaged ones)", "sounds/click.mp3", Bytes{'I', 'D', '3', 4},
         "FLAC and MP3 clips are not decoded; clips are WAV or Ogg files"},
        {"a FLAC", "sounds/click.flac", Bytes{'f', 'L', 'a', 'C'},
         "FLAC and MP3 clips are not decoded; clips are WAV or Ogg files"},
        {"a clip with another name", "sounds/click.mid", good, "audio clips are WAV or Ogg files"},
        {"compressed samples", "sounds/adpcm.wav", Wav{.tag = 2}.Build(),
         "a WAV file that is not PCM"},
        {"no sample rate", "sounds/zero.wav", Wav{.rate = 0}.Build(),
         "a WAV file with an unplayable format"},
        {"no samples", "sounds/empty.wav", Wav{.with_data = false}.Build(),
         "a WAV file without its format or its samples"},
        {"ten minutes and a second", "sounds/long.wav",
         Wav{.rate = 1000, .samples = 601 * 1000}.Build(),
         "a WAV clip of 601 seconds; the limit is 600"},
        {"a text file", "sounds/notes.wav", Bytes{'h', 'i'}, "not a WAV file"},
        {"two seconds of Ogg Vorbis", "sounds/chime.ogg", Ogg{}.Build(), nullptr},
        // 1201 packets (with the header) of at most 4096 samples at 8 kHz.
        {"Ogg packets that can decode to ten minutes and more", "sounds/long.ogg",
         Ogg{.rate = 8000, .long_exponent = 13, .packets = 1200}.Build(),
         "an Ogg clip that may decode to 614 seconds; the limit is 600"},
        {"the same with junk between the pages, which a decoder skips", "sounds/long.ogg",
         Ogg{.rate = 8000, .long_exponent = 13, .packets = 1200, .between_pages = "OggS junk"}
             .Build(),
         "an Ogg clip that may decode to 614 seconds; the limit is 600"},
        {"pages without a Vorbis header", "sounds/odd.ogg", Ogg{.with_header = false}.Build(),
         "an Ogg file without a Vorbis stream"},
        {"nine channels", "sounds/wide.ogg", Ogg{.channels = 9}.Build(),
         "an Ogg clip with an unplayable format"},
    };
    for (const Case& c : cases) {
        const auto problem = AudioClipProblem(c.bytes, c.path);
        if (c.problem == nullptr) {
            EXPECT_FALSE(problem) << c.name << ": " << problem.value_or("");
        } else {
            EXPECT_EQ(problem.value_or("<accepted>"), c.problem) << c.name;
        }
    }

    // Through the mixer (dummy driver): the good clip plays, a refused one
    // is logged once however often it is asked for.
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    std::vector<std::string> errors;
    const auto token = Log::AddHook([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    AudioClipAsset click("sounds/click.wav", "", good);
    EXPECT_NE(click.Chunk(), nullptr);
    EXPECT_NEAR(click.LengthSeconds(), 0.1f, 0.01f);
    // A fifth of a second of real Vorbis (also a fuzz seed).
    const auto chime = Files::ReadBytes(std::filesystem::path(VELMORA_SOURCE_DIR) /
                                        "tests/fuzz/seeds/audio_clip/chime.ogg");
    ASSERT_TRUE(chime);
    std::string error;
    const auto bound = ReadOggClipBound(*chime, &error);
    ASSERT_TRUE(bound) << error;
    EXPECT_EQ(bound->rate, 22050u);
    EXPECT_GE(bound->MaxSeconds(), 0.2);
    EXPECT_LT(bound->MaxSeconds(), 1.0);
    AudioClipAsset chime_clip("sounds/chime.ogg", "", *chime);
    EXPECT_NE(chime_clip.Chunk(), nullptr);
    EXPECT_NEAR(chime_clip.LengthSeconds(), 0.2f, 0.01f);
    AudioClipAsset huge("sounds/huge.wav", "", Wav{.claimed_data = 0xFEFFFFF0u}.Build());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(huge.Chunk(), nullptr);
    Log::RemoveHook(token);
    EXPECT_EQ(errors, std::vector<std::string>{"Audio clip sounds/huge.wav is skipped: a WAV chunk "
                                               "runs past the end of the file"});
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Log::SetConsoleLevel(LogLevel::Info);
}

}  // namespace
}  // namespace engine

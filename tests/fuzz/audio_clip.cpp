// Sound entries, decoded the way the mixer plays them (dummy audio driver).
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/assets/asset.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    static const bool open = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
        return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }();
    if (!open) __builtin_trap();
    // A RIFF file is named .wav (the shipped clips) and an Ogg file .ogg;
    // anything else gets a name by its last byte, so every decoder's name
    // check is tried.
    static const char* const kNames[] = {"sounds/clip.wav", "sounds/clip.ogg", "sounds/clip.mp3",
                                         "sounds/clip.flac"};
    const char* name = size > 0 && data[0] == 'R'   ? kNames[0]
                       : size > 0 && data[0] == 'O' ? kNames[1]
                                                    : kNames[size > 0 ? data[size - 1] % 4 : 0];
    auto clip = std::make_shared<engine::AudioClipAsset>(
        name, "fuzz", std::vector<std::uint8_t>(data, data + size));
    if (clip->Chunk() != nullptr && clip->LengthSeconds() < 0.0f) __builtin_trap();
    return 0;
}

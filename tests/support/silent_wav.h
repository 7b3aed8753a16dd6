#pragma once
// A mono 8-bit silent WAV of 20 s for the audio tests: real playback on the
// dummy driver never ends while a test runs, so every end a test sees is one
// it fed in (the mixer's finished notice) or a stop.

#include <cstdint>
#include <cstring>
#include <string>

namespace fixture {

inline std::string SilentWav() {
    const std::uint32_t rate = 8000, samples = rate * 20;
    std::string wav(44 + samples, static_cast<char>(128));
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&wav[at], &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&wav[at], &v, 2); };
    std::memcpy(&wav[0], "RIFF", 4);
    put32(4, 36 + samples);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, rate);
    put32(28, rate);
    put16(32, 1);
    put16(34, 8);
    std::memcpy(&wav[36], "data", 4);
    put32(40, samples);
    return wav;
}

}  // namespace fixture

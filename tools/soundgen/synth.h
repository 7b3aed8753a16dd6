#pragma once
// A small additive/subtractive synthesiser for the game's sound effects.
// A sound is a sum of voices; each voice is one oscillator (or noise) with a
// pitch glide, a linear attack, an exponential decay, a linear release and
// optional one-pole filters. Recipes are JSON (content/sounds/sounds.json) so
// a sound change reviews as a diff of numbers.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora::soundgen {

struct Voice {
    std::string wave = "sine";  // sine, triangle, square, saw, noise
    double start = 0;           // seconds from the sound's start
    double dur = 0.1;           // seconds
    double freq = 440;          // Hz at the start (noise: ignored)
    double freq_end = 0;        // Hz at the end; 0 keeps freq
    double gain = 1;
    double attack = 0.002;  // seconds of linear rise
    double decay = 0;       // exponential decay rate, 1/s (0 = none)
    double release = 0.01;  // seconds of linear fall at the end
    double lowpass = 0;     // Hz, 0 = off (two cascaded one-pole stages)
    double lowpass_end = 0;
    double highpass = 0;                               // Hz, 0 = off
    std::vector<std::pair<double, double>> harmonics;  // (multiple, gain); empty = fundamental
    std::uint32_t seed = 1;
};

struct Sound {
    std::string key;
    std::string file;
    double peak = 0.8;  // normalised peak amplitude (0..1)
    std::vector<Voice> voices;
};

// Parses a recipe; throws std::runtime_error naming the sound and field on bad input.
std::vector<Sound> ParseRecipe(const nlohmann::json& recipe);

// Renders mono samples at the given rate, normalised to the sound's peak, with
// short fades at both ends so no clip starts or stops with a click.
std::vector<std::int16_t> Render(const Sound& sound, int sample_rate);

// A canonical 44-byte-header PCM WAV (16-bit mono).
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sample_rate);

}  // namespace velmora::soundgen

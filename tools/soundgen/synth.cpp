/*
 * Turns a JSON recipe into finished WAV bytes in three steps: ParseRecipe checks and clamps the
 * numbers, Render mixes one sound's voices into 16-bit samples, and EncodeWav puts the header in
 * front. Render does no checking of its own and divides by fields such as the start frequency, so
 * it relies on the ranges ParseRecipe enforces. No step keeps state between calls, and noise comes
 * from seeds set during parsing, so rendering the same Sound again repeats its noise. EncodeWav
 * must get the rate that Render used, or the sound plays at the wrong pitch and speed.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velmora::soundgen {
namespace {

// An absent field yields the fallback, but a present one must be a finite number, so an explicit
// null throws. Range limits are left to the caller.
double Number(const nlohmann::json& object, const char* name, double fallback,
              const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    if (!it->is_number()) throw std::runtime_error(where + ": '" + name + "' must be a number");
    double value = it->get<double>();
    if (!std::isfinite(value)) throw std::runtime_error(where + ": '" + name + "' is not finite");
    return value;
}

// Phase counts cycles, not radians, and only its fractional part matters. The triangle starts at
// its top: p = 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
double Oscillator(const std::string& wave, double phase) {
    double p = phase - std::floor(phase);
    if (wave == "triangle") return 4.0 * std::abs(p - 0.5) - 1.0;
    if (wave == "square") return p < 0.5 ? 1.0 : -1.0;
    if (wave == "saw") return 2.0 * p - 1.0;
    return std::sin(2.0 * std::numbers::pi * p);
}

}  // namespace

std::vector<Sound> ParseRecipe(const nlohmann::json& recipe) {
    // The contains tests must come before the lookups, since operator[] on a const json object
    // requires the key to exist.
    if (!recipe.is_object() || !recipe.contains("sounds") || !recipe["sounds"].is_array()) {
        throw std::runtime_error("recipe: expected an object with a 'sounds' array");
    }
    std::vector<Sound> sounds;
    for (const auto& item : recipe["sounds"]) {
        if (!item.is_object() || !item.contains("key") || !item["key"].is_string() ||
            !item.contains("file") || !item["file"].is_string()) {
            throw std::runtime_error("recipe: every sound needs string 'key' and 'file'");
        }
        Sound sound;
        sound.key = item["key"].get<std::string>();
        sound.file = item["file"].get<std::string>();
        if (sound.file.find('/') != std::string::npos ||
            sound.file.find("..") != std::string::npos) {
            throw std::runtime_error(sound.key + ": 'file' must be a plain file name");
        }
        sound.peak = std::clamp(Number(item, "peak", 0.8, sound.key), 0.0, 1.0);
        if (!item.contains("voices") || !item["voices"].is_array() || item["voices"].empty()) {
            throw std::runtime_error(sound.key + ": needs a non-empty 'voices' array");
        }
        std::uint32_t seed = 1;
        for (const auto& v : item["voices"]) {
            // The voice number is zero-based, because the voice has not been added yet.
            const std::string where = sound.key + " voice " + std::to_string(sound.voices.size());
            if (!v.is_object()) throw std::runtime_error(where + ": must be an object");
            Voice voice;
            if (v.contains("wave")) {
                if (!v["wave"].is_string())
                    throw std::runtime_error(where + ": 'wave' not a string");
                voice.wave = v["wave"].get<std::string>();
            }
            static const std::vector<std::string> kWaves{"sine", "triangle", "square", "saw",
                                                         "noise"};
            if (std::find(kWaves.begin(), kWaves.end(), voice.wave) == kWaves.end()) {
                throw std::runtime_error(where + ": unknown wave '" + voice.wave + "'");
            }
            voice.start = std::max(0.0, Number(v, "start", 0, where));
            voice.dur = std::clamp(Number(v, "dur", 0.1, where), 0.001, 10.0);
            // The lower bound of 1 Hz keeps the glide ratio freq_end / freq in Render finite.
            voice.freq = std::clamp(Number(v, "freq", 440, where), 1.0, 20000.0);
            voice.freq_end = std::clamp(Number(v, "freq_end", 0, where), 0.0, 20000.0);
            // Gain has no limits; a negative value inverts the voice in the mix.
            voice.gain = Number(v, "gain", 1, where);
            voice.attack = std::max(0.0, Number(v, "attack", 0.002, where));
            voice.decay = std::max(0.0, Number(v, "decay", 0, where));
            voice.release = std::max(0.0, Number(v, "release", 0.01, where));
            voice.lowpass = std::max(0.0, Number(v, "lowpass", 0, where));
            voice.lowpass_end = std::max(0.0, Number(v, "lowpass_end", 0, where));
            voice.highpass = std::max(0.0, Number(v, "highpass", 0, where));
            if (v.contains("harmonics")) {
                for (const auto& h : v["harmonics"]) {
                    if (!h.is_array() || h.size() != 2 || !h[0].is_number() || !h[1].is_number()) {
                        throw std::runtime_error(where + ": harmonics are [multiple, gain] pairs");
                    }
                    voice.harmonics.emplace_back(h[0].get<double>(), h[1].get<double>());
                }
            }
            // The counter restarts for each sound and advances for every voice, noise or not.
            // Editing one sound therefore leaves the noise of others unchanged, while inserting a
            // voice reseeds those after it.
            voice.seed = seed++ * 2654435761u;
            sound.voices.push_back(std::move(voice));
        }
        sounds.push_back(std::move(sound));
    }
    return sounds;
}

std::vector<std::int16_t> Render(const Sound& sound, int sample_rate) {
    double length = 0;
    for (const Voice& v : sound.voices) length = std::max(length, v.start + v.dur);
    // The extra sample keeps the buffer non-empty even with no voices, so total - 1 below cannot
    // wrap. Half a second at 44100 Hz gives 22051 samples.
    const auto total = static_cast<std::size_t>(std::ceil(length * sample_rate)) + 1;
    std::vector<double> mix(total, 0.0);
    const double dt = 1.0 / sample_rate;

    for (const Voice& v : sound.voices) {
        const auto first = static_cast<std::size_t>(v.start * sample_rate);
        const auto count = static_cast<std::size_t>(v.dur * sample_rate);
        double phase = 0;
        // Setting the low bit keeps the state non-zero; a xorshift generator that reaches zero
        // stays there.
        std::uint32_t noise = v.seed | 1u;
        double lp1 = 0, lp2 = 0, hp_prev_in = 0, hp_out = 0;
        std::vector<std::pair<double, double>> partials = v.harmonics;
        if (partials.empty()) partials.emplace_back(1.0, 1.0);
        std::vector<double> phases(partials.size(), 0.0);
        for (std::size_t i = 0; i < count && first + i < total; ++i) {
            const double t = i * dt;
            // Runs from 0 on the first sample to exactly 1 on the last; a one-sample voice would
            // otherwise divide by zero.
            const double progress = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
            double freq = v.freq;
            // The glide moves by equal ratios in equal times: from 440 to 880 Hz, the halfway
            // point is about 622 Hz, not 660.
            if (v.freq_end > 0) freq = v.freq * std::pow(v.freq_end / v.freq, progress);
            double sample = 0;
            if (v.wave == "noise") {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                sample = static_cast<double>(noise) / 2147483648.0 - 1.0;
            } else if (v.wave == "sine") {
                // Each partial accumulates its own phase, so a changing frequency bends the wave
                // without a jump.
                for (std::size_t k = 0; k < partials.size(); ++k) {
                    sample += partials[k].second * std::sin(2.0 * std::numbers::pi * phases[k]);
                    phases[k] += freq * partials[k].first * dt;
                }
            } else {
                sample = Oscillator(v.wave, phase);
                phase += freq * dt;
            }
            if (v.lowpass > 0) {
                double cutoff = v.lowpass;
                if (v.lowpass_end > 0)
                    cutoff = v.lowpass * std::pow(v.lowpass_end / v.lowpass, progress);
                // The coefficient is recomputed per sample because the cutoff may sweep. At 1000
                // Hz and 44100 samples per second it is about 0.133, the share of the remaining
                // gap closed each step.
                const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff * dt);
                lp1 += a * (sample - lp1);
                lp2 += a * (lp1 - lp2);
                sample = lp2;
            }
            if (v.highpass > 0) {
                const double rc = 1.0 / (2.0 * std::numbers::pi * v.highpass);
                const double a = rc / (rc + dt);
                // Works on the low-passed signal and passes on changes: a constant input fades
                // towards zero by the factor a per sample.
                hp_out = a * (hp_out + sample - hp_prev_in);
                hp_prev_in = sample;
                sample = hp_out;
            }
            double env = 1.0;
            if (v.attack > 0 && t < v.attack) env = t / v.attack;
            // Decay counts from the end of the attack: a rate of 5 leaves about 37% after 0.2 s.
            // The stages multiply, so a release longer than the voice already lowers its first
            // sample.
            if (v.decay > 0) env *= std::exp(-v.decay * std::max(0.0, t - v.attack));
            const double to_end = v.dur - t;
            if (v.release > 0 && to_end < v.release) env *= std::max(0.0, to_end / v.release);
            mix[first + i] += v.gain * env * sample;
        }
    }

    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    // Scaling to the loudest sample makes voice gains purely relative: doubling them all changes
    // nothing. A silent mix gets 0 instead of a division by zero.
    const double scale = peak > 0 ? sound.peak / peak : 0.0;
    // At 44100 Hz this is 88 samples; the total / 2 cap stops the two fades overlapping in very
    // short sounds. Fading follows scaling, so a peak inside a fade ends up below the requested
    // level.
    const std::size_t fade = std::min<std::size_t>(total / 2, sample_rate / 500);  // 2 ms
    std::vector<std::int16_t> out(total);
    for (std::size_t i = 0; i < total; ++i) {
        double s = mix[i] * scale;
        if (i < fade) s *= static_cast<double>(i) / fade;
        if (total - 1 - i < fade) s *= static_cast<double>(total - 1 - i) / fade;
        s = std::clamp(s, -1.0, 1.0);
        out[i] = static_cast<std::int16_t>(std::lround(s * 32767.0));
    }
    return out;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sample_rate) {
    std::vector<std::uint8_t> out;
    // Shifting bytes out lowest first gives the little-endian order WAV needs on any host.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.reserve(44 + data_bytes);
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: two samples give 4 data bytes, 40 here and a
    // 48-byte file.
    put32(36 + data_bytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<std::uint32_t>(sample_rate));
    // Bytes per second, then bytes per sample frame and bits per sample; all three must change
    // together if the sample format does.
    put32(static_cast<std::uint32_t>(sample_rate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(data_bytes);
    for (std::int16_t s : samples) put16(static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace velmora::soundgen

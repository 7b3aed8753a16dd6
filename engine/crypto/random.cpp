/*
 * Provides a repeatable generator for game logic and a fill function for unpredictable bytes. The
 * constructor expands one 64-bit seed into four state words, and NextU64 advances them; the
 * integer and floating-point draws are reductions of its output. Each draw moves the shared
 * sequence, so adding or reordering calls shifts later results for the same seed.
 */
#include "engine/crypto/random.h"

#include <openssl/rand.h>

#include <climits>
#include <random>

#include "engine/base/log.h"

namespace engine {
namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random(std::uint64_t seed) {
    for (auto& word : state_) word = SplitMix64(seed);
}

Random Random::FromEntropy() {
    std::array<std::uint8_t, 8> bytes{};
    SecureRandomBytes(bytes);
    std::uint64_t seed = 0;
    for (std::uint8_t byte : bytes) seed = (seed << 8) | byte;
    return Random(seed);
}

std::uint64_t Random::NextU64() {
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    // Taken before state_[1] changes below; the order of these updates defines the sequence.
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

std::uint64_t Random::Below(std::uint64_t bound) {
    if (bound == 0) return 0;
    // Reject the low values that would make some results one draw more likely.
    const std::uint64_t threshold = (0 - bound) % bound;
    while (true) {
        const std::uint64_t value = NextU64();
        // With bound 10 the threshold is 2^64 mod 10 = 6, so draws 0 to 5 are redrawn and the
        // remaining count divides evenly by 10.
        if (value >= threshold) return value % bound;
    }
}

int Random::Range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    // Subtracting in 64 bits avoids int overflow: from the lowest int to the highest, the span is
    // 4294967295.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) +
                            static_cast<std::int64_t>(Below(span)));
}

double Random::NextDouble() {
    // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53
    // and never 1.
    return static_cast<double>(NextU64() >> 11) * 0x1.0p-53;
}

float Random::NextFloat() {
    return static_cast<float>(NextU64() >> 40) * 0x1.0p-24f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * static_cast<float>(NextDouble());
}

void SecureRandomBytes(std::span<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes.size() <= static_cast<std::size_t>(INT_MAX) &&
        RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1) {
        return;
    }
    Log::Error("The cryptographic random generator failed; using std::random_device");
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
}

}  // namespace engine

#pragma once
// Two random sources for two purposes.
//
// Random is for game logic: xoshiro256** seeded through splitmix64, with its
// own integer-only range reduction, so one seed gives the same sequence on
// every platform and compiler (the standard distributions are not portable,
// which is why none is used). Deals and shuffles take a Random passed in.
//
// SecureRandomBytes is for secrets and identifiers (GUIDs): the operating
// system's cryptographic generator through OpenSSL.

#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed);
    // Seeded from the cryptographic generator: for play that need not replay.
    static Random FromEntropy();

    std::uint64_t NextU64();
    // Uniform in [min, max_exclusive); min when the range is empty.
    int Range(int min, int max_exclusive);
    // Uniform in [0, 1).
    double NextDouble();
    float NextFloat();
    // Uniform float in [min, max).
    float Range(float min, float max);

    // Fisher-Yates, drawing from this generator.
    template <class It>
    void Shuffle(It first, It last) {
        const auto count = last - first;
        for (auto i = count - 1; i > 0; --i) {
            const auto j = static_cast<decltype(i)>(Below(static_cast<std::uint64_t>(i) + 1));
            using std::swap;
            swap(first[i], first[j]);
        }
    }

    // Uniform in [0, bound); 0 for bound 0. Unbiased (rejection sampling).
    std::uint64_t Below(std::uint64_t bound);

private:
    std::array<std::uint64_t, 4> state_{};
};

// Fills the bytes from the cryptographic generator. Should that ever fail
// (it does not on a working system), the failure is logged and the bytes
// come from std::random_device instead, so callers always get unpredictable data.
void SecureRandomBytes(std::span<std::uint8_t> bytes);

}  // namespace engine

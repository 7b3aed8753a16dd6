#pragma once
// How long an Ogg Vorbis clip can decode to, read from its pages alone.
//
// The mixer decodes a whole clip into memory, and nothing in an Ogg file
// that a decoder trusts bounds its length: the granule positions only trim
// the end. What does bound it is the packets: each audio packet yields at
// most half the stream's long block of samples. So the walk below counts
// every packet end on every page it can find (resyncing on the capture
// pattern as a decoder does), takes the widest channel count and long block
// and the lowest rate of any identification header, and gives an upper
// bound in seconds that no crafted file can exceed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

struct OggClipBound {
    std::uint64_t packets = 0;     // packet ends counted, headers included
    std::uint32_t channels = 0;    // the most of any stream
    std::uint32_t rate = 0;        // the lowest of any stream
    std::uint32_t long_block = 0;  // the largest long block of any stream
    // An upper bound of the playing time.
    double MaxSeconds() const {
        return rate == 0
                   ? 0.0
                   : static_cast<double>(packets) * (long_block / 2) / static_cast<double>(rate);
    }
};

// The bound, or why the bytes are not a playable Ogg Vorbis clip.
std::optional<OggClipBound> ReadOggClipBound(std::span<const std::uint8_t> bytes,
                                             std::string* error);

}  // namespace engine

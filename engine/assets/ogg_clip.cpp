#include "engine/assets/ogg_clip.h"

#include <algorithm>
#include <string_view>

namespace engine {
namespace {

constexpr std::string_view kCapture = "OggS";
constexpr std::size_t kPageHeader = 27;  // up to the segment table

std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::size_t FindCapture(std::span<const std::uint8_t> bytes, std::size_t from) {
    const auto found = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                   kCapture.begin(), kCapture.end());
    return static_cast<std::size_t>(found - bytes.begin());
}

// A Vorbis identification packet: 0x01 "vorbis", version 0, channels, rate,
// three bit rates, the two block sizes as powers of two, the framing bit.
bool ReadIdentification(std::span<const std::uint8_t> packet, OggClipBound& bound) {
    constexpr std::string_view kMagic = "\x01vorbis";
    if (packet.size() < 30 || !std::equal(kMagic.begin(), kMagic.end(), packet.begin())) {
        return false;
    }
    const std::uint32_t version = Little32(packet, 7);
    const std::uint32_t channels = packet[11];
    const std::uint32_t rate = Little32(packet, 12);
    const std::uint32_t short_exponent = packet[28] & 0x0F;
    const std::uint32_t long_exponent = packet[28] >> 4;
    if (version != 0 || channels == 0 || rate == 0 || short_exponent < 6 || long_exponent > 13 ||
        short_exponent > long_exponent || (packet[29] & 1) == 0) {
        return false;
    }
    bound.channels = std::max(bound.channels, channels);
    bound.rate = bound.rate == 0 ? rate : std::min(bound.rate, rate);
    bound.long_block = std::max(bound.long_block, 1u << long_exponent);
    return true;
}

}  // namespace

std::optional<OggClipBound> ReadOggClipBound(std::span<const std::uint8_t> bytes,
                                             std::string* error) {
    OggClipBound bound;
    bool identified = false;
    // Every capture pattern is taken as a page that may be there: a decoder
    // that finds a page damaged resyncs one byte on, so a crafted file can
    // hide pages inside others. Counting each candidate on its own never
    // misses a page the decoder could take; an honest file has a stray
    // pattern inside its audio data only by rare chance.
    for (std::size_t at = FindCapture(bytes, 0); at < bytes.size();
         at = FindCapture(bytes, at + 1)) {
        if (bytes.size() - at < kPageHeader) break;
        const std::size_t segments = bytes[at + 26];
        const std::size_t table = at + kPageHeader;
        if (bytes.size() - table < segments) continue;
        std::size_t body = 0;
        std::uint64_t ends = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            body += bytes[table + i];
            if (bytes[table + i] < 255) ++ends;
        }
        const std::size_t body_at = table + segments;
        if (bytes.size() - body_at < body) continue;
        const bool first_page_of_stream = (bytes[at + 5] & 0x02) != 0;
        if (first_page_of_stream && ReadIdentification(bytes.subspan(body_at, body), bound)) {
            identified = true;
        }
        bound.packets += ends;
    }
    if (!identified) {
        *error = "an Ogg file without a Vorbis stream";
        return std::nullopt;
    }
    if (bound.channels > 8) {
        *error = "an Ogg clip with an unplayable format";
        return std::nullopt;
    }
    return bound;
}

}  // namespace engine

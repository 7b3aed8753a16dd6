#include "engine/crypto/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>

namespace engine {
namespace {

// Sextet of each byte, or -1 outside the alphabet. A table, not a chain of
// range tests: level files decode millions of characters at start-up and
// the branches on random text mispredict constantly.
constexpr std::array<std::int8_t, 256> kSextets = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}();

int SextetOf(char c) {
    return kSextets[static_cast<unsigned char>(c)];
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // EVP_EncodeBlock takes an int length; encode in chunks of 3 * 2^20 bytes.
    constexpr std::size_t kChunk = 3u << 20;
    out.reserve((bytes.size() + 2) / 3 * 4 + 1);
    for (std::size_t offset = 0; offset < bytes.size(); offset += kChunk) {
        const std::size_t length = std::min(kChunk, bytes.size() - offset);
        const std::size_t start = out.size();
        out.resize(start + (length + 2) / 3 * 4 + 1);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + start),
                                            bytes.data() + offset, static_cast<int>(length));
        out.resize(start + static_cast<std::size_t>(written));
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    return Base64Encode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    // OpenSSL's decoder skips whitespace and ignores the bits under the
    // padding, so validation and decoding are one strict pass of our own.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    std::size_t written = 0;
    const std::size_t full_groups = text.size() / 4 - (padding ? 1 : 0);
    int bad = 0;
    for (std::size_t group = 0; group < full_groups; ++group) {
        const char* in = text.data() + group * 4;
        const int a = SextetOf(in[0]), b = SextetOf(in[1]), c = SextetOf(in[2]),
                  d = SextetOf(in[3]);
        bad |= a | b | c | d;  // any -1 sets the sign bit
        const auto bits = (static_cast<std::uint32_t>(a) << 18) |
                          (static_cast<std::uint32_t>(b) << 12) |
                          (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d);
        out[written++] = static_cast<std::uint8_t>(bits >> 16);
        out[written++] = static_cast<std::uint8_t>(bits >> 8);
        out[written++] = static_cast<std::uint8_t>(bits);
    }
    if (bad < 0) return std::nullopt;
    if (padding) {
        const char* in = text.data() + full_groups * 4;
        const int a = SextetOf(in[0]), b = SextetOf(in[1]);
        if (a < 0 || b < 0) return std::nullopt;
        if (padding == 2) {
            if ((b & 0x0f) != 0) return std::nullopt;  // canonical: no bits under the padding
            out[written++] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
        } else {
            const int c = SextetOf(in[2]);
            if (c < 0 || (c & 0x03) != 0) return std::nullopt;
            out[written++] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
            out[written++] = static_cast<std::uint8_t>(((b & 0x0f) << 4) | (c >> 2));
        }
    }
    out.resize(written);
    return out;
}

std::optional<std::string> Base64DecodeToString(std::string_view text) {
    auto bytes = Base64Decode(text);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace engine

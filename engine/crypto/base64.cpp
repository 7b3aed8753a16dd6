#include "engine/crypto/base64.h"

#include <openssl/evp.h>

#include <climits>

namespace engine {
namespace {

// 0..63 for alphabet characters, -1 otherwise.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Checks the whole text; returns the number of padding characters, or -1.
int ValidatePadding(std::string_view text) {
    if (text.size() % 4 != 0) return -1;
    int padding = 0;
    if (!text.empty() && text.back() == '=') padding = 1;
    if (text.size() >= 2 && text[text.size() - 2] == '=') {
        if (padding == 0) return -1;  // "=x" at the end
        padding = 2;
    }
    const std::size_t data_chars = text.size() - static_cast<std::size_t>(padding);
    for (std::size_t i = 0; i < data_chars; ++i) {
        if (SextetOf(text[i]) < 0) return -1;
    }
    // Canonical form: bits that fall into the padding are zero.
    if (padding == 1 && (SextetOf(text[data_chars - 1]) & 0x03) != 0) return -1;
    if (padding == 2 && (SextetOf(text[data_chars - 1]) & 0x0f) != 0) return -1;
    return padding;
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
    const int padding = ValidatePadding(text);
    if (padding < 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    constexpr std::size_t kChunk = 4u << 20;  // a multiple of 4 that fits an int
    for (std::size_t offset = 0; offset < text.size(); offset += kChunk) {
        const std::size_t length = std::min(kChunk, text.size() - offset);
        const std::size_t start = out.size();
        out.resize(start + length / 4 * 3);
        const int written = EVP_DecodeBlock(
            out.data() + start, reinterpret_cast<const unsigned char*>(text.data() + offset),
            static_cast<int>(length));
        if (written < 0) return std::nullopt;
    }
    // EVP_DecodeBlock writes zero bytes for the padding; drop them.
    out.resize(out.size() - static_cast<std::size_t>(padding));
    return out;
}

std::optional<std::string> Base64DecodeToString(std::string_view text) {
    auto bytes = Base64Decode(text);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace engine

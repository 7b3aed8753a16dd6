/*
 * Turns a deal into a line of comma-separated numbers and, when there is a key, encrypts that line
 * with AES-CBC. The three-argument overload does the work for an IV the caller picks; the
 * two-argument one draws a random IV and hands over to it.
 */
#include "level_cipher.h"

#include <stdexcept>

#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/random.h"

namespace levelgen {

std::string DealLineText(const std::array<int, cardtable::rules::kDeckSize>& deck) {
    std::string line;
    for (std::size_t i = 0; i < deck.size(); ++i) {
        if (i > 0) line += ',';
        line += std::to_string(deck[i]);
    }
    return line;
}

std::string EncipherLine(std::span<const std::uint8_t> key, std::string_view plaintext,
                         std::span<const std::uint8_t, 16> iv) {
    if (key.empty()) return std::string(plaintext);
    const auto bytes = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size());
    const auto ciphertext = engine::AesCbcEncrypt(key, iv, bytes);
    if (!ciphertext) throw std::runtime_error("AES encryption refused the key");
    // The IV goes in front because decryption needs it. Base64 has no colon, so the first one
    // marks the split.
    return engine::Base64Encode(iv) + ":" + engine::Base64Encode(*ciphertext);
}

std::string EncipherLine(std::span<const std::uint8_t> key, std::string_view plaintext) {
    std::array<std::uint8_t, 16> iv{};
    engine::SecureRandomBytes(iv);
    return EncipherLine(key, plaintext, iv);
}

}  // namespace levelgen

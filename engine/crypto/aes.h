#pragma once
// AES in CBC mode with PKCS#7 padding (OpenSSL EVP).
//
// The key length picks the variant: 16, 24 or 32 bytes for AES-128, -192 or
// -256; the IV is always 16 bytes. Level files carry thousands of lines, each
// enciphered on its own with its own IV, so AesCbcDecryptor keeps one cipher
// context for a key and reuses it line after line.
//
// Failure convention: nothing is returned for a wrong key or IV length, a
// ciphertext that is empty or not a whole number of blocks, or bad padding
// (the usual sign of a wrong key). Nothing is logged here: callers know
// which line failed and log that.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {

std::optional<std::vector<std::uint8_t>> AesCbcDecrypt(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t> iv,
                                                       std::span<const std::uint8_t> ciphertext);

// For tools and tests that produce enciphered content.
std::optional<std::vector<std::uint8_t>> AesCbcEncrypt(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t> iv,
                                                       std::span<const std::uint8_t> plaintext);

class AesCbcDecryptor {
public:
    // An unusable key (wrong length) gives a decryptor whose every call fails.
    explicit AesCbcDecryptor(std::span<const std::uint8_t> key);
    ~AesCbcDecryptor();
    AesCbcDecryptor(const AesCbcDecryptor&) = delete;
    AesCbcDecryptor& operator=(const AesCbcDecryptor&) = delete;

    bool IsUsable() const { return usable_; }
    std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> iv,
                                                     std::span<const std::uint8_t> ciphertext);

private:
    struct Context;
    std::unique_ptr<Context> context_;
    bool usable_ = false;
};

}  // namespace engine

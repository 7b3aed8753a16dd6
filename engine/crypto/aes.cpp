/*
 * Runs AES-CBC through OpenSSL's EVP calls, either as one-off calls or through a decryptor that
 * holds its context between messages. The one-off functions meet in OneShot, which checks sizes,
 * owns a context for one message and frees it; the decryptor sets its key up in the constructor
 * and takes a new IV per call. Both paths end in Run, which expects a fully initialised context
 * and gives output bytes or nothing.
 */
#include "engine/crypto/aes.h"

#include <openssl/evp.h>

#include <climits>

namespace engine {
namespace {

constexpr std::size_t kBlock = 16;

// Null marks an unsupported key length, which callers must test before initialising. The returned
// descriptors belong to OpenSSL and are not freed here.
const EVP_CIPHER* CipherFor(std::size_t key_size) {
    switch (key_size) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

std::optional<std::vector<std::uint8_t>> Run(EVP_CIPHER_CTX* context, bool encrypt,
                                             std::span<const std::uint8_t> input) {
    // EVP takes and reports lengths as int, so leaving room for one extra block keeps both the
    // cast below and the output total within range.
    if (input.size() > static_cast<std::size_t>(INT_MAX) - kBlock) return std::nullopt;
    // Padding can add up to a full block: 20 bytes of plaintext encrypt to 16 from Update plus 16
    // from Final, 32 in all, inside a 36-byte buffer.
    std::vector<std::uint8_t> out(input.size() + kBlock);
    int written = 0;
    int final_written = 0;
    const int length = static_cast<int>(input.size());
    const bool ok =
        encrypt ? EVP_EncryptUpdate(context, out.data(), &written, input.data(), length) == 1 &&
                      EVP_EncryptFinal_ex(context, out.data() + written, &final_written) == 1
                : EVP_DecryptUpdate(context, out.data(), &written, input.data(), length) == 1 &&
                      EVP_DecryptFinal_ex(context, out.data() + written, &final_written) == 1;
    if (!ok) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + final_written));
    return out;
}

std::optional<std::vector<std::uint8_t>> OneShot(bool encrypt, std::span<const std::uint8_t> key,
                                                 std::span<const std::uint8_t> iv,
                                                 std::span<const std::uint8_t> input) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    if (cipher == nullptr || iv.size() != kBlock) return std::nullopt;
    if (!encrypt && (input.empty() || input.size() % kBlock != 0)) return std::nullopt;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    if (EVP_CipherInit_ex(context, cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1) {
        out = Run(context, encrypt, input);
    }
    EVP_CIPHER_CTX_free(context);
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AesCbcDecrypt(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t> iv,
                                                       std::span<const std::uint8_t> ciphertext) {
    return OneShot(false, key, iv, ciphertext);
}

std::optional<std::vector<std::uint8_t>> AesCbcEncrypt(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t> iv,
                                                       std::span<const std::uint8_t> plaintext) {
    return OneShot(true, key, iv, plaintext);
}

struct AesCbcDecryptor::Context {
    EVP_CIPHER_CTX* context = nullptr;
    ~Context() { EVP_CIPHER_CTX_free(context); }
};

AesCbcDecryptor::AesCbcDecryptor(std::span<const std::uint8_t> key)
    : context_(std::make_unique<Context>()) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    // Returning early leaves usable_ false, and Decrypt tests that before it touches the context,
    // which may still be null.
    if (cipher == nullptr) return;
    context_->context = EVP_CIPHER_CTX_new();
    if (context_->context == nullptr) return;
    // The key schedule is set up once; each line only supplies its IV.
    usable_ = EVP_DecryptInit_ex(context_->context, cipher, nullptr, key.data(), nullptr) == 1;
}

// Defaulted here because unique_ptr needs the full Context type to delete it.
AesCbcDecryptor::~AesCbcDecryptor() = default;

std::optional<std::vector<std::uint8_t>> AesCbcDecryptor::Decrypt(
    std::span<const std::uint8_t> iv, std::span<const std::uint8_t> ciphertext) {
    if (!usable_ || iv.size() != kBlock) return std::nullopt;
    if (ciphertext.empty() || ciphertext.size() % kBlock != 0) return std::nullopt;
    // Null cipher and key keep those already set; the new IV restarts the chain and drops whatever
    // a previous, possibly failed, message left behind.
    if (EVP_DecryptInit_ex(context_->context, nullptr, nullptr, nullptr, iv.data()) != 1) {
        return std::nullopt;
    }
    return Run(context_->context, false, ciphertext);
}

}  // namespace engine

/*
 * Keeps one level key for the whole process and uses it to turn encrypted level lines into text.
 * StartInitialized finds the key text, KeyFromResourceText decodes and checks it, and SetKey
 * stores it together with a ready cipher context. Lines then go through TryDecryptLine to
 * Decipher, which expects a Base64 vector, a colon and a Base64 ciphertext. The key has to be set
 * before lines are read, because without one TryDecryptLine hands each line back unchanged.
 */
#include "cardtable/levels/decrypt_helper.h"

#include <cstdlib>
#include <memory>

#include "engine/base/log.h"
#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"

namespace {

// Both members are set and cleared together; HasKey and TryDecryptLine look only at the decryptor
// to decide whether there is a key.
struct KeyState {
    std::vector<std::uint8_t> key;
    // One cipher context for the whole start-up load: thousands of lines
    // share the key, and setting up a context per line would dominate.
    std::unique_ptr<engine::AesCbcDecryptor> decryptor;
};

KeyState& State() {
    static KeyState state;
    return state;
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        int extra = 0;
        std::uint32_t code = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            code = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            code = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            code = b & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence sits at i + extra and must exist. With 3 bytes in all, a
        // two-byte lead at index 2 would need index 3 and is refused.
        if (i + static_cast<std::size_t>(extra) >= bytes.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Smallest code point allowed for each number of extra bytes, which rules out overlong
        // forms: C0 AF decodes to 0x2F, below the 0x80 required for one extra byte. Surrogates and
        // values above 0x10FFFF are refused too.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// With a shared context the key argument is not used; without one, the line is decrypted directly
// with that key. The error pointer may be null, and it is written only on failure.
std::optional<std::string> Decipher(std::string_view line, engine::AesCbcDecryptor* shared,
                                    std::span<const std::uint8_t> key, std::string* error) {
    const auto colon = line.find(':');
    // Exactly one colon is accepted. Base64 has no colon in its alphabet, so a second one can't
    // belong to either part.
    if (colon == std::string_view::npos || line.find(':', colon + 1) != std::string_view::npos) {
        if (error) *error = "无效的加密格式：" + std::string(line);
        return std::nullopt;
    }
    const auto iv = engine::Base64Decode(line.substr(0, colon));
    const auto ciphertext = engine::Base64Decode(line.substr(colon + 1));
    if (!iv || !ciphertext) {
        if (error) *error = "解密错误：the vector or the ciphertext is not Base64";
        return std::nullopt;
    }
    // CBC needs a vector of one AES block, which is 16 bytes whatever the key length.
    if (iv->size() != 16) {
        if (error) *error = "解密错误：the initialisation vector is not 16 bytes";
        return std::nullopt;
    }
    const auto plain =
        shared ? shared->Decrypt(*iv, *ciphertext) : engine::AesCbcDecrypt(key, *iv, *ciphertext);
    if (!plain) {
        if (error) *error = "解密错误：bad padding or a wrong key";
        return std::nullopt;
    }
    std::string text(plain->begin(), plain->end());
    // A leading byte-order mark is not part of the line.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

}  // namespace

void DecryptHelper::StartInitialized() {
    // Dropping the old key first means that a missing or unusable key text leaves no key at all,
    // not the one from an earlier call.
    ClearKey();
    std::optional<std::string> text;
    std::string origin;
    // An empty variable counts as unset. A variable that is set replaces the file entirely: if its
    // text is unusable, the file is not tried.
    if (const char* value = std::getenv(kKeyOverrideVariable); value != nullptr && *value != '\0') {
        text = std::string(value);
        origin = std::string("the variable ") + kKeyOverrideVariable;
    } else {
        const auto path = engine::Paths::ResourcesFolder() / (std::string(kKeyResource) + ".txt");
        text = engine::Files::ReadText(path);
        origin = path.string();
    }
    if (!text) {
        engine::Log::Info(
            "Level key resource \"tarsk_cfg\" not found; level lines are read as plain deals");
        return;
    }
    if (auto key = KeyFromResourceText(*text)) {
        SetKey(*key);
    } else {
        // KeyFromResourceText has already logged the reason; this entry adds where the text came
        // from.
        engine::Log::Error("Level key from " + origin +
                           " is unusable; level lines will be read as plain deals");
    }
}

std::optional<std::vector<std::uint8_t>> DecryptHelper::KeyFromResourceText(std::string_view text) {
    // Trimmed first so that a line break at the end of a text file does not reach the Base64
    // decoder.
    const auto decoded = engine::Base64Decode(Trim(text));
    if (!decoded) {
        engine::Log::Error("Level key text is not Base64");
        return std::nullopt;
    }
    if (!IsValidUtf8(*decoded)) {
        engine::Log::Error("Level key text is not UTF-8");
        return std::nullopt;
    }
    // The three AES key sizes. The length is that of the decoded bytes, not of the text: a 16-byte
    // key is 24 Base64 characters with padding.
    if (decoded->size() != 16 && decoded->size() != 24 && decoded->size() != 32) {
        engine::Log::Error("Level key must be 16, 24 or 32 bytes, got " +
                           std::to_string(decoded->size()));
        return std::nullopt;
    }
    return decoded;
}

void DecryptHelper::SetKey(std::span<const std::uint8_t> key) {
    KeyState& state = State();
    state.key.assign(key.begin(), key.end());
    // Built from the stored copy, so the key must be assigned before this line. A new context
    // replaces the previous one, and later lines use the new key.
    state.decryptor = std::make_unique<engine::AesCbcDecryptor>(state.key);
}

void DecryptHelper::ClearKey() {
    State().key.clear();
    State().decryptor.reset();
}

bool DecryptHelper::HasKey() {
    return State().decryptor != nullptr;
}

std::optional<std::string> DecryptHelper::DecryptLine(std::string_view encrypted_line) {
    std::string error;
    auto text = TryDecryptLine(encrypted_line, &error);
    if (!text) engine::Log::Error(error);
    return text;
}

// Works from the given key alone and leaves the stored one untouched. Unlike the overload above,
// it never passes a line through as plain text.
std::optional<std::string> DecryptHelper::DecryptLine(std::string_view encrypted_line,
                                                      std::span<const std::uint8_t> key) {
    std::string error;
    auto text = Decipher(encrypted_line, nullptr, key, &error);
    if (!text) engine::Log::Error(error);
    return text;
}

std::optional<std::string> DecryptHelper::TryDecryptLine(std::string_view encrypted_line,
                                                         std::string* error) {
    KeyState& state = State();
    // Plain deals take this path: the line comes back as it is, even if it has no colon, and the
    // error stays unwritten.
    if (!state.decryptor) return std::string(encrypted_line);
    return Decipher(encrypted_line, state.decryptor.get(), state.key, error);
}

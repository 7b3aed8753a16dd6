#pragma once
// The level-line decipher.
//
// Every line of a level file is Base64(IV) ":" Base64(ciphertext), AES-CBC with
// PKCS#7 padding. The key is not in the code: it is the built-in text
// resource "tarsk_cfg" (Base64 of the key text; the key is that text's UTF-8
// bytes, 16, 24 or 32 of them). The environment variable VELMORA_LEVEL_KEY,
// when set and not empty, replaces the resource's text (same format), so a
// build with other level files can be pointed at their key without touching
// the shipped resource. Without any key, lines are used as they stand.
//
// Failure convention: DecryptLine gives nothing for a line that does not
// decipher and logs why; TryDecryptLine is the quiet form for callers that
// summarise failures per file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DecryptHelper {
public:
    // Name of the built-in resource and of the override variable.
    static constexpr std::string_view kKeyResource = "tarsk_cfg";
    static constexpr const char* kKeyOverrideVariable = "VELMORA_LEVEL_KEY";

    // The start-up step (the caller's routine waits one frame before it):
    // reads the override or ShippedFolder()/resources/tarsk_cfg.txt and sets
    // the key. Without either the key stays unset.
    static void StartInitialized();

    // The key that a resource text names: trimmed, Base64-decoded, checked as
    // UTF-8 and as an AES key length. Nothing (and a logged error) otherwise.
    static std::optional<std::vector<std::uint8_t>> KeyFromResourceText(std::string_view text);

    static void SetKey(std::span<const std::uint8_t> key);
    static void ClearKey();
    static bool HasKey();

    // With a key: the deciphered line, or nothing on failure (logged).
    // Without a key: the line unchanged.
    static std::optional<std::string> DecryptLine(std::string_view encrypted_line);
    static std::optional<std::string> DecryptLine(std::string_view encrypted_line,
                                                  std::span<const std::uint8_t> key);

    // As DecryptLine with the loaded key, without logging; `error` gets the reason.
    static std::optional<std::string> TryDecryptLine(std::string_view encrypted_line,
                                                     std::string* error);
};

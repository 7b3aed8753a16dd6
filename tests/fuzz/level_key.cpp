// The level key's resource text: a key it yields must be an AES key that
// deciphers (or refuses) a line without crashing.
#include <cstddef>
#include <cstdint>

#include "cardtable/levels/decrypt_helper.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const auto key = DecryptHelper::KeyFromResourceText(fuzz::Text(data, size));
    if (!key) return 0;
    if (key->size() != 16 && key->size() != 24 && key->size() != 32) __builtin_trap();
    (void)DecryptHelper::DecryptLine("AAAAAAAAAAAAAAAAAAAAAA==:AAAAAAAAAAAAAAAAAAAAAA==", *key);
    return 0;
}

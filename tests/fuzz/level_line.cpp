// Level lines from the shipped level files: the decipher with the shipped
// key, the deal reader and the solution splitter must never crash, and the
// deal a line gives (its own or a shuffled one) must be one the game can deal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cardtable/levels/decrypt_helper.h"
#include "cardtable/levels/solution_helper.h"
#include "engine/files/files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    static const bool keyed = [] {
        const auto text = engine::Files::ReadText(std::string(VELMORA_SOURCE_DIR) +
                                                  "/content/resources/tarsk_cfg.txt");
        if (!text) return false;
        const auto key = DecryptHelper::KeyFromResourceText(*text);
        if (!key) return false;
        DecryptHelper::SetKey(*key);
        return true;
    }();
    if (!keyed) __builtin_trap();  // the shipped key must read
    const auto line = fuzz::Text(data, size);
    std::string error;
    const std::string plain = DecryptHelper::TryDecryptLine(line, &error).value_or("");
    for (const std::string_view candidate : {line, std::string_view(plain)}) {
        if (const auto deal = SolutionHelper::ParseDealLine(candidate)) {
            (void)SolutionHelper::IsUsableDeal(*deal);
        }
        // Whatever the line, the game deals something it can play.
        if (!SolutionHelper::IsUsableDeal(SolutionHelper::SplitLevelSolution(candidate))) {
            __builtin_trap();
        }
    }
    return 0;
}

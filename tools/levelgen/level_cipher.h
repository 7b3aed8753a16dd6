#pragma once
// Writing level lines: the deal as text and its enciphered form
// Base64(IV) ":" Base64(AES-CBC/PKCS#7 ciphertext), a fresh random IV per line.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cardtable/rules/card.h"

namespace levelgen {

std::string DealLineText(const std::array<int, cardtable::rules::kDeckSize>& deck);

// With an empty key the line is written as it stands (a build without a key).
std::string EncipherLine(std::span<const std::uint8_t> key, std::string_view plaintext,
                         std::span<const std::uint8_t, 16> iv);
std::string EncipherLine(std::span<const std::uint8_t> key, std::string_view plaintext);

}  // namespace levelgen

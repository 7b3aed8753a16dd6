#pragma once
// Random (version 4) GUIDs in lower case, 8-4-4-4-12 hexadecimal digits with
// hyphens: "0f8fad5b-d9cb-469f-a165-70867728950e". The bits come from the
// operating system's cryptographic generator, so identifiers made on two
// devices do not collide and cannot be predicted from one another.

#include <string>
#include <string_view>

namespace engine {

std::string NewGuid();

// True for the form NewGuid produces (any version, lower or upper case).
bool IsGuid(std::string_view text);

}  // namespace engine

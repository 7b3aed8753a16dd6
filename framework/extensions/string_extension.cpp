/*
 * Prepares text for display and transport: shortening, Base64 in both directions and digit
 * grouping. Shortening measures in characters, through CharacterStarts, while Base64 works on the
 * raw bytes.
 */
#include "framework/extensions/string_extension.h"

#include <vector>

#include "engine/base/format.h"
#include "engine/crypto/base64.h"

namespace Halcyra::Extensions::StringExtension {

namespace {

// Byte offsets where each UTF-8 character starts, so a cut never splits one.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others count: a two-byte
        // letter followed by "!" gives the starts 0 and 2.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

}  // namespace

std::string ToShortString(std::string_view content, int length) {
    if (length < 8) length = 7;
    const std::vector<std::size_t> starts = CharacterStarts(content);
    if (static_cast<int>(starts.size()) <= length) return std::string(content);
    // For length 10 this is the offset of the eighth character, so seven are kept and the dots
    // bring the total to ten.
    const std::size_t keep = starts[static_cast<std::size_t>(length - 3)];
    return std::string(content.substr(0, keep)) + "...";
}

std::string TOBase64(std::string_view content) {
    if (content.empty()) return "";
    return engine::Base64Encode(content);
}

std::optional<std::string> FromBase64(std::string_view content) {
    if (content.empty()) return std::string();
    return engine::Base64DecodeToString(content);
}

std::string ToLongString(int number) {
    return engine::Format("{0:N0}", number);
}

}  // namespace Halcyra::Extensions::StringExtension

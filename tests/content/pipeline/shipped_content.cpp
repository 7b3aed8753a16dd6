/*
 * Reads asset bundles, which are zip archives, fully into memory and finds assets in them by loose
 * name, with the small text, hash and file helpers that the checks share. ReadShippedBundles lists
 * the shipped folder in sorted order and passes each archive to ReadBundle; FindAsset then
 * searches the result in that same order, so the first match wins. Expected failures come back as
 * an empty optional, with a message where the function takes an error argument. Nothing here keeps
 * state between calls or writes to the folder.
 */
#include "shipped_content.h"

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace velmora::content_test {

std::filesystem::path ShippedDir() {
    return std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";
}

// Changes only A to Z and does not depend on the locale, so the bytes of UTF-8 text outside ASCII
// stay as they are.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// Keeps empty pieces and returns at least one: "a,b," gives "a", "b" and "", and empty text gives
// one empty piece. Callers that split into lines have to skip the blank ones.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        // When no separator is left, end is npos and the length is far too large; substr cuts it
        // to what remains.
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string Md5Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte goes first, so 0x0f becomes "0f" and the leading zero is kept.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// An empty optional means the file could not be opened. A file of zero bytes gives an empty
// string, so callers can tell the two apart.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return std::move(buffer).str();
}

std::optional<Bundle> ReadBundle(const std::filesystem::path& file, std::string& error) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks on the archive, and a failure there
    // is reported like any other open error.
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        error = file.filename().string() + ": not a readable zip (libzip error " +
                std::to_string(code) + ")";
        return std::nullopt;
    }
    Bundle bundle;
    bundle.name = file.filename().string();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(archive, index, 0, &st) != 0) continue;
        zip_file_t* entry = zip_fopen_index(archive, index, 0);
        if (entry == nullptr) {
            // st.name points into memory owned by the archive, so the message has to be built
            // before zip_close. The same holds for the short read below.
            error = bundle.name + ": cannot open entry " + st.name;
            zip_close(archive);
            return std::nullopt;
        }
        std::string bytes(st.size, '\0');
        const zip_int64_t got = zip_fread(entry, bytes.data(), st.size);
        zip_fclose(entry);
        // The sign is tested first, because a negative result cast to unsigned would turn into a
        // huge count.
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            error = bundle.name + ": short read of " + st.name;
            zip_close(archive);
            return std::nullopt;
        }
        bundle.order.emplace_back(st.name);
        // emplace keeps the first bytes stored under a name, while order records a repeated name
        // again.
        bundle.entries.emplace(st.name, std::move(bytes));
    }
    zip_close(archive);
    return bundle;
}

std::vector<Bundle> ReadShippedBundles(std::vector<std::string>& errors) {
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(ShippedDir())) {
        if (item.path().extension() == ".assetbundle") files.push_back(item.path());
    }
    // Directory iteration has no fixed order. Sorting makes the list, and so the bundle FindAsset
    // meets first, the same on each run.
    std::sort(files.begin(), files.end());
    std::vector<Bundle> bundles;
    for (const auto& file : files) {
        std::string error;
        if (auto bundle = ReadBundle(file, error)) {
            bundles.push_back(std::move(*bundle));
        } else {
            errors.push_back(error);
        }
    }
    return bundles;
}

// The name may be a full path, a file name or a stem: "sounds.csv" and "sounds" both match
// "assets/x/sounds.csv". Extensions need the dot and lower case, because they are compared with a
// lower-cased ".csv"; an empty list allows all kinds. The first match wins, even if a later entry
// would match by full path.
std::optional<std::string> FindAsset(const std::vector<Bundle>& bundles, std::string_view name,
                                     const std::vector<std::string>& extensions) {
    const std::string wanted = Lower(name);
    for (const Bundle& bundle : bundles) {
        for (const std::string& path : bundle.order) {
            const std::string lower = Lower(path);
            const std::filesystem::path p(lower);
            const std::string ext = p.extension().string();
            if (!extensions.empty() &&
                std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) {
                continue;
            }
            if (lower == wanted || p.filename().string() == wanted || p.stem().string() == wanted) {
                // The map is keyed by the name as stored, so the lookup uses path and not its
                // lower-cased copy.
                return bundle.entries.at(path);
            }
        }
    }
    return std::nullopt;
}

}  // namespace velmora::content_test

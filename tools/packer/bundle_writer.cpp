/*
 * Builds zip bundles whose entry order and timestamps do not depend on the input order or the
 * clock, and lists finished bundles with their MD5 sums. Both WriteBundle overloads check and
 * lower-case the internal paths, then hand the bytes to WriteSorted, which fills a ".part" file
 * that Commit renames into place. ReadPackList supplies entries for the file-based overload, and
 * BuildManifestTable runs on bundles already written. Functions that return an error text use an
 * empty string for success; Md5HexOfFile is the reverse, with empty meaning failure.
 */
#include "bundle_writer.h"

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

namespace velmora::packer {
namespace {

// 1980-01-01 00:00:00, the earliest time a zip entry can carry: a constant,
// so that a rebuild on another day gives the same archive.
constexpr zip_uint16_t kDosTime = 0;
// Packed as years since 1980 from bit 9, month from bit 5 and day in the low bits. Month and day
// count from 1, so an all-zero value would not be a valid date.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// Octal mode of a regular file with rw-r--r--; WriteSorted shifts it into the upper 16 bits of the
// external attributes, where Unix unzip tools look for it.
constexpr zip_uint32_t kUnixFileMode = 0100644;

bool ReadWholeFile(const std::filesystem::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // An empty file inserts no characters, which sets failbit on buffer but not on in, so it still
    // loads as empty bytes.
    buffer << in.rdbuf();
    if (in.bad()) return false;
    bytes = std::move(buffer).str();
    return true;
}

// Already-compressed formats gain nothing from deflate.
bool IsStoredFormat(std::string_view path) {
    // The match is case-sensitive; it relies on the paths having been lower-cased by WriteBundle.
    for (std::string_view ext : {".png", ".jpg", ".jpeg", ".ogg", ".mp3"}) {
        if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) {
            return true;
        }
    }
    return false;
}

// libzip removes an archive that ends up with no entries, but the game still
// expects an (empty) bundle file to exist: write the bare end-of-central-
// directory record, which every zip reader opens as an empty archive.
bool WriteEmptyZip(const std::filesystem::path& out) {
    // Apart from the signature the record stays zero: no entries, no directory size and no
    // comment.
    std::array<unsigned char, 22> record{};
    record[0] = 0x50;
    record[1] = 0x4b;
    record[2] = 0x05;
    record[3] = 0x06;
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(record.data()), record.size());
    return static_cast<bool>(file);
}

// Copies the text, since the archive owns it; call this before zip_discard.
std::string ZipError(zip_t* archive) {
    const char* text = zip_strerror(archive);
    return text != nullptr ? text : "unknown zip error";
}

// The rename replaces an existing bundle in one step, so a failure earlier on leaves the previous
// bundle in place. If the rename fails, the part file is removed.
std::string Commit(const std::filesystem::path& part, const std::filesystem::path& out) {
    std::error_code ec;
    std::filesystem::rename(part, out, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return "cannot move the finished bundle to " + out.string();
    }
    return {};
}

// Expects checked and normalised paths. Sorting fixes the entry order and also brings equal paths
// together, so comparing neighbours finds every duplicate, such as "UI/a.png" and "ui/a.png" after
// lower-casing.
std::string WriteSorted(const std::filesystem::path& out, std::vector<MemoryEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const MemoryEntry& a, const MemoryEntry& b) { return a.path < b.path; });
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i].path == entries[i + 1].path) {
            return "two entries share the internal path " + entries[i].path;
        }
    }
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    std::filesystem::path part = out;
    // += appends to the file name itself, giving "x.zip.part" in the same folder, so the later
    // rename does not cross file systems.
    part += ".part";
    std::filesystem::remove(part, ec);

    if (entries.empty()) {
        if (!WriteEmptyZip(part)) return "cannot write " + part.string();
        return Commit(part, out);
    }

    int open_error = 0;
    zip_t* archive = zip_open(part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &open_error);
    // There is no archive to ask for the reason, so the bare code is turned into text through a
    // temporary zip_error_t.
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, open_error);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return "cannot create " + part.string() + ": " + why;
    }
    for (const MemoryEntry& entry : entries) {
        // The source refers to the bytes held in `entries` until zip_close.
        zip_source_t* source =
            zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (source == nullptr) {
            std::string why = ZipError(archive);
            zip_discard(archive);
            return why;
        }
        zip_int64_t index = zip_file_add(archive, entry.path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            std::string why = ZipError(archive);
            // The archive takes over the source only when the add succeeds; after a failure it
            // must be freed here. The later error paths need only zip_discard.
            zip_source_free(source);
            zip_discard(archive);
            return "cannot add " + entry.path + ": " + why;
        }
        auto idx = static_cast<zip_uint64_t>(index);
        const bool stored = IsStoredFormat(entry.path);
        if (zip_set_file_compression(archive, idx, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     stored ? 0 : 9) != 0 ||
            zip_file_set_dostime(archive, idx, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(archive, idx, 0, ZIP_OPSYS_UNIX,
                                             kUnixFileMode << 16) != 0) {
            std::string why = ZipError(archive);
            zip_discard(archive);
            return "cannot set the attributes of " + entry.path + ": " + why;
        }
    }
    // The compressing and writing happen here, so disk errors surface at this point. A failed
    // close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        std::string why = ZipError(archive);
        zip_discard(archive);
        std::filesystem::remove(part, ec);
        return "cannot write " + part.string() + ": " + why;
    }
    return Commit(part, out);
}

}  // namespace

// Returns the reason for a refusal, or an empty string when the path is acceptable. Letter case is
// not looked at, since NormalisePath runs afterwards.
std::string CheckInternalPath(std::string_view path) {
    if (path.empty()) return "empty internal path";
    if (path.front() == '/') return "internal path is absolute: " + std::string(path);
    if (path.back() == '/') return "internal path names a folder: " + std::string(path);
    if (path.find('\\') != std::string_view::npos) {
        return "internal path uses a backslash: " + std::string(path);
    }
    if (path.find(':') != std::string_view::npos) {
        return "internal path has a drive or scheme: " + std::string(path);
    }
    std::size_t start = 0;
    // For "ui/x.png" the segments are "ui" and "x.png", and start then becomes 9, past the size of
    // 8. In "a//b" the second segment is empty and is refused. Only whole segments are compared,
    // so "a..b" passes.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return "internal path has an empty, '.' or '..' segment: " + std::string(path);
        }
        start = end + 1;
    }
    // unsigned char keeps UTF-8 bytes from 0x80 up from turning negative and being taken for
    // control characters.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) return "internal path has a control character";
    }
    return {};
}

// Changes only ASCII A to Z, independent of the locale; the bytes of multi-byte UTF-8 characters
// stay as they are.
std::string NormalisePath(std::string_view path) {
    std::string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

// Returns nullopt with error set on failure, while an empty list gives an empty vector. The
// internal paths are not checked here; WriteBundle does that.
std::optional<std::vector<BundleEntry>> ReadPackList(const std::filesystem::path& list,
                                                     std::string& error) {
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        error = "cannot read the pack list " + list.string();
        return std::nullopt;
    }
    std::vector<BundleEntry> entries;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Binary mode keeps the carriage return of CRLF line ends, which would otherwise become
        // part of the file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped but already counted, so the number in an error matches the line
        // in the list.
        if (line.empty()) continue;
        std::size_t tab = line.find('\t');
        // Refuses a line with no tab, with nothing before the first tab or with nothing after it.
        // Further tabs belong to the file name.
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) {
            error = list.string() + ":" + std::to_string(number) +
                    ": expected '<internal path><TAB><file>'";
            return std::nullopt;
        }
        entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return entries;
}

// Loads every file before WriteSorted touches the disk, so a bad path or an unreadable file leaves
// the existing bundle alone. All contents are in memory at once.
std::string WriteBundle(const std::filesystem::path& out, std::vector<BundleEntry> entries) {
    std::vector<MemoryEntry> loaded;
    loaded.reserve(entries.size());
    for (const BundleEntry& entry : entries) {
        if (std::string why = CheckInternalPath(entry.path); !why.empty()) return why;
        MemoryEntry memory{NormalisePath(entry.path), {}};
        if (!ReadWholeFile(entry.file, memory.bytes)) {
            return "cannot read " + entry.file.string() + " (for " + entry.path + ")";
        }
        loaded.push_back(std::move(memory));
    }
    return WriteSorted(out, loaded);
}

std::string WriteBundle(const std::filesystem::path& out, std::vector<MemoryEntry> entries) {
    for (MemoryEntry& entry : entries) {
        if (std::string why = CheckInternalPath(entry.path); !why.empty()) return why;
        entry.path = NormalisePath(entry.path);
    }
    return WriteSorted(out, entries);
}

// An MD5 digest has 16 bytes, so success gives 32 lower-case digits, even for an empty file; an
// empty result therefore always means failure.
std::string Md5HexOfFile(const std::filesystem::path& file) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string BuildManifestTable(const std::vector<std::filesystem::path>& bundles,
                               std::string& table) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::set<std::string> seen;
    for (const auto& bundle : bundles) {
        std::string name = bundle.filename().string();
        // Rows are keyed by the file name without its folder, so "a/x.zip" and "b/x.zip" count as
        // the same bundle.
        if (!seen.insert(name).second) return "bundle listed twice: " + name;
        std::string md5 = Md5HexOfFile(bundle);
        if (md5.empty()) return "cannot read bundle " + bundle.string();
        rows.emplace_back(std::move(name), std::move(md5));
    }
    std::sort(rows.begin(), rows.end());
    // Cleared only after every bundle was read, so on an error the caller's table is unchanged.
    table.clear();
    for (const auto& [name, md5] : rows) table += name + "," + md5 + "\n";
    return {};
}

}  // namespace velmora::packer

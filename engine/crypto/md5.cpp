/*
 * Computes MD5 digests as lower-case hex from memory or from a file. Each route uses a
 * DigestContext in the order Begin, Add, Finish, with Add repeatable so a file can be fed block by
 * block. Failure shows as an empty string from the in-memory functions and as nothing from the
 * file one.
 */
#include "engine/crypto/md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

// Owns one OpenSSL digest context and frees it on every return path. Begin must succeed before Add
// or Finish, since it is also where a failed allocation is noticed.
struct DigestContext {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(context); }
    bool Begin() {
        return context != nullptr && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1;
    }
    bool Add(const void* data, std::size_t size) {
        return EVP_DigestUpdate(context, data, size) == 1;
    }
    std::optional<std::string> Finish() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context, digest, &length) != 1) return std::nullopt;
        static constexpr char kHex[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            // High nibble first: byte 0xaf becomes "af", and 0x05 keeps its leading zero as "05".
            hex += kHex[digest[i] >> 4];
            hex += kHex[digest[i] & 15];
        }
        return hex;
    }
};

}  // namespace

std::string Md5Hex(std::span<const std::uint8_t> bytes) {
    DigestContext digest;
    if (!digest.Begin() || !digest.Add(bytes.data(), bytes.size())) return {};
    return digest.Finish().value_or(std::string());
}

std::string Md5Hex(std::string_view bytes) {
    return Md5Hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    DigestContext digest;
    if (!digest.Begin()) {
        ::close(fd);
        return std::nullopt;
    }
    constexpr std::size_t kBlock = 1 << 20;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kBlock]);
    while (true) {
        const ssize_t got = ::read(fd, buffer.get(), kBlock);
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so the same position is tried
            // again.
            if (errno == EINTR) continue;
            Log::Error("Reading " + path.string() + " for its MD5 failed: " + std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        digest.Add(buffer.get(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return digest.Finish();
}

}  // namespace engine

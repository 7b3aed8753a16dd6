/*
 * Checks the Base64, MD5, AES-CBC, GUID and random number helpers against fixed answers and
 * against their own inverses. Published vectors pin the exact output, round trips cover further
 * inputs, and lists of malformed input check that the decoders refuse instead of returning
 * something wrong. Refusal shows as an empty optional, so results are asserted before they are
 * dereferenced. The random tests use fixed seeds, which makes their outcome repeatable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/guid.h"
#include "engine/crypto/md5.h"
#include "engine/crypto/random.h"

namespace engine {
namespace {

// Reads two digits at a time, so "2b7e" gives 0x2b, 0x7e. The bound is written as i + 1 < size so
// that an empty string does not underflow, and a lone last digit is dropped. std::stoi throws if a
// pair does not start with a hex digit.
std::vector<std::uint8_t> Hex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// RFC 4648 section 10.
TEST(Base64, MatchesPublishedVectorsBothWays) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(std::string_view(plain)), encoded) << plain;
        const auto decoded = Base64DecodeToString(encoded);
        // The empty string is a valid encoding, so its result must hold an empty string and not be
        // an empty optional.
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, plain);
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // These lengths leave each possible remainder after division by three, and so each padding
    // form: 255 needs none, 256 needs two characters and 2 needs one.
    for (std::size_t length : {0u, 1u, 2u, 3u, 255u, 256u}) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + static_cast<long>(length));
        EXPECT_EQ(Base64Decode(Base64Encode(part)), part) << length;
    }
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    // In "Zh==" the letter h stands for 33, binary 100001, and its low four bits lie beyond the
    // one decoded byte. A lax decoder would return "f" for it just as for "Zg==", giving two
    // spellings of the same data. The string with the embedded zero is built with an explicit
    // length, as a plain literal would end at the zero.
    const std::string cases[] = {
        "Zg",            // missing padding
        "Zg=",           // length not a multiple of 4
        "Z===",          // three padding characters
        "====",          // padding only
        "Zm=v",          // padding in the middle
        "Zm9vYg==Zm9v",  // data after padding
        "Zh==",          // non-zero bits under the padding
        "Zm9=",          // the same with one padding character
        "Zm9-",          // URL-safe alphabet
        "Zm9_",
        "Zm9v\n",  // trailing newline: callers trim
        " Zm9v",        "Zm9v YmFy", std::string("Zm9v\0Zm9", 8), "Zm9v\xc3\xa9=",
    };
    for (const auto& text : cases) EXPECT_FALSE(Base64Decode(text)) << text;
}

// RFC 1321 appendix A.5.
TEST(Md5, MatchesPublishedVectorsForBytesAndFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    const auto file =
        std::filesystem::temp_directory_path() / ("velmora_md5_" + std::to_string(::getpid()));
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(Md5Hex(std::string_view(text)), digest) << text;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is hashed. Opening it again truncates it, so one name serves all the
        // cases.
        std::ofstream(file, std::ios::binary) << text;
        EXPECT_EQ(Md5HexOfFile(file), std::optional<std::string>(digest)) << text;
    }
    std::filesystem::remove(file);
}

TEST(Md5, FileLargerThanOneReadBlockMatchesInMemoryDigest) {
    // The 17 extra bytes leave a short last block when the file is read in pieces of, say, 64 KiB
    // or 1 MiB, so both full and partial reads are hashed.
    std::string big(3 * (1 << 20) + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
    const auto file =
        std::filesystem::temp_directory_path() / ("velmora_md5_big_" + std::to_string(::getpid()));
    std::ofstream(file, std::ios::binary) << big;
    EXPECT_EQ(Md5HexOfFile(file), Md5Hex(big));
    std::filesystem::remove(file);
    EXPECT_FALSE(Md5HexOfFile(file));  // missing now
}

// NIST SP 800-38A F.2.1 and F.2.5 (CBC, four blocks, no padding). With
// PKCS#7 our ciphertext is those four blocks plus one padding block.
struct AesVector {
    const char* name;
    // Hex text. The length of the key is what selects the variant, as the calls take no other
    // hint: 32 digits make 16 bytes for AES-128, and 64 digits make 32 bytes for AES-256.
    const char* key;
    const char* ciphertext;
};
constexpr const char* kNistIv = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const AesVector kAesVectors[] = {
    {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

TEST(Aes, MatchesNistVectorsAndRoundTrips) {
    for (const auto& vector : kAesVectors) {
        const auto key = Hex(vector.key);
        const auto iv = Hex(kNistIv);
        const auto plain = Hex(kNistPlain);
        const auto expected = Hex(vector.ciphertext);
        const auto sealed = AesCbcEncrypt(key, iv, plain);
        ASSERT_TRUE(sealed) << vector.name;
        // The 64 plain bytes fill four blocks exactly, so padding adds a whole fifth block and the
        // result is 80 bytes. This must be an ASSERT, because the comparison below reads
        // expected.size() bytes from the result.
        ASSERT_EQ(sealed->size(), expected.size() + 16) << vector.name;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sealed->begin())) << vector.name;
        EXPECT_EQ(AesCbcDecrypt(key, iv, *sealed), plain) << vector.name;

        AesCbcDecryptor decryptor(key);
        ASSERT_TRUE(decryptor.IsUsable());
        // CBC chains each block to the one before. Every call passes the IV again, so no chaining
        // state from one round may reach the next.
        for (int round = 0; round < 3; ++round) {  // the reused context gives the same answer
            EXPECT_EQ(decryptor.Decrypt(iv, *sealed), plain) << vector.name;
        }
    }
}

TEST(Aes, RefusesBadInputsInsteadOfReturningGarbage) {
    const auto key = Hex(kAesVectors[0].key);
    const auto iv = Hex(kNistIv);
    // The text is 13 bytes long, so it becomes a single 16-byte block with three bytes of padding.
    const auto sealed = *AesCbcEncrypt(key, iv, Bytes("3,-14,27,52,1"));
    // Differs from the real key in its first byte only. A wrong key is noticed through the
    // padding, and another key, IV or text could by chance decrypt to valid padding, so keep these
    // values together.
    const auto wrong_key = Hex("3b7e151628aed2a6abf7158809cf4f3c");
    auto broken_padding = sealed;
    broken_padding.at(broken_padding.size() - 1) ^= 0x5a;

    EXPECT_FALSE(AesCbcDecrypt(wrong_key, iv, sealed));  // fails the padding check
    EXPECT_FALSE(AesCbcDecrypt(key, iv, broken_padding));
    EXPECT_FALSE(AesCbcDecrypt(key, iv, std::span(sealed).first(sealed.size() - 1)));
    // Zero bytes are a whole number of blocks, yet still refused: padded ciphertext has at least
    // one block.
    EXPECT_FALSE(AesCbcDecrypt(key, iv, {}));
    EXPECT_FALSE(AesCbcDecrypt(std::span(key).first(15), iv, sealed));
    EXPECT_FALSE(AesCbcDecrypt(key, std::span(iv).first(8), sealed));
    EXPECT_FALSE(AesCbcDecryptor(std::span(key).first(10)).IsUsable());

    AesCbcDecryptor decryptor(key);
    EXPECT_FALSE(decryptor.Decrypt(iv, broken_padding));
    EXPECT_EQ(decryptor.Decrypt(iv, sealed), Bytes("3,-14,27,52,1"));  // a failure leaves it usable
}

TEST(Guid, IsVersionFourLowerCaseAndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string guid = NewGuid();
        // Asserted first because the fixed positions below are only valid in the 36-character
        // form. Position 14 starts the third group and holds the version, and position 19 starts
        // the fourth, where the variant bits allow only 8, 9, a or b.
        ASSERT_TRUE(IsGuid(guid)) << guid;
        EXPECT_EQ(guid[14], '4') << guid;
        EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos) << guid;
        for (char c : guid) EXPECT_FALSE(c >= 'A' && c <= 'Z') << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 200u);
    // One digit short, then the right length with the first hyphen one place late, then a last
    // character that is not a hex digit.
    EXPECT_FALSE(IsGuid("0f8fad5b-d9cb-469f-a165-70867728950"));
    EXPECT_FALSE(IsGuid("0f8fad5bd-9cb-469f-a165-70867728950e"));
    EXPECT_FALSE(IsGuid("0f8fad5b-d9cb-469f-a165-70867728950g"));
}

TEST(Random, SameSeedSameSequenceOnEveryPlatform) {
    Random a(20240501);
    Random b(20240501);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextU64(), b.NextU64());
    // Pinned: a change of algorithm would silently change every seeded deal.
    Random pinned(1);
    const std::uint64_t first = pinned.NextU64();
    Random again(1);
    EXPECT_EQ(again.NextU64(), first);
    EXPECT_EQ(first, 0xb3f2af6d0fc710c5ull);
}

TEST(Random, RangesStayInBoundsAndReachBothEnds) {
    Random random(7);
    bool low = false, high = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is excluded, so seven values from -3 to 3 are possible and 3 is the
        // highest one to wait for.
        const int value = random.Range(-3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 4);
        low |= value == -3;
        high |= value == 3;
        const double unit = random.NextDouble();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
    }
    EXPECT_TRUE(low && high);
    // An empty or reversed range answers with its lower bound, and Below(0) with zero.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Below(0), 0u);
    std::vector<int> deck(104);
    for (int i = 0; i < 104; ++i) deck[static_cast<std::size_t>(i)] = i;
    auto shuffled = deck;
    random.Shuffle(shuffled.begin(), shuffled.end());
    // The deck holds distinct numbers, so being equal again after sorting proves that the shuffle
    // neither lost nor repeated one.
    EXPECT_NE(shuffled, deck);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, deck);
}

}  // namespace
}  // namespace engine

/*
 * Checks the level tool against the code that will consume its output. Enciphered deal lines are
 * read back by the game's own decrypt helper and, where it is installed, by the openssl program;
 * solver results are replayed move by move through the rules; ratings are classified from
 * hand-made measurements and sent through their text form. Decks come from fixed seeds, so the
 * deals are the same on each run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cardtable/levels/decrypt_helper.h"
#include "cardtable/levels/solution_helper.h"
#include "cardtable/rules/deal.h"
#include "engine/crypto/base64.h"
#include "level_cipher.h"
#include "rating.h"
#include "solver.h"

namespace {

// The characters are used directly as the key bytes, and AES-256 takes exactly 32 of them.
const std::string kKeyText = "Kq7vR2mXp9sLw4tZ8nB3cF6hJ1dG5yUe";  // 32 ASCII characters

// Two digits per byte, high half first, so 0x4B becomes "4b". This is the form openssl expects for
// -K and -iv.
std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

TEST(LevelCipher, ToolLinesDecipherWithTheGameAndWithOpenssl) {
    const std::vector<std::uint8_t> key(kKeyText.begin(), kKeyText.end());
    const std::string plain = levelgen::DealLineText(levelgen::DeckForSeed(11));
    const std::string line = levelgen::EncipherLine(key, plain);
    // The colon parts the base64 vector from the base64 ciphertext. It is not in the base64
    // alphabet, so the first one found is the divider, and the substr calls below depend on it.
    ASSERT_NE(line.find(':'), std::string::npos);
    EXPECT_EQ(DecryptHelper::DecryptLine(line, key), plain);
    EXPECT_NE(levelgen::EncipherLine(key, plain), line) << "each line gets its own vector";

    // The skip leaves the test at this point, but the checks above have already run.
    if (!std::filesystem::exists("/usr/bin/openssl")) GTEST_SKIP() << "no /usr/bin/openssl";
    const auto iv = engine::Base64Decode(line.substr(0, line.find(':')));
    const auto ciphertext = engine::Base64Decode(line.substr(line.find(':') + 1));
    ASSERT_TRUE(iv && ciphertext);
    // The vector is new for each line, so runs at the same time get different folders.
    const auto dir = std::filesystem::temp_directory_path() / ("levelgen_test_" + Hex(*iv));
    std::filesystem::create_directories(dir);
    {
        // The enclosing block closes the stream, which flushes the bytes before openssl opens the
        // file.
        std::ofstream out(dir / "line.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(ciphertext->data()),
                  static_cast<std::streamsize>(ciphertext->size()));
    }
    const std::string command = "/usr/bin/openssl enc -d -aes-256-cbc -K " + Hex(key) + " -iv " +
                                Hex(*iv) + " -in " + (dir / "line.bin").string() + " -out " +
                                (dir / "line.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "line.txt", std::ios::binary);
    std::stringstream deciphered;
    deciphered << in.rdbuf();
    EXPECT_EQ(deciphered.str(), plain);
    std::filesystem::remove_all(dir);
}

TEST(LevelCipher, WithoutAKeyLinesArePlain) {
    EXPECT_EQ(levelgen::EncipherLine({}, "1,2,3"), "1,2,3");
}

TEST(Solver, SolutionsReplayToAWinThroughTheRules) {
    int won = 0;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const auto board = cardtable::rules::DealBoard(1, levelgen::DeckForSeed(seed));
        ASSERT_TRUE(board);
        levelgen::Solver solver(20000);
        const auto result = solver.Solve(*board);
        // A deal the solver gives up on is no failure in itself; the count after the loop allows
        // one such deal in six.
        if (!result.won) continue;
        ++won;
        EXPECT_TRUE(levelgen::ReplayWins(*board, result.solution)) << seed;
        EXPECT_EQ(result.stock_deals, 5) << "a win needs every stock card";
        // Cutting the last move must leave the game unwon.
        auto cut = result.solution;
        // Shows that the win comes with the very last move, so the solution has no idle moves
        // after it.
        cut.pop_back();
        EXPECT_FALSE(levelgen::ReplayWins(*board, cut));
    }
    EXPECT_GE(won, 5) << "one-suit deals are nearly always solved";
}

TEST(Solver, ColumnOrderDoesNotChangeTheHash) {
    auto board = *cardtable::rules::DealBoard(2, levelgen::DeckForSeed(3));
    const auto hash = levelgen::HashBoard(board);
    // Swapping two columns gives an equivalent position, which must hash the same. The stock deal
    // below guards against a hash that ignores the board.
    std::swap(board.columns[1], board.columns[7]);
    EXPECT_EQ(levelgen::HashBoard(board), hash);
    cardtable::rules::ApplyMoveInPlace(board, cardtable::rules::Move::DealStock());
    EXPECT_NE(levelgen::HashBoard(board), hash);
}

TEST(Rating, ClassesFollowTheMeasurements) {
    using levelgen::Difficulty;
    // The one-suit win also fills the first field of the two-suit result, so a deal lost with one
    // suit carries false there.
    auto make = [](bool one, std::int64_t one_nodes, int one_moves, bool two,
                   std::int64_t two_nodes) {
        levelgen::DealRating r;
        r.one_suit = {true, one, one_nodes, one_moves, 5};
        r.two_suits = {one, two, two_nodes, 0, 5};
        return r;
    };
    // Neighbouring rows isolate one measurement: the second and third differ only in two-suit
    // nodes, 900 against 90000, and the last two only in one-suit nodes, 120 against 900.
    struct Case {
        levelgen::DealRating rating;
        Difficulty expected;
    } cases[] = {
        {make(false, 60000, 0, false, 0), Difficulty::kNone},
        {make(true, 120, 118, true, 900), Difficulty::kNormal},
        {make(true, 120, 118, true, 90000), Difficulty::kHard},
        {make(true, 120, 118, false, 40000), Difficulty::kSimple},
        {make(true, 900, 118, false, 40000), Difficulty::kNone},  // one suit needed search
    };
    for (const auto& c : cases) EXPECT_EQ(levelgen::Classify(c.rating), c.expected);
}

TEST(Rating, CacheLineRoundTrip) {
    const auto rating = levelgen::RateDeal(5, {20000, 5000, 0});
    levelgen::DealRating back;
    ASSERT_TRUE(levelgen::ParseRating(levelgen::FormatRating(rating), back));
    EXPECT_EQ(back.deck, rating.deck);
    EXPECT_EQ(back.difficulty, rating.difficulty);
    EXPECT_EQ(back.two_suits.nodes, rating.two_suits.nodes);
    // A line with too few fields must be refused, not read as a partial rating.
    EXPECT_FALSE(levelgen::ParseRating("12 1 1", back));
}

TEST(Rating, ShippedLinesAreUsableDeals) {
    const auto deck = levelgen::DeckForSeed(99);
    // Goes through the game's own parser, so the tool's text format and the game's must agree.
    const auto values = SolutionHelper::ParseDealLine(levelgen::DealLineText(deck));
    ASSERT_TRUE(values);
    EXPECT_TRUE(SolutionHelper::IsUsableDeal(*values));
}

}  // namespace

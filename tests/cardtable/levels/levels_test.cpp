/*
 * Covers the path of a deal from an enciphered text line to a list of 104 card numbers. The
 * helpers build plain deck lines and encipher them with a known key; DecryptHelper turns them
 * back, and SolutionHelper loads them into lists and picks a deal by play number, pool draw or
 * date. Both helpers keep static state (key, text source, lists, random seed), so the tests set
 * what they need and clear it afterwards. The order matters: the key and the files must be in
 * place before StartInitialized, which reads them. Where no usable line is found, the expected
 * result is a shuffled deck, marked as such.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "cardtable/levels/decrypt_helper.h"
#include "cardtable/levels/solution_helper.h"
#include "cardtable/rules/deal.h"
#include "engine/base/log.h"
#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"

namespace {

// As 32 bytes this selects AES-256; the override test below uses a 16-byte key, which selects
// AES-128.
const std::string kKeyText = "0123456789abcdefghijklmnopqrstuv";  // 32 ASCII characters

std::vector<std::uint8_t> KeyBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Produces the line format that DecryptLine reads: Base64 of the vector, a colon, Base64 of the
// ciphertext. The vector is one repeated byte, so equal input gives equal output and the tampering
// test behaves the same on each run.
std::string Encipher(const std::string& plain, const std::string& key_text = kKeyText,
                     std::uint8_t iv_byte = 7) {
    const std::array<std::uint8_t, 16> iv = [&] {
        std::array<std::uint8_t, 16> v{};
        v.fill(iv_byte);
        return v;
    }();
    const auto key = KeyBytes(key_text);
    const auto bytes = std::vector<std::uint8_t>(plain.begin(), plain.end());
    // The result is dereferenced unchecked, so key_text must have a length that AES accepts.
    return engine::Base64Encode(iv) + ":" +
           engine::Base64Encode(*engine::AesCbcEncrypt(key, iv, bytes));
}

// Writes 104 consecutive numbers from first, turned left by rotate places. DeckLine(1, 2) runs 3,
// 4, ..., 104, 1, 2, so different rotations give decks with the same cards that can still be told
// apart.
std::string DeckLine(int first, int rotate = 0) {
    std::vector<int> values(104);
    std::iota(values.begin(), values.end(), first);
    std::rotate(values.begin(), values.begin() + rotate, values.end());
    std::string line;
    for (int v : values) line += (line.empty() ? "" : ",") + std::to_string(v);
    return line;
}

// Gives the numbers of the same deck for comparison with a deal; the dereference relies on
// DeckLine being well formed.
std::vector<int> ParsedDeck(int first, int rotate = 0) {
    return *SolutionHelper::ParseDealLine(DeckLine(first, rotate));
}

// A fallback deck holds 0 to 103 once each, while the decks in these files run from 1 to 104.
// Passing here therefore also shows that the deal did not come from such a file line.
bool IsShuffle(const std::vector<int>& values) {
    auto sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(104);
    std::iota(expected.begin(), expected.end(), 0);
    return sorted == expected;
}

// Counts error and warning lines while alive.
class LogCounter {
public:
    LogCounter() {
        token_ = engine::Log::AddHook([this](engine::LogLevel level, std::string_view) {
            // Anything above or beside Info counts, so a test expecting one line fails on an extra
            // warning as well as on an extra error.
            if (level != engine::LogLevel::Info) ++count_;
        });
    }
    ~LogCounter() { engine::Log::RemoveHook(token_); }
    int Count() const { return count_; }

private:
    engine::Log::HookToken token_{};
    int count_ = 0;
};

TEST(DecryptHelper, RoundTripAndNoKey) {
    const std::string line = Encipher("1,2,3");
    EXPECT_EQ(DecryptHelper::DecryptLine(line, KeyBytes(kKeyText)), "1,2,3");
    // The key is static and may be left from elsewhere, so the case without a key starts by
    // clearing it.
    DecryptHelper::ClearKey();
    EXPECT_EQ(DecryptHelper::DecryptLine(line), line) << "without a key a line stands as it is";
    DecryptHelper::SetKey(KeyBytes(kKeyText));
    EXPECT_EQ(DecryptHelper::DecryptLine(line), "1,2,3");
    // The literal is split because a hex escape takes in every hex digit that follows; joined, the
    // 4 would become part of \xBF.
    EXPECT_EQ(DecryptHelper::DecryptLine(Encipher("\xEF\xBB\xBF"
                                                  "4,5")),
              "4,5")
        << "BOM dropped";
    DecryptHelper::ClearKey();
}

TEST(DecryptHelper, BrokenLinesGiveNothing) {
    // Five bytes of text are padded to a single 16-byte block, so the last block is also the only
    // one.
    const std::string good = Encipher("1,2,3");
    const std::string iv = good.substr(0, good.find(':'));
    std::string tampered = good;
    // Flip a character of the last ciphertext block so that padding breaks.
    char& flipped = tampered[tampered.size() - 4];
    // Four from the end is the first character of the last Base64 group, which is never a padding
    // sign. Choosing between two letters guarantees a change, even if an A already stood there,
    // and the text remains valid Base64.
    flipped = flipped == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"no colon", "abcdef"},
        {"two colons", iv + ":" + iv + ":" + iv},
        {"empty", ""},
        {"bad Base64 vector", "@@@@:" + good.substr(good.find(':') + 1)},
        {"bad Base64 text", iv + ":not base64!"},
        {"short vector",
         engine::Base64Encode(std::string_view("12345678")) + good.substr(good.find(':'))},
        {"bad padding", tampered},
        {"wrong key", Encipher("1,2,3", "vutsrqponmlkjihgfedcba9876543210")},
        {"plain deal", DeckLine(1)},
    };
    // With no key set a line is returned unchanged, and none of these rows would fail.
    DecryptHelper::SetKey(KeyBytes(kKeyText));
    for (const auto& c : cases) {
        LogCounter log;
        EXPECT_FALSE(DecryptHelper::DecryptLine(c.line).has_value()) << c.name;
        // The counter is made anew for each row, so this demands one report per broken line,
        // neither silence nor a pair of messages.
        EXPECT_EQ(log.Count(), 1) << c.name << ": one logged error";
    }
    DecryptHelper::ClearKey();
}

TEST(DecryptHelper, KeyFromResourceText) {
    const std::string encoded = engine::Base64Encode(std::string_view(kKeyText));
    // White space around the encoded key, as a text file may have at its end, must not spoil it.
    EXPECT_EQ(DecryptHelper::KeyFromResourceText(" \n" + encoded + "\r\n"), KeyBytes(kKeyText));
    EXPECT_FALSE(DecryptHelper::KeyFromResourceText("not base64"));
    EXPECT_FALSE(
        DecryptHelper::KeyFromResourceText(engine::Base64Encode(std::string_view("short"))));
    // The two bytes and 14 characters make 16, a valid AES key length, so this row can be refused
    // for its encoding alone. The literal is split because the digit 2 would otherwise extend
    // \xfe.
    EXPECT_FALSE(DecryptHelper::KeyFromResourceText(
        engine::Base64Encode(std::string_view("\xff\xfe"
                                              "23456789abcdef"))))
        << "not UTF-8 text";
}

TEST(DecryptHelper, VariableOverridesTheResource) {
    const std::string other = "fedcba9876543210";
    ::setenv(DecryptHelper::kKeyOverrideVariable,
             engine::Base64Encode(std::string_view(other)).c_str(), 1);
    // The variable is read during this call, so it can be removed straight afterwards, before an
    // ASSERT might leave the test and let it reach later ones.
    DecryptHelper::StartInitialized();
    ::unsetenv(DecryptHelper::kKeyOverrideVariable);
    ASSERT_TRUE(DecryptHelper::HasKey());
    // Deciphering with the other key shows which key was taken, which HasKey alone cannot tell.
    EXPECT_EQ(DecryptHelper::DecryptLine(Encipher("9,9", other)), "9,9");
    DecryptHelper::ClearKey();
}

// In-memory level files for SolutionHelper.
class SolutionHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        DecryptHelper::SetKey(KeyBytes(kKeyText));
        SolutionHelper::play_level_fixed = false;
        // A fixed seed makes pool draws and shuffles repeatable.
        SolutionHelper::SeedRandom(7);
        // Files come from the map by full path, and a missing one gives nullopt instead of an
        // empty text. The lambda holds the fixture's address, which is why TearDown must take the
        // source away again.
        SolutionHelper::SetTextSource([this](std::string_view path) -> std::optional<std::string> {
            const auto found = files_.find(std::string(path));
            if (found == files_.end()) return std::nullopt;
            return found->second;
        });
    }
    void TearDown() override {
        DecryptHelper::ClearKey();
        SolutionHelper::SetTextSource(nullptr);
        SolutionHelper::play_level_fixed = false;
    }
    // Enciphers each line on its own and ends it with a line feed. Tests that need broken or
    // unenciphered text write to files_ directly.
    void AddFile(const std::string& name, const std::vector<std::string>& plain_lines) {
        std::string text;
        for (const auto& line : plain_lines) text += Encipher(line) + "\n";
        files_[std::string(SolutionHelper::kLevelFolder) + name] = text;
    }
    std::map<std::string, std::string> files_;
};

TEST_F(SolutionHelperTest, FirstGamesByFixedStartMode) {
    AddFile("play_levels.csv", {DeckLine(1, 1), DeckLine(1, 2)});
    AddFile("play_vip_levels.csv", {DeckLine(1, 3)});
    AddFile("random_hard_levels_1.csv", {DeckLine(1, 4)});
    AddFile("random_normal_levels_1.csv", {DeckLine(1, 5)});

    // The decks differ in rotation from file to file, so the values of a deal reveal its source.
    SolutionHelper::StartInitialized(0);
    // The request fields are play number, suit count and the easy flag. Play number 0 takes the
    // first line of play_levels.csv, even for two suits.
    LevelDeal first = SolutionHelper::RandomSolitaireStart({0, 2, false});
    EXPECT_EQ(first.values, ParsedDeck(1, 1));
    EXPECT_EQ(first.play_level, 0);
    EXPECT_TRUE(first.auto_hint_system);
    EXPECT_EQ(SolutionHelper::RandomSolitaireStart({1, 1, false}).values, ParsedDeck(1, 2));
    // Play number 2 lies past the two fixed lines. Each pool holds a single line, so the draw has
    // one possible outcome.
    LevelDeal third = SolutionHelper::RandomSolitaireStart({2, 1, true});
    EXPECT_EQ(third.values, ParsedDeck(1, 5)) << "past the fixed list the easy pool is used";
    EXPECT_FALSE(third.auto_hint_system);

    // Starting with 5 instead of 0 turns to the fixed-start list: the first one-suit game now
    // comes from play_vip_levels.csv and reports play_level 1.
    SolutionHelper::StartInitialized(5);
    LevelDeal vip = SolutionHelper::RandomSolitaireStart({0, 1, false});
    EXPECT_EQ(vip.values, ParsedDeck(1, 3));
    EXPECT_EQ(vip.play_level, 1);
    LevelDeal two_suits = SolutionHelper::RandomSolitaireStart({0, 2, false});
    EXPECT_EQ(two_suits.values, ParsedDeck(1, 4)) << "fixed levels are one-suit games only";
    EXPECT_EQ(two_suits.play_level, 0);
}

TEST_F(SolutionHelperTest, DrawnLinesLeaveThePoolUntilItIsEmpty) {
    AddFile("random_hard_levels_1.csv", {DeckLine(1, 1), DeckLine(1, 2)});
    AddFile("random_hard_levels_2.csv", {DeckLine(1, 3)});
    AddFile("random_hard_levels_4.csv", {DeckLine(1, 4)});  // after a gap: never loaded
    SolutionHelper::StartInitialized(0);
    // Files 1 and 2 give 2 + 1 lines; file 4 is not reached because number 3 is missing.
    ASSERT_EQ(SolutionHelper::random_hard_levels.size(), 3u);
    std::vector<std::vector<int>> drawn;
    for (int i = 0; i < 3; ++i) drawn.push_back(*SolutionHelper::RandomNormalSolution(false));
    // The order of the draws depends on the random seed, so both lists are sorted and just the set
    // of drawn decks is compared.
    std::sort(drawn.begin(), drawn.end());
    std::vector<std::vector<int>> expected = {ParsedDeck(1, 1), ParsedDeck(1, 2), ParsedDeck(1, 3)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(SolutionHelper::RandomNormalSolution(false)) << "the pool is spent";
    // Play number 9 has no fixed line here and the pool has just been emptied, so a shuffle is the
    // last resort.
    LevelDeal fallback = SolutionHelper::RandomSolitaireStart({9, 1, false});
    EXPECT_TRUE(fallback.shuffled);
    EXPECT_TRUE(IsShuffle(fallback.values));
}

TEST_F(SolutionHelperTest, DailyDealByDate) {
    AddFile("random_simple_levels_1.csv", {DeckLine(1, 0), DeckLine(1, 1), DeckLine(1, 2)});
    SolutionHelper::StartInitialized(0);
    // Ticks are 100 nanoseconds long: 24 * 3600 * 10,000,000 make one day.
    constexpr std::int64_t kDay = 864000000000LL;
    constexpr std::int64_t k2020 = 637134336000000000LL;
    // The entry is the number of days since the first date, rounded, modulo the list size: 4 days
    // over 3 entries give 1. The row with 2.5 days tells the rounding rules apart, since rounding
    // half up would give 3 and so entry 0, while 1.5 days become 2 either way.
    struct Case {
        std::int64_t ticks;
        int entry;
    } cases[] = {
        {k2020, 0},
        {k2020 - 5 * kDay, 0},  // before the first date
        {k2020 + kDay, 1},
        {k2020 + 4 * kDay, 1},             // wraps around the list
        {k2020 + 2 * kDay + kDay / 2, 2},  // half a day rounds to even
        {k2020 + 3 * kDay / 2, 2},
    };
    for (const auto& c : cases) {
        const LevelDeal deal = SolutionHelper::DailySolitaireStart(c.ticks);
        EXPECT_EQ(deal.values, ParsedDeck(1, c.entry)) << c.ticks;
        EXPECT_EQ(deal.suit_number, 1);
        EXPECT_EQ(deal.current_date, c.ticks);
    }
    EXPECT_EQ(SolutionHelper::daily_solitaire_datas.size(), 3u) << "the daily list is not consumed";
}

TEST_F(SolutionHelperTest, EmptyDailyListDealsAShuffle) {
    // No file was added, so the daily list is empty and there is no size to take the day modulo.
    SolutionHelper::StartInitialized(0);
    const LevelDeal deal = SolutionHelper::DailySolitaireStart(637134336000000000LL);
    EXPECT_TRUE(deal.shuffled);
    EXPECT_TRUE(IsShuffle(deal.values));
}

TEST_F(SolutionHelperTest, UnusableLinesDealAShuffleNeverAShiftedDeck) {
    std::string short_line = DeckLine(1);
    // Cuts off the last number, leaving 103.
    short_line.erase(short_line.rfind(','));
    std::string bad_field = DeckLine(1);
    bad_field.replace(bad_field.find(",2,"), 3, ",x,");
    std::string duplicate = DeckLine(1);
    // The leading 1 becomes 2, so the count is still 104 but one number appears twice and another
    // is missing.
    duplicate.replace(0, duplicate.find(','), "2");
    struct Case {
        const char* name;
        std::string file_text;  // exact file text, already enciphered where meant
    } cases[] = {
        {"blank line", "\n"},
        {"short line", Encipher(short_line) + "\n"},
        {"field not a number", Encipher(bad_field) + "\n"},
        {"duplicate card", Encipher(duplicate) + "\n"},
        {"plain line under a key", DeckLine(1) + "\n"},
        {"wrong key", Encipher(DeckLine(1), "vutsrqponmlkjihgfedcba9876543210") + "\n"},
    };
    for (const auto& c : cases) {
        files_.clear();
        files_[std::string(SolutionHelper::kLevelFolder) + "play_levels.csv"] = c.file_text;
        // Each start-up must replace the lists of the row before; otherwise the size check below
        // would see more than one entry.
        SolutionHelper::StartInitialized(0);
        // The play number is an index into this list. Were a bad line dropped, the lines after it
        // would move up and games would get another game's deck.
        ASSERT_EQ(SolutionHelper::play_levels.size(), 1u)
            << c.name << ": the entry keeps its place";
        const LevelDeal deal = SolutionHelper::RandomSolitaireStart({0, 1, false});
        EXPECT_TRUE(deal.shuffled) << c.name;
        EXPECT_TRUE(IsShuffle(deal.values)) << c.name;
    }
}

// 1 and 79 fold to the same card at one, two and three suits (78 is a
// multiple of 13, 26 and 39) but not at four, so a line holding 79 twice
// deals at three suits and is refused for a four-suit game.
TEST_F(SolutionHelperTest, LineDealableBelowFourSuitsIsRefusedAtFour) {
    std::vector<int> values = ParsedDeck(1);
    // Overwrites the 1 at the front; the regular 79 further back stays, so 79 is now there twice.
    // At four suits 78 is no multiple of 52, so 1 and 79 are different cards and one of them is
    // missing.
    values[0] = 79;
    for (int suits = 1; suits <= 3; ++suits) {
        ASSERT_TRUE(cardtable::rules::IsDealableDeck(suits, values)) << suits;
    }
    ASSERT_FALSE(cardtable::rules::IsDealableDeck(4, values));
    // DeckLine can write just consecutive numbers, so this line is put together by hand.
    std::string line;
    for (int v : values) line += (line.empty() ? "" : ",") + std::to_string(v);
    AddFile("random_hard_levels_1.csv", {line});
    SolutionHelper::StartInitialized(0);
    // The line is accepted at loading, since the suit count is known only when a game is
    // requested; the refusal comes with the deal.
    ASSERT_EQ(SolutionHelper::random_hard_levels.size(), 1u);
    const LevelDeal deal = SolutionHelper::RandomSolitaireStart({3, 4, false});
    EXPECT_TRUE(deal.shuffled);
    EXPECT_TRUE(IsShuffle(deal.values));
}

TEST_F(SolutionHelperTest, LineBreaksAndBlankEntries) {
    // The rows differ in line breaks alone. CRLF counts as one break, a final break adds no entry,
    // and a blank line between two others keeps a place of its own, which makes 3.
    const std::string a = Encipher(DeckLine(1, 1)), b = Encipher(DeckLine(1, 2));
    struct Case {
        const char* name;
        std::string text;
        std::size_t entries;
    } cases[] = {
        {"LF", a + "\n" + b + "\n", 2}, {"CRLF", a + "\r\n" + b + "\r\n", 2},
        {"CR", a + "\r" + b, 2},        {"blank inside", a + "\n\n" + b + "\n", 3},
        {"empty file", "", 0},
    };
    for (const auto& c : cases) {
        files_.clear();
        files_[std::string(SolutionHelper::kLevelFolder) + "random_normal_levels_1.csv"] = c.text;
        SolutionHelper::StartInitialized(0);
        EXPECT_EQ(SolutionHelper::random_normal_levels.size(), c.entries) << c.name;
    }
}

TEST_F(SolutionHelperTest, FailedLinesAreReportedOncePerFile) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += Encipher(DeckLine(1), "vutsrqponmlkjihgfedcba9876543210") + "\n";
    files_[std::string(SolutionHelper::kLevelFolder) + "random_hard_levels_1.csv"] = text;
    // Created before the load, since that is when the lines are deciphered and the failures
    // logged.
    LogCounter log;
    SolutionHelper::StartInitialized(0);
    // Failed lines still hold their places, although the 50 failures are reported as one.
    EXPECT_EQ(SolutionHelper::random_hard_levels.size(), 50u);
    EXPECT_EQ(log.Count(), 1);
}

TEST(SolutionHelperParse, StrictDealLine) {
    // Blanks and a carriage return around a number are tolerated, whereas an empty field, a
    // trailing comma or a number too large refuses the whole line instead of dropping that field.
    EXPECT_EQ(SolutionHelper::ParseDealLine(" 5, 6 ,7 \r"), (std::vector<int>{5, 6, 7}));
    EXPECT_FALSE(SolutionHelper::ParseDealLine("5,x,7"));
    EXPECT_FALSE(SolutionHelper::ParseDealLine("5,,7"));
    EXPECT_FALSE(SolutionHelper::ParseDealLine("5,7,"));
    EXPECT_FALSE(SolutionHelper::ParseDealLine("99999999999"));
    EXPECT_FALSE(SolutionHelper::ParseDealLine(""));
    // Decks counted from 0 are as usable as those counted from 1 in the files above; three numbers
    // parse well but do not make a deck.
    EXPECT_TRUE(SolutionHelper::IsUsableDeal(ParsedDeck(0)));
    EXPECT_FALSE(SolutionHelper::IsUsableDeal({5, 6, 7}));
}

}  // namespace

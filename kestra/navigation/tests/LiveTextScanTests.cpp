// The index's pass over Live Text files: lines, their first 100 characters, the scrambled
// form and the 3000-byte blocks, against a plain line-by-line reading of the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "LineReference.h"
#include "navigation/LiveTextScan.h"

#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The scan over the text cut into blocks of the given lengths (repeated).
bool ScanInBlocks(const std::string& text, const std::string& phrase, bool scrambled,
                  const std::vector<int>& lengths) {
    LineScan scan;
    StartLineScan(scan, phrase, scrambled);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    size_t at = 0;
    for (size_t k = 0; at < bytes.size(); k++) {
        int n = std::min<int>(lengths[k % lengths.size()], int(bytes.size() - at));
        std::vector<uint8_t> block(bytes.begin() + at, bytes.begin() + at + n);
        if (ScanBlock(scan, block.data(), n)) return true;
        at += n;
    }
    return FinishLineScan(scan);
}

// The scrambled form of a text: every byte but CR and LF stored as the authoring tool
// stores it.
std::string Scramble(const std::string& text) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<uint8_t>(c);
        if (b == 10 || b == 13)
            out += c;
        else if (b == ' ')
            out += '\x17';
        else if (b == '1')
            out += '\x18';
        else if (b == 'L')
            out += '\x19';
        else
            out += static_cast<char>(b + 7);
    }
    return out;
}

struct ScanCase {
    const char* name;
    std::string text;
    std::string phrase; // upper case, as the index keeps it
    bool found;
};

std::string Pad(int n, char c = '.') {
    return std::string(size_t(n), c);
}

class LineScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(LineScanTest, FindsWhatTheLinesHold) {
    const ScanCase& c = GetParam();
    ASSERT_EQ(ReferenceHasPhrase(c.text, c.phrase, false), c.found) << "the case itself";
    for (std::vector<int> blocks : {std::vector<int>{IndexBlockSize}, {1}, {7, 3}, {99, 2, 101}}) {
        EXPECT_EQ(ScanInBlocks(c.text, c.phrase, false, blocks), c.found)
            << "blocks of " << blocks[0];
        EXPECT_EQ(ScanInBlocks(Scramble(c.text), c.phrase, true, blocks), c.found)
            << "scrambled, blocks of " << blocks[0];
    }
}

const ScanCase ScanCases[] = {
    {"in_a_line", "one\r\ntwo zebra three\r\nfour\r\n", "ZEBRA", true},
    {"upper_and_mixed_case", "ZeBrA\r\n", "ZEBRA", true},
    {"not_there", "one\r\ntwo\r\n", "ZEBRA", false},
    {"not_across_a_line_end", "zeb\r\nra\r\n", "ZEBRA", false},
    {"not_across_a_bare_LF", "zeb\nra\n", "ZEBRA", false},
    {"ending_on_the_100th_character", Pad(95) + "zebra\r\n", "ZEBRA", true},
    {"ending_on_the_101st", Pad(96) + "zebra\r\n", "ZEBRA", false},
    {"a_CR_counts_as_a_character", "\r" + Pad(95) + "zebra\n", "ZEBRA", false},
    {"the_last_line_needs_no_LF", "one\r\nzebra", "ZEBRA", true},
    {"after_a_long_line", Pad(5000) + "zebra\r\nzebra\r\n", "ZEBRA", true},
    {"only_late_in_long_lines", Pad(5000) + "zebra\r\n" + Pad(200) + "zebra", "ZEBRA", false},
    {"at_the_start_of_a_long_line", "zebra" + Pad(7000) + "\r\n", "ZEBRA", true},
    {"across_the_first_block_end", Pad(2950) + "\r\n" + Pad(45) + "zebra\r\n", "ZEBRA", true},
    {"late_in_a_line_across_the_block_end", Pad(2950) + "\r\n" + Pad(96) + "zebra\r\n", "ZEBRA",
     false},
    {"empty_lines", "\r\n\r\n\n\nzebra", "ZEBRA", true},
    {"empty_text", "", "ZEBRA", false},
    {"a_phrase_with_blanks", "the Quick  brown fox\r\n", "QUICK  BROWN", true},
    {"characters_above_127_match_only_themselves", "caf\xe9 \xc9t\xe9\r\n", "CAF\xe9", true},
    {"accented_letters_are_not_upper_cased", "caf\xe9\r\n", "CAF\xc9", false},
    {"a_tab_is_a_character", "a\tzebra\r\n", "A\tZEBRA", true},
    {"a_phrase_longer_than_a_line_is_never_found", Pad(120, 'z'), Pad(101, 'Z'), false},
};
INSTANTIATE_TEST_SUITE_P(Texts, LineScanTest, ::testing::ValuesIn(ScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts made of few letters and many line ends, so that phrases occur often, at every
// column and across every kind of block boundary.
TEST(LineScanRandomTest, AgreesWithTheReading) {
    std::mt19937 random(20240917);
    const char alphabet[] = "aAbB\r\n \n\x90";
    int found = 0;
    for (int round = 0; round < 3000; round++) {
        std::string text;
        int length = std::uniform_int_distribution<int>(0, round % 10 == 0 ? 9000 : 400)(random);
        // Long lines now and then.
        bool longLines = random() % 4 == 0;
        for (int i = 0; i < length; i++) {
            char c = alphabet[random() % (sizeof alphabet - 1)];
            if (longLines && (c == '\n' || c == '\r') && random() % 50 != 0) c = 'a';
            text += c;
        }
        std::string phrase;
        int phraseLength = 1 + int(random() % 4);
        for (int i = 0; i < phraseLength; i++)
            phrase += "AB \x90"[random() % 4];
        bool scrambled = random() % 3 == 0;
        std::string bytes = scrambled ? Scramble(text) : text;
        bool want = ReferenceHasPhrase(bytes, phrase, scrambled);
        found += want;
        std::vector<int> blocks = {1 + int(random() % 300), 1 + int(random() % 5), IndexBlockSize};
        ASSERT_EQ(ScanInBlocks(bytes, phrase, scrambled, blocks), want)
            << "round " << round << ", phrase \"" << phrase << "\", scrambled " << scrambled;
    }
    // Both outcomes were tried often.
    EXPECT_GT(found, 500);
    EXPECT_LT(found, 2500);
}

// Every byte value, in runs long enough for the word-at-a-time upper-casing: only a-z
// change.
TEST(LineScanPlainTest, UpperCasesTheLettersOnly) {
    for (int b = 0; b < 256; b++) {
        if (b == '\n') continue;
        const char c = static_cast<char>(b);
        const char upper = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c;
        const std::string text = "x" + std::string(17, c) + "\n";
        EXPECT_TRUE(ScanInBlocks(text, std::string(9, upper), false, {IndexBlockSize})) << b;
        if (upper != c) {
            EXPECT_FALSE(ScanInBlocks(text, std::string(9, c), false, {IndexBlockSize})) << b;
        }
    }
}

// A scrambled byte that decodes to LF stays within its line: the phrase after it stands
// beyond the 100th character.
TEST(LineScanScrambledTest, ADecodedLineFeedEndsNoLine) {
    std::string bytes = Scramble(Pad(98)) + char(10 + 7) + Scramble("zebra\r\n");
    ASSERT_FALSE(ReferenceHasPhrase(bytes, "ZEBRA", true));
    EXPECT_FALSE(ScanInBlocks(bytes, "ZEBRA", true, {IndexBlockSize}));
    EXPECT_FALSE(ScanInBlocks(bytes, "ZEBRA", true, {99}));
}

class LiveTextFileTest : public ::testing::Test {
  protected:
    void SetUp() override { folder.Enter(); }
    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    TempFolder folder;
};

TEST_F(LiveTextFileTest, PlainAndScrambledFiles) {
    std::string text = Pad(10000, 'x') + "\r\n" + "the kestra hovers\r\n";
    Write("PLAIN.TXT", text);
    Write("SECRET.TXT", "\xd1\xd3" + Scramble(text));
    // Without the marker a scrambled text is read as it stands.
    Write("NOMARK.TXT", Scramble(text));
    EXPECT_TRUE(LiveTextFileHasPhrase("PLAIN.TXT", "KESTRA HOVERS"));
    EXPECT_TRUE(LiveTextFileHasPhrase("plain.txt", "KESTRA"));
    EXPECT_TRUE(LiveTextFileHasPhrase("SECRET.TXT", "KESTRA HOVERS"));
    EXPECT_FALSE(LiveTextFileHasPhrase("NOMARK.TXT", "KESTRA"));
    EXPECT_FALSE(LiveTextFileHasPhrase("PLAIN.TXT", "FALCON"));
    // The marker is not text.
    Write("MARKED.TXT", "\xd1\xd3" + Scramble("abc"));
    EXPECT_FALSE(LiveTextFileHasPhrase("MARKED.TXT", "\xca"));
}

TEST_F(LiveTextFileTest, FilesThatCannotBeRead) {
    fs::create_directory("FOLDER.TXT");
    Write("ONE.TXT", "z");
    Write("EMPTY.TXT", "");
    EXPECT_FALSE(LiveTextFileHasPhrase("MISSING.TXT", "Z"));
    EXPECT_FALSE(LiveTextFileHasPhrase("FOLDER.TXT", "Z"));
    EXPECT_FALSE(LiveTextFileHasPhrase("", "Z"));
    EXPECT_FALSE(LiveTextFileHasPhrase("EMPTY.TXT", "Z"));
    EXPECT_TRUE(LiveTextFileHasPhrase("ONE.TXT", "Z"));
    // DOS ignores blanks after a name.
    EXPECT_TRUE(LiveTextFileHasPhrase("ONE.TXT  ", "Z"));
}

} // namespace

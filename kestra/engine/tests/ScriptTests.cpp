// The screen file reader, the number tokens, the tone run and the flow commands.
#include "testing/case_name.h"
#include "testing/child_process.h"
#include "testing/headless_kestra.h"

namespace {

// Writes small screen files into the test's folder, runs kestra headless on one of them with a
// list of input events, and judges the run by what it leaves behind. Tests of drawing and flow go
// through RunAndShoot and look at pixels: a P line lights one point, so lit and dark points tell
// which lines ran. Tests of time read the sound log instead, where tones of different pitch
// bracket the line under test. The files must be written before the run, including those that a
// screen jumps to or includes. Parameterized tests keep one script shape and vary a single line or
// ending.
constexpr Rgb Black{0, 0, 0};

class ScriptTest : public HeadlessTest {
  protected:
    // The shot is taken while the screen waits, and the key then ends that wait. A wrong exit
    // status is only recorded and does not stop the test, so callers must assert Loaded() before
    // they read pixels.
    Shot RunAndShoot(const std::string& first = "SCREEN") {
        RunResult r = Kestra(first, "shot s\nkey z\n");
        EXPECT_EQ(r.status, 0) << r.err;
        return LoadShot("s");
    }
};

TEST_F(ScriptTest, LinesEndAtCarriageReturnsOnly) {
    // LF never ends a line: the two commands are one line, whose y token "5P7" is 0.
    Write("SCREEN", "P5 5\nP7 5\n");
    Shot s = RunAndShoot();
    ASSERT_TRUE(s.Loaded());
    // x is 5 and the invalid y counts as 0, so the point lands at (5, 0). A point at (5, 5) or (7,
    // 5) would mean that LF had split the text into two commands.
    EXPECT_NE(s.At(5, 0), Black);
    EXPECT_EQ(s.At(5, 5), Black);
    EXPECT_EQ(s.At(7, 5), Black);
}

TEST_F(ScriptTest, LongLineRunsAsItsFirstHundredCharacters) {
    // "P5 5" and 96 blanks fill exactly 100 characters, so "P9 9" starts at the 101st, the first
    // one past the limit. The whole line is 150 characters long.
    std::string line = "P5 5" + std::string(96, ' ') + "P9 9" + std::string(46, ' ');
    Write("SCREEN", line + "\r\nP11 11\r\n");
    Shot s = RunAndShoot();
    ASSERT_TRUE(s.Loaded());
    EXPECT_NE(s.At(5, 5), Black);
    EXPECT_EQ(s.At(9, 9), Black);   // the rest of the long line is dropped
    EXPECT_NE(s.At(11, 11), Black); // and the next line runs
}

struct TokenCase {
    const char* name;
    const char* line;
    int x, y; // where the point lands
};

class NumberToken : public ScriptTest, public testing::WithParamInterface<TokenCase> {};

TEST_P(NumberToken, PlacesThePoint) {
    const TokenCase& c = GetParam();
    Write("SCREEN", Script({c.line}));
    Shot s = RunAndShoot();
    ASSERT_TRUE(s.Loaded());
    EXPECT_NE(s.At(c.x, c.y), Black);
    // The count over the whole row shows that the token gave one point and not a second one
    // elsewhere on the line.
    EXPECT_EQ(s.LitInRow(c.y, 0, 639), 1);
}

// Worked values: $1F is 16 + 15 = 31; of 000031 only 00003 is read, which is 3; 65541 has just
// five digits and leaves 65541 - 65536 = 5. In "P5  5" the empty token takes the place of y and
// the last 5 is not used. An invalid token does not shift the others: "5x" gives x 0 and y is
// still 6.
INSTANTIATE_TEST_SUITE_P(
    Tokens, NumberToken,
    testing::Values(TokenCase{"hexadecimal", "P$1F 5", 31, 5},
                    TokenCase{"six digits of which the first five count", "P000031 5", 3, 5},
                    TokenCase{"above 32767 the low 16 bits", "P65541 5", 5, 5},
                    TokenCase{"a sign", "P+7 5", 7, 5},
                    TokenCase{"two blanks make an empty token of 0", "P5  5", 5, 0},
                    TokenCase{"an invalid token is 0", "P5x 6", 0, 6}),
    NameOfCase());

struct WaitCase {
    const char* name;
    const char* line;
    // Milliseconds that the line itself should add between the two tones.
    long waited;
};

class Wait : public ScriptTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(Wait, TakesItsMilliseconds) {
    // The empty line after S100 matters: a tone run swallows the line that ends it, so without it
    // the line under test would be used up as the end of the run and never executed.
    Write("SCREEN", Script({"S100 1", "", GetParam().line, "S200 1", ""}));
    RunResult r = Kestra("SCREEN", "key a\nkey z\n");
    // The distance runs from the start of one tone to the start of the other, so the 1 ms length
    // of the first tone is part of it: D100 gives 101.
    EXPECT_EQ(Between(r.soundLog, 100, 200), 1 + GetParam().waited) << r.soundLog;
}

// With a blank after D the first token is empty and counts as 0, so there is no wait. D40000 waits
// its full 40000 ms, although that is above the signed 16-bit limit of 32767.
INSTANTIATE_TEST_SUITE_P(Waits, Wait,
                         testing::Values(WaitCase{"D100", "D100", 100},
                                         WaitCase{"a blank before the number", "D 100", 0},
                                         WaitCase{"D40000", "D40000", 40000}),
                         NameOfCase());

TEST_F(ScriptTest, ToneRunPlaysUntilALineWithoutS) {
    // Counted from the start of 440: silence at 200, 880 at 300 after the 100 ms rest, silence
    // again at 500, and the tone of 100 Hz at 500 as well.
    Write("SCREEN", Script({"S440 200", "S0 100", "S880 200", "D500", "S100 1", ""}));
    RunResult r = Kestra("SCREEN", "key z\n");
    auto tones = Tones(r.soundLog);
    ASSERT_GE(tones.size(), 4u) << r.soundLog;
    // Stays -1 until the 440 tone is seen, so silence logged before it cannot match. An entry of 0
    // Hz marks where the sound stops.
    long start = -1;
    bool silentAt200 = false, silentAt500 = false;
    for (const Tone& t : tones) {
        if (t.hz == 440) start = t.ms;
        if (start >= 0 && t.hz == 0 && t.ms == start + 200) silentAt200 = true;
        if (start >= 0 && t.hz == 0 && t.ms == start + 500) silentAt500 = true;
    }
    ASSERT_GE(start, 0);
    EXPECT_TRUE(silentAt200) << r.soundLog;
    EXPECT_TRUE(silentAt500) << r.soundLog;
    // 200 ms of tone and 100 ms of rest: S0 is a pause within the run and does not end it.
    EXPECT_EQ(Between(r.soundLog, 440, 880), 300);
    // D500 ended the run and was not executed: the next line follows at once.
    EXPECT_EQ(Between(r.soundLog, 440, 100), 500);
}

struct EndingCase {
    const char* name;
    const char* ending;
    bool played;
};

class ToneLineAtTheEnd : public ScriptTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(ToneLineAtTheEnd, PlaysOnlyWhenTheLineIsEnded) {
    // The ending is joined on by hand because the last line must be able to lack its CR LF, and
    // the tone line is the last thing in the file.
    Write("SCREEN", std::string("P1 1\r\nS440 10") + GetParam().ending);
    RunResult r = Kestra("SCREEN", "key z\n");
    EXPECT_EQ(r.soundLog.find("tone 440") != std::string::npos, GetParam().played) << r.soundLog;
}

// A CR alone is not enough for a tone line at the end of the file; it plays only when the LF
// follows too.
INSTANTIATE_TEST_SUITE_P(Endings, ToneLineAtTheEnd,
                         testing::Values(EndingCase{"no line end", "", false},
                                         EndingCase{"CR alone", "\r", false},
                                         EndingCase{"CR LF", "\r\n", true}),
                         NameOfCase());

TEST_F(ScriptTest, JumpRunsTheRestOfTheFileThenGoesOnWithoutWaiting) {
    // J does not leave at once: the lines below it still run, and B starts after them. The wv
    // keeps A's picture when B begins, so one shot can show the points of both screens.
    Write("A", Script({"J B", "P5 5", "wv"}));
    Write("B", Script({"P9 9", "U"}));
    Shot s = RunAndShoot("A");
    ASSERT_TRUE(s.Loaded());
    EXPECT_NE(s.At(5, 5), Black);
    EXPECT_NE(s.At(9, 9), Black);
}

struct KeepCase {
    const char* name;
    const char* keep;
    bool kept;
};

class KeepScreen : public ScriptTest, public testing::WithParamInterface<KeepCase> {};

// A turns palette register 1 white, and B then draws neighbouring points in colours 1 and 15. They
// look alike only if the register survived the change of screen, so the test needs no RGB values.
// The varied line stands before the jump, and both cases have the same number of lines.
TEST_P(KeepScreen, KeepsThePictureAndThePaletteForTheNextScreen) {
    const KeepCase& c = GetParam();
    Write("A", Script({"n1 63", "P3 3", c.keep, "J B"}));
    Write("B", Script({"O1", "P5 5", "O15", "P6 5", "U"}));
    Shot s = RunAndShoot("A");
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.At(3, 3) != Black, c.kept);
    EXPECT_EQ(s.At(5, 5) == s.At(6, 5), c.kept); // register 1 still white
}

INSTANTIATE_TEST_SUITE_P(Lines, KeepScreen,
                         testing::Values(KeepCase{"wv keeps", "wv", true},
                                         KeepCase{"a comment does not", ";", false}),
                         NameOfCase());

// The shot shows B going on at the line after its own include, without the point of C and without
// the last line of A. Compare the next test, where the included file has no include and no U, and
// A does go on.
TEST_F(ScriptTest, IncludeInsideAnIncludedFileResumesTheIncludedFile) {
    Write("A", Script({"P1 1", "I B", "P3 3"}));
    Write("B", Script({"P5 5", "I C", "P7 7", "U"}));
    Write("C", Script({"P9 9"}));
    Shot s = RunAndShoot("A");
    ASSERT_TRUE(s.Loaded());
    EXPECT_NE(s.At(1, 1), Black);
    EXPECT_NE(s.At(5, 5), Black);
    EXPECT_NE(s.At(7, 7), Black);
    EXPECT_EQ(s.At(3, 3), Black);
    EXPECT_EQ(s.At(9, 9), Black);
}

TEST_F(ScriptTest, IncludeResumesTheIncludingFile) {
    // The x stands where other scripts have a blank and is not part of the name: the file included
    // is B.
    Write("A", Script({"P1 1", "IxB", "P3 3"}));
    Write("B", Script({"P5 5"}));
    Shot s = RunAndShoot("A");
    ASSERT_TRUE(s.Loaded());
    EXPECT_NE(s.At(1, 1), Black);
    EXPECT_NE(s.At(5, 5), Black);
    EXPECT_NE(s.At(3, 3), Black);
}

// The l line sends the screen back to its start until a key comes. The first key ends the loop and
// lets 880 play; the second answers the wait at the end of the screen.
TEST_F(ScriptTest, LoopReplaysUntilAKey) {
    Write("SCREEN", Script({"S440 10", "", "l", "S880 10", ""}));
    RunResult r = Kestra("SCREEN", "wait 100\nkey x\nkey z\n");
    EXPECT_EQ(r.status, 0);
    int before = 0, after = 0;
    bool seen880 = false;
    for (const Tone& t : Tones(r.soundLog)) {
        // Tones of 440 are counted apart before and after the first 880, since one after it would
        // mean that the loop had started again.
        if (t.hz == 440) (seen880 ? after : before)++;
        if (t.hz == 880) seen880 = true;
    }
    // 100 ms hold about ten passes of a 10 ms tone; the lower bound of five leaves room for time
    // spent between the tones.
    EXPECT_GE(before, 5) << r.soundLog;
    EXPECT_TRUE(seen880);
    EXPECT_EQ(after, 0);
}

TEST_F(ScriptTest, SkipTwoLinesAndComments) {
    // Q passes over P1 1 and P3 3, so P5 5 is the first line that draws.
    Write("SCREEN", Script({"Q", "P1 1", "P3 3", "P5 5", "% P7 7"}));
    Shot s = RunAndShoot();
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.At(1, 1), Black);
    EXPECT_EQ(s.At(3, 3), Black);
    EXPECT_NE(s.At(5, 5), Black);
}

TEST_F(ScriptTest, StatusLineUsesTheBarColours) {
    // The point in the far corner, drawn in colour 4, is the reference for the band, so the test
    // does not depend on the RGB value of that colour. The pixel compared with it lies far to the
    // right of the short text.
    Write("SCREEN", Script({"a4 14", "r hello", "O4", "P639 349"}));
    Shot s = RunAndShoot();
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.At(600, 2), s.At(639, 349)); // the band is filled in bar colour 4
}

TEST_F(ScriptTest, ScrambledFileRunsLikeItsPlainForm) {
    std::string plain =
        Script({"O4", "RF10 10 60 40", "O15", "L1 1 100 100", "P71 1", "T3", "C200 100 30"});
    Write("PLAIN", plain);
    Shot a = RunAndShoot("PLAIN");
    ASSERT_TRUE(a.Loaded());
    // The scrambled copy is made by the separate scramble program from the same file that was just
    // run, so the two pictures can differ only through the scrambling and its undoing.
    ASSERT_EQ(RunChild({SCRAMBLE_BIN, "screen", Path("PLAIN"), Path("SCRAMBLD")}).status, 0);
    std::string scrambled = Read("SCRAMBLD");
    ASSERT_GT(scrambled.size(), 3u);
    EXPECT_EQ(uint8_t(scrambled[0]), 0xD1);
    // The plain command text must be gone, or a file copied with just a new first byte would pass.
    EXPECT_EQ(scrambled.find("RF10"), std::string::npos);
    Shot b = RunAndShoot("SCRAMBLD");
    ASSERT_TRUE(b.Loaded());
    EXPECT_EQ(a.rgb, b.rgb);
    // This point lies inside the filled box from (10, 10) to (60, 40), so the equality above is
    // not that of two blank pictures.
    EXPECT_NE(b.At(30, 20), Black);
}

// Lines no author writes, and bytes that are no text at all: the screen runs quietly.
struct HostileCase {
    const char* name;
    std::string script;
    bool waits = true; // the screen ends waiting for a key (else the chain ends at once)
};

class HostileLines : public ScriptTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileLines, RunQuietly) {
    const std::string& script = GetParam().script;
    // The added line break ends the script's last line whatever it holds, even the one of 40000
    // bytes, and an ordinary command follows it.
    Write("SCREEN", script + "\r\nP3 3\r\n");
    // The field takes the first key, so Enter must come before the shot, and the short wait lets
    // its release be seen. Without it, the later z would go to the field and not to the final
    // wait.
    const bool answer = script[0] == 'Y'; // the answer field, ended by Enter
    RunResult r =
        Kestra("SCREEN", std::string(answer ? "key Enter\nwait 10\n" : "") + "shot s\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // A shot exists only if the screen came to a wait. When the chain ends at once, the input is
    // left unread, and that is no error: the status is still 0.
    EXPECT_EQ(LoadShot("s").Loaded(), GetParam().waits);
}

// The script with nul bytes gives its length explicitly, as a string built from a plain literal
// would end at the first nul. Many of the numbers are -32768 and 32767, the ends of the signed
// 16-bit range, where sums and differences of coordinates no longer fit in 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Scripts, HostileLines,
    testing::Values(
        HostileCase{"nul and high bytes", std::string("P5 5\r\n\0\0\xff\xfe\x1a garbage\r\n", 22)},
        HostileCase{"blocks at the number limits",
                    "KC-32768 -32768 32767 32767 0 0\r\nKV32767 0 -32768 10 5 5\r\nKF0 0 32767 "
                    "20\r\n"},
        HostileCase{"sprite paths", "KA0 0 30000 30000 0\r\n1 1\r\n\r\nKA10 10 5 5 0\r\n"},
        HostileCase{"stretched spans",
                    "KZ-5 -5 -10 -10 0 0 -3 -3\r\nKZ0 0 199 199 0 0 199 199\r\n"},
        HostileCase{"shapes at the number limits",
                    "T255\r\nC320 175 32767\r\nE-32768 -32768 32767 32767\r\nB0 0 1000 1000 "
                    "-720 720\r\n"},
        HostileCase{"lines and fills at the number limits",
                    "L-32768 -32768 32767 32767\r\nd32767 -32768 -32768 32767 -1\r\nF-5 "
                    "-5\r\nF639 349\r\n"},
        HostileCase{"boxes and wipes inside out",
                    "RF-32768 -32768 32767 32767\r\nR 700 400 -700 -400\r\nwe0 0 -100 -100 "
                    "-5\r\n"},
        HostileCase{"palette pages and modes out of range",
                    "n-1 99 99 99\r\nm-5\r\nm99\r\nmo\r\nmo  99\r\nx\r\nxx\r\nx\r\nW0\r\nZ\r\n"},
        HostileCase{"text lines too long", "te10 10 DEFAULT\r\n" + std::string(300, 'A') +
                                               "\r\nti-5 -5 \r\n\r\ntv1 1 1 1\r\n"},
        HostileCase{"commands without operands", "I\r\nH\r\nHY \r\nQ\r\n"},
        // The jump leaves for a screen without a name: the chain ends there, with no wait.
        HostileCase{"jump without a name", "J\r\n", false},
        HostileCase{"one line of 40000 bytes", std::string(40000, 'L')},
        HostileCase{"answer field of negative length", "Yx1 1 -5\r\n"}),
    NameOfCase());

} // namespace

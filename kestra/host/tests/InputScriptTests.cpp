// The input file's lines and the keyboard's character set.
#include "host/Cp437.h"
#include "host/InputScript.h"

#include <gtest/gtest.h>

namespace {

// The check is non-fatal, so after a parse error the callers still get whatever events were
// stored; they must check the size before indexing.
std::vector<ScriptEvent> Parse(const std::string& text) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, &events, &error)) << error;
    return events;
}

// A key fills one of two fields: a plain key has its code page 437 code in character and 0 in
// extended, while an arrow or function key has 0 and then its extended code. So Up is 0, 72, the
// two values ReadKey hands out one after the other. The "enter" row shows that case does not
// matter there.
TEST(InputScript, KeyNamesGiveBiosCodes) {
    struct Case {
        const char* name;
        int character, extended;
    };
    const Case cases[] = {
        {"a", 'a', 0},   {";", ';', 0},       {"5", '5', 0},    {"#", '#', 0},    {"Enter", 13, 0},
        {"Esc", 27, 0},  {"Backspace", 8, 0}, {"Tab", 9, 0},    {"Space", 32, 0}, {"Up", 0, 72},
        {"Down", 0, 80}, {"Left", 0, 75},     {"Right", 0, 77}, {"Home", 0, 71},  {"End", 0, 79},
        {"PgUp", 0, 73}, {"PgDn", 0, 81},     {"Ins", 0, 82},   {"Del", 0, 83},   {"F1", 0, 59},
        {"F10", 0, 68},  {"F11", 0, 133},     {"F12", 0, 134},  {"enter", 13, 0}, {"é", 0x82, 0},
        {"½", 0xAB, 0},  {"█", 0xDB, 0},
    };
    for (const Case& c : cases) {
        auto events = Parse(std::string("key ") + c.name + "\n");
        // Fatal on purpose: events[0] below would be out of bounds if nothing was parsed.
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].kind, ScriptEventKind::Key);
        EXPECT_EQ(events[0].character, c.character) << c.name;
        EXPECT_EQ(events[0].extended, c.extended) << c.name;
    }
}

TEST(InputScript, TextIsOneKeyPerCharacterWithBlanksKept) {
    // One blank after "text" separates and the second is typed. The tab and blank at the end are
    // typed too, but the carriage return belongs to the line end.
    auto events = Parse("text  Zü 1\t \r\n");
    std::vector<int> typed;
    // Any event that is not a key becomes -1, which the expected list does not contain.
    for (const ScriptEvent& e : events)
        typed.push_back(e.kind == ScriptEventKind::Key ? e.character : -1);
    EXPECT_EQ(typed, (std::vector<int>{' ', 'Z', 0x81, ' ', '1', 9, ' '}));
    EXPECT_TRUE(Parse("text\n").empty());
    EXPECT_EQ(Parse("\xEF\xBB\xBFkey a\n").size(), 1u); // a byte order mark is skipped
}

TEST(InputScript, MouseWaitAndShotLines) {
    auto events = Parse("# comment\n\n   \nclick 10 -20\nclick 3 4 right\nclick 5 6 middle\n"
                        "move 7 8\npress left\nrelease\nwait 1500\nshot first-screen\n");
    // Eleven lines give eight events: the comment, the empty line and the blank line give none.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].kind, ScriptEventKind::Click);
    EXPECT_EQ(events[0].x, 10);
    // The parser keeps coordinates outside the screen; they are brought into range only when the
    // event is delivered.
    EXPECT_EQ(events[0].y, -20);
    EXPECT_EQ(events[0].buttons, MouseLeft);
    EXPECT_EQ(events[1].buttons, MouseRight);
    EXPECT_EQ(events[2].buttons, MouseMiddle);
    EXPECT_EQ(events[3].kind, ScriptEventKind::Move);
    EXPECT_EQ(events[3].y, 8);
    EXPECT_EQ(events[4].kind, ScriptEventKind::Press);
    EXPECT_EQ(events[4].buttons, MouseLeft);
    EXPECT_EQ(events[5].kind, ScriptEventKind::Release);
    EXPECT_EQ(events[6].kind, ScriptEventKind::Wait);
    EXPECT_EQ(events[6].ms, 1500u);
    EXPECT_EQ(events[7].kind, ScriptEventKind::Shot);
    EXPECT_EQ(events[7].name, "first-screen");
}

TEST(InputScript, WrongLinesAreReportedWithTheirNumber) {
    // Each entry breaks one rule: a missing, extra or malformed argument, an unknown word, or a
    // value out of range. A shot's name becomes a file name in the shots folder, so path
    // separators and ".." are refused.
    const char* wrong[] = {
        "key\n",        "key ab\n",
        "key F13\n",    "key a b\n",
        "click 1\n",    "click 1 2 top\n",
        "click x 2\n",  "click 1 2 left 3\n",
        "move 1 2 3\n", "move 99999 1\n",
        "press\n",      "press up\n",
        "release 3\n",  "wait\n",
        "wait -5\n",    "wait 10ms\n",
        "shot\n",       "shot a/b\n",
        "shot ..\n",    "shot ..\\x\n",
        "jump 1\n",     "text \xe2\x82\xac\n", // the euro sign is not in code page 437
    };
    for (const char* line : wrong) {
        std::vector<ScriptEvent> events;
        std::string error;
        // The valid first line makes the expected number 2, so a parser that reported a fixed 1
        // would fail.
        EXPECT_FALSE(ParseInputScript(std::string("key a\n") + line, &events, &error)) << line;
        EXPECT_EQ(error.rfind("2: ", 0), 0u) << line << " gave " << error;
    }
}

TEST(InputScript, LinesOfUpTo4096BytesAreRead) {
    // "text " and 4091 characters is 4096 bytes; a carriage return before the line end
    // counts too.
    const std::string longest = "text " + std::string(4091, 'x');
    // 1 key, 4091 typed characters and 1 more key make 4093; the last line counts although it has
    // no line end.
    EXPECT_EQ(Parse("key a\n" + longest + "\nkey b").size(), 4093u);
    // The first two are 4097 bytes long. The third has no line end at all, so the bound has to
    // hold without one being found.
    for (const std::string& line : {longest + "x\n", longest + "\r\n", std::string(100000, 0)}) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript("key a\n" + line, &events, &error));
        EXPECT_EQ(error, "2: the line is longer than 4096 bytes");
    }
}

TEST(Cp437, UnicodeAndRawBytes) {
    EXPECT_EQ(UnicodeToCp437('A'), 'A');
    EXPECT_EQ(UnicodeToCp437(0x00C7), 0x80);
    EXPECT_EQ(UnicodeToCp437(0x00A0), 0xFF);
    EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1); // beta shown as the sharp s
    // -1 means that the set has no such character; the line feed below gets it too, being a
    // control code.
    EXPECT_EQ(UnicodeToCp437(0x20AC), -1);
    EXPECT_EQ(UnicodeToCp437(0x0A), -1);
    uint32_t cp;
    bool raw;
    // The result is the number of bytes used: 2 for the accented letter, with the x left for the
    // next call.
    EXPECT_EQ(DecodeUtf8("\xc3\xa9x", &cp, &raw), 2);
    EXPECT_FALSE(raw);
    EXPECT_EQ(cp, 0xE9u);
    // A lone Latin-1 byte, a cut sequence and an overlong form are single raw bytes.
    for (const char* bad : {"\xe9", "\xe2\x82", "\xc0\xaf"}) {
        EXPECT_EQ(DecodeUtf8(bad, &cp, &raw), 1) << bad;
        EXPECT_TRUE(raw);
        // The cast matters where char is signed: 0xE9 would otherwise turn into a negative number.
        EXPECT_EQ(cp, static_cast<uint8_t>(bad[0]));
    }
}

} // namespace

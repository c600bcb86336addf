/*
 * Checks that bounded texts cut and clip instead of overrunning, and that number conversion
 * accepts or refuses a whole text.
 */
#include "common/Number.h"
#include "common/Text.h"

#include <gtest/gtest.h>

TEST(Text, LongerTextKeepsItsFirstCharacters) {
    Text<12> t = "ABCDEFGHIJKLMNOP";
    EXPECT_EQ(t.View(), "ABCDEFGHIJKL");
    t.Append('Z');
    EXPECT_EQ(t.Length(), 12);
    Text<60> wide = t;
    // Goes through a wider text first, so the cut to 8 comes from converting between capacities.
    Text<8> narrow = wide;
    EXPECT_EQ(narrow.View(), "ABCDEFGH");
    EXPECT_STREQ(narrow.CStr(), "ABCDEFGH");
}

TEST(Text, ColumnsAreOneBasedAndClipped) {
    Text<100> line = "tiHELLO";
    EXPECT_EQ(line.At(1), 't');
    EXPECT_EQ(line.Columns(3), "HELLO");
    EXPECT_EQ(line.Columns(3, 4), "HE");
    // The text has 7 characters, so a range starting at column 9 is empty.
    EXPECT_EQ(line.Columns(9), "");
    EXPECT_EQ(line.At(50), '\0');
}

TEST(ConvertNumber, Table) {
    struct Case {
        const char* text;
        int32_t value;
        bool ok;
    } cases[] = {
        {"123", 123, true},      {"  -45", -45, true},  {"+7", 7, true},
        {"$1F", 31, true},       {"$ff", 255, true},    {"", 0, false},
        {"-", 0, false},         {"12a", 0, false},     {"1 ", 0, false},
        {"$", 0, false},         {"$-1", 0, false},     {"99999", 99999, true},
        {"4294967295", -1, true}, {"x", 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, so a conversion that never sets it fails
        // the test.
        bool ok = !c.ok;
        EXPECT_EQ(ConvertNumber(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // The low 16 bits of 40000 read as signed give -25536.
    EXPECT_EQ(static_cast<int16_t>(ConvertNumber("40000")), 40000 - 65536);
}

// A fixture for the links out of screen A: the screens B and C each mark the screen with a
// point of their own and wait there, so one shot tells which of them a run reached.
#pragma once

#include "testing/headless_kestra.h"

class LinkTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Write("B", Script({"P5 5", "U"}));
        Write("C", Script({"P9 9", "U"}));
    }
    // The screen that screen A and the input led to: 'B', 'C', 'A' when neither (the chain
    // ended where it began and kestra waits for a key), '?' when both or no shot.
    char Reached(const std::string& screenA, const std::string& input) {
        Write("A", screenA);
        // The wait lets the loop see the buttons and keys of the choice released.
        RunResult r = Kestra("A", input + "wait 10\nshot s\nkey z\n");
        EXPECT_EQ(r.status, 0) << r.err; // 3: the screen asked for more input than given
        Shot s = LoadShot("s");
        if (!s.Loaded()) return '?';
        const Rgb black{0, 0, 0};
        const bool b = s.At(5, 5) != black, c = s.At(9, 9) != black;
        return b && c ? '?' : b ? 'B' : c ? 'C' : 'A';
    }
};

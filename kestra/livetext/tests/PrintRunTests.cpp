// The paper copy to a file standing in for LPT1.
#include "RunSupport.h"

namespace {

struct PrintCase {
    const char* name;
    bool scrambled;
};

// Test names and messages show the case by its name.
void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintTest : public LiveTextRun, public testing::WithParamInterface<PrintCase> {
  protected:
    // The file's text up to a Ctrl-Z, in the form of the case, and more text after it.
    void WriteText(const std::string& text) {
        std::string stored = text;
        if (GetParam().scrambled) {
            Write("PLAIN.TXT", text);
            EXPECT_EQ(std::system((std::string(SCRAMBLE_BIN) + " text " + Path("PLAIN.TXT") + " " +
                                   Path("STORED.TXT") + " >/dev/null")
                                      .c_str()),
                      0);
            stored = Read("STORED.TXT");
        }
        Write("NOTES.TXT", stored + "\x1a" + "never printed\r\n");
    }
};

TEST_P(PrintTest, EachLineWithAMarginOf8UpTo120CharactersAndCrLf) {
    std::string longLine;
    for (int i = 0; i < 130; i++)
        longLine += static_cast<char>('A' + i % 26);
    WriteText(longLine + "\r\nshort line\r\n\r\nL1 after an empty line\r\n");
    RunScreen(ViewerScreen("NOTES.TXT", 0), "key p\nkey y\nkey Esc\nkey z\n", "--printer lpt1.txt");
    const std::string margin(8, ' ');
    EXPECT_EQ(Read("lpt1.txt"), margin + longLine.substr(0, 112) + "\r\n" + margin +
                                    "short line\r\n" + margin + "\r\n" + margin +
                                    "L1 after an empty line\r\n");
}

INSTANTIATE_TEST_SUITE_P(Forms, PrintTest,
                         testing::Values(PrintCase{"Plain", false}, PrintCase{"Scrambled", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveTextRun, AnsweringNoPrintsNothing) {
    Write("NOTES.TXT", NumberedText(20));
    RunScreen(ViewerScreen("NOTES.TXT", 0), "key p\nkey n\nkey Esc\nkey z\n", "--printer lpt1.txt");
    EXPECT_EQ(Read("lpt1.txt"), "");
}

// No printer: its message, nothing printed, and the Esc that dismisses the message does
// not close the viewer.
TEST_F(LiveTextRun, APrinterThatIsNotReadyPrintsNothingAndTheViewerGoesOn) {
    Write("NOTES.TXT", NumberedText(20));
    RunScreen(ViewerScreen("NOTES.TXT", 0),
              "key p\nkey y\nkey Esc\nkey Down\nshot s\nkey Esc\nkey z\n",
              "--printer missing/lpt1.txt");
    EXPECT_FALSE(Exists("missing/lpt1.txt"));
    EXPECT_TRUE(SameScreen(Taken("s"), Reference(NumberedRows(2, Rows, 20))));
}

} // namespace

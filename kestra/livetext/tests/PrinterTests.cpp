// What the paper copy tells the user about the printer.
#include <gtest/gtest.h>

#include <filesystem>

#include "Support.h"
#include "dos/printer.h"
#include "livetext/LiveText.h"
#include "livetext/View.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/TextFiles.h"

namespace {

// The printer's port status, as the BIOS query sees it, and what printing does with it.
struct StatusCase {
    const char* name;
    int port;
    const char* message; // "" when the printer is ready and the text is printed
};

// Test names and messages show the case by its name.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

const StatusCase StatusCases[] = {
    {"Ready", 0xD8, ""},
    {"ReadyButOutOfPaper", 0xF8, "Printer out of paper"},
    {"SwitchedOff", 0x00, "Problem with printer"},
    {"OffLine", 0xC8, "Problem with printer"},
    {"Busy", 0x58, "Problem with printer"},
    {"InError", 0xD0, "Problem with printer"},
};

class PrinterStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(PrinterStatusTest, GivesItsMessage) {
    const uint8_t bios = printer_bios_status_from_port(GetParam().port);
    const int16_t status = PrinterStatusFromBits(bios, bios);
    EXPECT_EQ(status > 1 ? PrinterProblemText(status) : "", GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Ports, PrinterStatusTest, testing::ValuesIn(StatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No printer at all: the message box says so, over the viewer's window, and goes again.
TEST(PrinterProblemTest, ANotReadyPrinterGetsItsMessageBoxAndNothingIsPrinted) {
    char folder[] = "/tmp/kestra-livetext-printer-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const std::string printer = shots + "/no/such/folder/lpt1";
    RunHeadless({"--shots", shots, "--printer", printer},
                "key p\nkey y\nshot problem\nkey x\nkey Esc\nshot reference\nkey x\n", [] {
                    StartInMode(16);
                    OpenPrinterChannel();
                    EnterTempFolder();
                    WriteFile("T.TXT", NumberedLines(20));
                    RunLiveText(40, 40, 600, 190, "T.TXT", "", 0);
                    EXPECT_TRUE(Viewer.Closed);
                    ClearMessageLines();
                    AddMessageLine("Problem with printer");
                    AddMessageLine("Press any key..");
                    NoticeBox(-1, -1, true);
                });
    const Picture problem = LoadPicture(shots + "/problem.png");
    const Picture reference = LoadPicture(shots + "/reference.png");
    std::filesystem::remove_all(shots);
    ASSERT_TRUE(problem.Loaded() && reference.Loaded());
    EXPECT_TRUE(problem.rgb == reference.rgb);
}

} // namespace

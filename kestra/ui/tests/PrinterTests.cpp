#include <gtest/gtest.h>

#include <filesystem>

#include "HeadlessCase.h"
#include "dos/printer.h"
#include "testing/temp_folder.h"
#include "ui/TextFiles.h"

namespace {

// Parallel-port status registers as LPGETSTATUS reads them: bit 7 not busy, bit 6
// acknowledge (active low), bit 5 paper out, bit 4 selected, bit 3 error (active low).
TEST(PrinterStatus, FromThePortStatusBits) {
    struct Case {
        int port;
        int16_t status;
        const char* what;
    };
    const Case cases[] = {
        {0xD8, 1, "ready"},
        {0xDF, 1, "ready, unused low bits set"},
        {0xF8, 2, "ready but out of paper"},
        {0x58, 3, "busy"},
        {0xD0, 3, "error"},
        {0xC8, 3, "not selected (off line)"},
        {0x78, 3, "busy, out of paper"},
        {0x00, 3, "nothing attached"},
    };
    for (const auto& c : cases) {
        const uint8_t bios = printer_bios_status_from_port(c.port);
        EXPECT_EQ(PrinterStatusFromBits(bios, bios), c.status) << c.what;
    }
    EXPECT_EQ(printer_bios_status_from_port(0xD8), 0x90); // not busy, selected
    EXPECT_EQ(printer_bios_status_from_port(0x90), 0xD8); // error and acknowledge active
}

TEST(PrinterStatus, AFileIsAReadyPrinterAndNothingIsNotReady) {
    TempFolder folder;
    const std::string out = folder.Path("lpt1.txt");
    WriteFile(out, "before\r\n");
    RunHeadless({"--printer", out}, "", [] {
        OpenPrinterChannel();
        EXPECT_EQ(PrinterStatus(), 1);
        EXPECT_TRUE(WritePrinterLine("        a printed line"));
    });
    EXPECT_EQ(ReadFile(out), "before\r\n        a printed line\r\n"); // appended
    // A device that takes bytes without a status.
    RunHeadless({"--printer", "/dev/null"}, "", [] {
        OpenPrinterChannel();
        EXPECT_EQ(PrinterStatus(), 1);
        EXPECT_TRUE(WritePrinterLine("x"));
    });
    // Nothing can be opened: not ready, and writes fail.
    const std::string missing = folder.Path("no/such/folder/lpt1");
    RunHeadless({"--printer", missing}, "", [] {
        OpenPrinterChannel();
        EXPECT_EQ(PrinterStatus(), 3);
        EXPECT_FALSE(WritePrinterLine("x"));
    });
    // A missing device is not created as a file.
    RunHeadless({"--printer", "/dev/kestra-no-such-printer"}, "", [] {
        OpenPrinterChannel();
        EXPECT_EQ(PrinterStatus(), 3);
    });
    EXPECT_FALSE(std::filesystem::exists("/dev/kestra-no-such-printer"));
}

} // namespace

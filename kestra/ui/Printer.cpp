// LPT1: the channel opened at start-up, the BIOS status query and the printed lines.
#include "dos/printer.h"
#include "host/Host.h"
#include "ui/TextFiles.h"

namespace {

// BIOS printer status bits.
enum : uint8_t { NotBusy = 0x80, OutOfPaper = 0x20, Selected = 0x10, IoError = 0x08 };

} // namespace

void OpenPrinterChannel() {
    printer_open(HostPrinterPath());
}

int16_t PrinterStatusFromBits(uint8_t first, uint8_t second) {
    const bool ready = (first & NotBusy) && (first & Selected) && !(first & IoError);
    if (!ready) return 3;
    return (second & OutOfPaper) ? 2 : 1;
}

// The status is read once for "ready" and, when ready, again for the paper.
int16_t PrinterStatus() {
    const uint8_t first = printer_bios_status();
    const uint8_t second = (PrinterStatusFromBits(first, 0) == 3) ? 0 : printer_bios_status();
    return PrinterStatusFromBits(first, second);
}

bool WritePrinterLine(std::string_view text) {
    return printer_write(text.data(), static_cast<int>(text.size())) && printer_write("\r\n", 2);
}

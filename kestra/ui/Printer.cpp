// LPT1: the channel opened at start-up, the BIOS status query and the printed lines.
#include "host/printer.h"
#include "host/Host.h"
#include "ui/TextFiles.h"

namespace {

// BIOS printer status bits.
enum : uint8_t { NotBusy = 0x80, OutOfPaper = 0x20, Selected = 0x10, IoError = 0x08 };

} // namespace

void OpenPrinterChannel() {
    printer_open(HostPrinterPath());
}

int16_t PrinterStatus() {
    const uint8_t status = printer_bios_status();
    const bool ready = (status & NotBusy) && (status & Selected) && !(status & IoError);
    if (!ready) return 3;
    return (printer_bios_status() & OutOfPaper) ? 2 : 1;
}

bool WritePrinterLine(std::string_view text) {
    return printer_write(text.data(), static_cast<int>(text.size())) && printer_write("\r\n", 2);
}

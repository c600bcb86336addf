// The paper copy: the whole file, read again as a DOS text file, goes to LPT1 line by
// line with a left margin, in plain form.
#include "livetext/LiveText.h"
#include "livetext/View.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/TextFiles.h"

namespace {

constexpr int PrintedWidth = 120; // the margin and the line together
constexpr std::string_view Margin = "        ";

void PrintFile() {
    AssignListTextFile(Viewer.FileName.View());
    OpenListTextFile();
    if (IoResult() != 0) return;
    ClearMessageLines();
    if (Viewer.ShowHints) ShowStatusLine("Printing, please wait...");
    bool first = true;
    while (!ListTextFileEnd()) {
        // The marker of a scrambled file stands before the first line's characters.
        const int skip = first && Viewer.Scrambled ? 2 : 0;
        char read[PrintedWidth + 3];
        const int length = ReadListTextLine(read, PrintedWidth + skip);
        first = false;
        Text<PrintedWidth> line = Margin;
        for (int i = skip; i < length; i++) {
            const uint8_t b = static_cast<uint8_t>(read[i]);
            line.Append(static_cast<char>(Viewer.Scrambled ? UnscrambleChar(b) : b));
        }
        if (!WritePrinterLine(line.View())) break;
    }
    IoResult();
    CloseListTextFile();
}

} // namespace

std::string_view PrinterProblemText(int16_t status) {
    return status == 2 ? "Printer out of paper" : "Problem with printer";
}

void PrintLiveText() {
    ClearMessageLines();
    AddMessageLine("Is printer ready & on-line? (y/n)");
    ConfirmBox(-1, -1, true);
    if (SelectPressed) {
        const int16_t status = PrinterStatus();
        if (status > 1) {
            ClearMessageLines();
            AddMessageLine(PrinterProblemText(status));
            AddMessageLine("Press any key..");
            NoticeBox(-1, -1, true);
        } else {
            PrintFile();
        }
    }
    // Also after the printer's message, whose Esc must not end the viewer and after which
    // the hints come back.
    ClearStatusLine();
    FlushInput();
    ShowLiveTextHints();
    SetJustify(-1, 1);
}

// The screen list and the resume file.
#include "navigation/ScreenList.h"

#include <charconv>

#include "common/Number.h"
#include "engine/Script.h"
#include "navigation/RunLoop.h"
#include "ui/TextFiles.h"

// Loading reads one name per line into slots 1 upward and, when it found any, puts ScreenIndex on
// the first; resuming and saving carry that index through a one-line file. All three work on the
// one ListTextFile, so each closes it before returning once it is open.
Text<12> ScreenList[MaxScreens + 1];
uint8_t ScreenCount = 0;
bool ScreenListFailed = false;

namespace {

constexpr const char* ResumeFileName = "resume";

} // namespace

void LoadScreenList(std::string_view fileName) {
    ScreenListFailed = false;
    AssignListTextFile(fileName);
    OpenListTextFile();
    if (IoResult() != 0) {
        ScreenListFailed = true;
        return;
    }
    int n = 1;
    while (!ListTextFileEnd() && n <= MaxScreens) {
        ReadListTextLine(ScreenList[n]);
        // An empty line leaves n alone, so the next read overwrites its slot: "A", "", "B" fill
        // slots 1 and 2.
        if (!ScreenList[n].Empty()) n++;
    }
    CloseListTextFile();
    ScreenCount = static_cast<uint8_t>(n - 1);
    if (ScreenCount == 0)
        ScreenListFailed = true;
    else
        ScreenIndex = 1;
}

void ReadResumeFile() {
    AssignListTextFile(ResumeFileName);
    OpenListTextFile();
    if (IoResult() != 0) return;
    ReadListTextLine(ScriptLine);
    CloseListTextFile();
    // Whatever the conversion gives, a failure's 0 included: the run loop brings it into
    // the list's range.
    ScreenIndex = static_cast<uint8_t>(ConvertNumber(ScriptLine.View()));
}

void WriteResumeFile() {
    AssignListTextFile(ResumeFileName);
    CreateListTextFile();
    if (IoResult() != 0) return;
    char digits[4];
    // ScreenIndex has three digits at most (255), so the four characters always suffice.
    auto end = std::to_chars(digits, digits + sizeof digits, unsigned{ScreenIndex}).ptr;
    WriteListTextLine(std::string_view(digits, static_cast<size_t>(end - digits)));
    CloseListTextFile();
}

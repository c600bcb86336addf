// The text file of a Live Text window and the part of it held in memory: a buffer of 9000
// bytes that is loaded at the start or the end of the file and slides through it in steps
// of up to 3000 bytes, keeping the text at the top of the window where it was.
#include <algorithm>
#include <climits>
#include <cstring>

#include "common/Text.h"
#include "dos/dos_file.h"
#include "livetext/LiveText.h"
#include "livetext/View.h"
#include "ui/Input.h"
#include "ui/Memory.h"
#include "ui/MessageBox.h"
#include "ui/TextFiles.h"

LiveTextView Viewer = {};

namespace {

// Reads up to n bytes from the file offset into dest; what cannot be read stays as it
// was (the caller filled it with spaces). The count read, 0 after an error.
int32_t ReadAt(int32_t offset, uint8_t* dest, int32_t n) {
    if (n <= 0 || !dos_seek(Viewer.File, static_cast<uint32_t>(offset))) return 0;
    return std::max<int32_t>(0, dos_read(Viewer.File, dest, static_cast<uint32_t>(n)));
}

void FillWithSpaces(uint8_t* from, int32_t n) {
    if (n > 0) std::memset(from, ' ', static_cast<size_t>(n));
}

void SetLastIndex(int32_t index) {
    Viewer.LastIndex = static_cast<uint16_t>(std::clamp<int32_t>(index, 0, LiveTextBufferSize - 1));
}

} // namespace

uint8_t UnscrambleChar(uint8_t b) {
    return b == 13 || b == LineFeed ? b : DecodeScrambledChar(b);
}

bool OpenLiveTextFile(std::string_view fileName) {
    Viewer.FileName = TrimTrailingBlanks(fileName);
    Viewer.File = -1;
    Viewer.Closed = true;
    if (Viewer.FileName.Empty()) return false;
    const int file = dos_open_read(Viewer.FileName.CStr());
    if (file < 0) return false;
    uint8_t mark[2] = {0, 0};
    const int32_t got = dos_read(file, mark, 2);
    if (got < 0) { // not a file that can be read, a folder for one
        dos_close(file);
        return false;
    }
    Viewer.File = file;
    Viewer.FileSize =
        static_cast<int32_t>(std::clamp<int64_t>(dos_file_length(file), 0, INT32_MAX));
    Viewer.Scrambled = got == 2 && mark[0] == ScrambleMark1 && mark[1] == ScrambleMark2;
    Viewer.Buffer = TakeMemory(LiveTextBufferSize);
    FillWithSpaces(Viewer.Buffer, LiveTextBufferSize);
    Viewer.BufferStart = 0;
    Viewer.LastIndex = 0;
    Viewer.MoreAfter = false;
    Viewer.TopPos = 0;
    Viewer.AtEnd = false;
    Viewer.Closed = false;
    return true;
}

uint8_t PlainByte(int32_t i) {
    const uint8_t b = Viewer.Buffer[i];
    return Viewer.Scrambled ? UnscrambleChar(b) : b;
}

void LoadTextStart() {
    Viewer.MoreAfter = true;
    Viewer.BufferStart = 0;
    Viewer.LastIndex = LastIndexOpen;
    FillWithSpaces(Viewer.Buffer, LiveTextBufferSize);
    Viewer.ReadCount = static_cast<uint16_t>(ReadAt(0, Viewer.Buffer, LiveTextBufferSize));
    if (Viewer.ReadCount < LiveTextBufferSize) {
        Viewer.MoreAfter = false;
        SetLastIndex(Viewer.ReadCount - 1);
    }
    Viewer.TopPos = 0;
}

void LoadTextEnd() {
    Viewer.BufferStart =
        Viewer.FileSize > LiveTextBufferSize - 1 ? Viewer.FileSize - LiveTextBufferSize : 0;
    FillWithSpaces(Viewer.Buffer, LiveTextBufferSize);
    Viewer.ReadCount =
        static_cast<uint16_t>(ReadAt(Viewer.BufferStart, Viewer.Buffer, LiveTextBufferSize));
    Viewer.MoreAfter = false;
    SetLastIndex(Viewer.ReadCount - 1);
    Viewer.TopPos = Viewer.LastIndex;
    if (IsLineFeed(Viewer.TopPos)) Viewer.TopPos--;
}

// The bytes from index n - 1 move to the front and the freed end is read from the file;
// the byte that stood at index 8998 is read again. The last index, 8999, is not refilled,
// which is why the scanning stops before it while the file goes on.
void SlideForward() {
    if (!Viewer.MoreAfter) return;
    const int32_t keep = Viewer.BufferStart + (LiveTextBufferSize - 2);
    const int32_t n = std::min(Viewer.FileSize - keep, SlideStep);
    if (n < 1) { // the file ends within the buffer after all
        Viewer.MoreAfter = false;
        SetLastIndex(LiveTextBufferSize - 2);
        return;
    }
    uint8_t* const buffer = Viewer.Buffer;
    std::memmove(buffer, buffer + n - 1, static_cast<size_t>(LiveTextBufferSize - n));
    FillWithSpaces(buffer + LiveTextBufferSize - 1 - n, n);
    ReadAt(keep, buffer + LiveTextBufferSize - 1 - n, n);
    FlushInput();
    if (n < SlideStep) {
        Viewer.MoreAfter = false;
        SetLastIndex(LiveTextBufferSize - 2);
    }
    Viewer.BufferStart += n - 1;
    Viewer.TopPos -= n - 1;
}

void SlideBack() {
    if (Viewer.BufferStart < 1) return;
    const int32_t n = std::min(Viewer.BufferStart, SlideStep);
    Viewer.MoreAfter = true;
    Viewer.LastIndex = LastIndexOpen;
    uint8_t* const buffer = Viewer.Buffer;
    std::memmove(buffer + n, buffer, static_cast<size_t>(LiveTextBufferSize - n));
    FillWithSpaces(buffer, n);
    Viewer.BufferStart -= n;
    ReadAt(Viewer.BufferStart, buffer, n);
    FlushInput();
    Viewer.TopPos += n;
}

void CloseLiveText() {
    if (Viewer.Closed) return;
    FlushInput();
    dos_close(Viewer.File);
    Viewer.File = -1;
    Viewer.Closed = true;
    if (Viewer.ShowHints) ClearStatusLine();
}

void ReleaseLiveText() {
    CloseLiveText();
    GiveMemory(Viewer.Buffer);
}

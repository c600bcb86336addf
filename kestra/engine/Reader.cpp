// The screen file reader: one 16 KB buffer refilled from the file, CR ends a line, LF is
// dropped, a line keeps its first 100 characters; the scrambled form is decoded line by
// line. NextNumber reads the blank-separated numeric tokens of a line.
#include <cstring>

#include "common/Number.h"
#include "dos/dos_file.h"
#include "engine/Script.h"
#include "engine/TextCommands.h"
#include "graphics/Kit.h"
#include "ui/MessageBox.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

Text<ScriptLineLength> ScriptLine;
uint8_t ParsePos = 2;
int16_t Coord[9];

uint8_t* ReadBuffer = nullptr;
int BufferPos = ReadBufferSize;
bool BufferHeld = false;
int32_t BytesLeft = 0;
bool LoopMode = false;
bool ScrambledFile = false;
Text<ScreenNameLength> ScriptFileName;
int32_t ScriptLineNumber = 0;
int32_t LinesTaken = 0;

static int ScriptFile = -1;
static int32_t ScriptFileSize = 0;
// The lines taken before the first byte of the buffer, and those the replay of "l" took.
static int32_t LinesBeforeBuffer = 0;
static int32_t LinesReplayed = 0;

static void AcquireBuffer() {
    if (BufferHeld) return;
    // Zeroed, so that a replay past the data read never sees stale line ends.
    ReadBuffer = new uint8_t[ReadBufferSize]();
    BufferHeld = true;
}

void OpenScript(std::string_view name) {
    AnswerTaken = false;
    if (ScriptFile >= 0 || BufferHeld) CloseScript();
    DropStatusLine();

    Text<255> dosName(TrimTrailingBlanks(name));
    ScriptFileName = dosName;
    LinesTaken = 0;
    ScriptLineNumber = 0;
    // Only a regular file opens: a folder, a FIFO or a device reads as missing.
    ScriptFile = dos_open_read(dosName.CStr());
    AcquireBuffer();
    BytesLeft = 0;
    ScriptFileSize = 0;
    ScrambledFile = false;
    if (ScriptFile < 0) return;

    const int64_t size = dos_read_bound(ScriptFile);
    ScriptFileSize = static_cast<int32_t>(size < 0 || size > INT32_MAX ? 0 : size);
    BytesLeft = ScriptFileSize;
    BufferPos = ReadBufferSize;
    uint8_t first = 0;
    if (dos_read(ScriptFile, &first, 1) != 1) first = 0;
    dos_seek(ScriptFile, 0);
    ScrambledFile = ScriptFileSize > 2 && first == 0xD1;
    ScriptLine = "  ";
    SetColor(15);
}

void CloseScript() {
    if (ScriptFile >= 0) dos_close(ScriptFile);
    ScriptFile = -1;
    if (BufferHeld) {
        delete[] ReadBuffer;
        ReadBuffer = nullptr;
        BufferHeld = false;
    }
}

void ReleaseReadBuffer() {
    // The loop of "l" replays the buffer's contents, so it keeps them.
    if (LoopMode || !BufferHeld) return;
    delete[] ReadBuffer;
    ReadBuffer = nullptr;
    BufferHeld = false;
}

void ReacquireReadBuffer() {
    if (LoopMode && BufferHeld) return;
    AcquireBuffer();
    RepositionScript();
}

void RepositionScript() {
    if (ScriptFile >= 0) dos_seek(ScriptFile, static_cast<uint32_t>(ScriptFileSize - BytesLeft));
    BufferPos = ReadBufferSize;
}

static void FillBuffer() {
    if (ScriptFile < 0) return;
    LinesBeforeBuffer = LinesTaken;
    // A short read leaves the rest of the buffer as it was.
    dos_read(ScriptFile, ReadBuffer, ReadBufferSize);
}

void ReadScriptLine() {
    ScriptLine.Clear();
    if (BytesLeft <= 0 || !BufferHeld) return;
    ScriptLineNumber = (LoopMode ? LinesReplayed : LinesTaken) + 1;
    for (;;) {
        BufferPos++;
        if (!LoopMode) BytesLeft--;
        if (BufferPos > ReadBufferSize) {
            if (LoopMode) {
                // The replay ran past the end of the buffer without meeting its "l" line
                // again: nothing can bring it back, so the script ends here.
                LoopMode = false;
                BytesLeft = 0;
                break;
            }
            FillBuffer();
            BufferPos = 1;
        }
        uint8_t b = ReadBuffer[BufferPos - 1];
        if (b == 13) {
            ++(LoopMode ? LinesReplayed : LinesTaken);
            break;
        }
        if (b != 10) ScriptLine.Append(static_cast<char>(b));
        if (BytesLeft <= 0) break;
    }
    if (ScrambledFile)
        for (int i = 0; i < ScriptLine.Length(); i++)
            ScriptLine.Set(
                i, static_cast<char>(DecodeScrambledChar(static_cast<uint8_t>(ScriptLine[i]))));
}

void ReplayBuffer() {
    BufferPos = 0;
    LinesReplayed = LinesBeforeBuffer;
}

int16_t NextNumber() {
    Text<NumberTokenLength> token;
    while (ParsePos <= ScriptLine.Length() && ScriptLine.At(ParsePos) != ' ') {
        token.Append(ScriptLine.At(ParsePos));
        ParsePos++;
    }
    ParsePos++;
    bool ok = false;
    int32_t value = ConvertNumber(token.View(), &ok);
    StatusCode = ok ? 0 : 1;
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

void ReadCommandNumbers() {
    for (int i = 1; i <= CommandInHand->numbers; i++)
        Coord[i] = NextNumber();
}

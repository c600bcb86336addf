// The two shared DOS text files. Errors never stop the program: they are kept as a pending
// I/O result code for the caller, and while one is pending further reads and writes of
// that kind do nothing, so that a failed file simply reads as ended.
#include "ui/TextFiles.h"

#include <cerrno>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/dos_name.h"
#include "dos/temp_file.h"

namespace {

constexpr int CtrlZ = 26;
constexpr int NoByte = -1;

struct TextSlot {
    Text<255> Name;
    bool Assigned = false;
    int File = -1;
    bool Writing = false;
    // Reading: a block of the file and the place in it. A read error ends the file.
    uint8_t Block[4096];
    int Held = 0, Taken = 0;
    bool ReadFailed = false;
    // Writing goes to a temporary file in the same folder, renamed onto Path when closed:
    // the old file stays whole until the new one is, and a link there is replaced, never
    // written through.
    char Path[1024];
    char Temp[TEMP_PATH_SIZE];
};

TextSlot ListSlot;
TextSlot ScreenSlot;
int16_t PendingIo = 0;

void SetIoError(int16_t code) {
    if (PendingIo == 0) PendingIo = code;
}

int16_t OpenErrorFromErrno(int error) {
    switch (error) {
    case ENOENT: return dos_not_found;
    case ENOTDIR: return dos_path_not_found;
    default: return dos_access_denied;
    }
}

// Closes the slot; the code of the close (0, or 103 when it was not open).
int16_t CloseSlot(TextSlot& slot) {
    if (slot.File < 0) return dos_file_not_open;
    bool failed = !dos_close(slot.File);
    slot.File = -1;
    if (!slot.Writing) return failed ? dos_disk_read_error : 0;
    if (failed || !temp_commit(slot.Temp, slot.Path)) {
        temp_discard(slot.Temp);
        return dos_disk_write_error;
    }
    return 0;
}

void AssignSlot(TextSlot& slot, std::string_view name) {
    PendingIo = 0;
    CloseSlot(slot);
    slot.Name = name;
    slot.Assigned = true;
}

void OpenSlot(TextSlot& slot, bool forWriting) {
    CloseSlot(slot);
    if (!slot.Assigned) return SetIoError(dos_file_not_assigned);
    if (!dos_resolve(slot.Name.CStr(), slot.Path, sizeof slot.Path, forWriting))
        return SetIoError(forWriting ? dos_path_not_found : dos_not_found);
    // Only a regular file is read: a folder, a FIFO or a device is refused at once.
    slot.File =
        forWriting ? temp_create(slot.Path, "kestra", slot.Temp) : dos_open_read_path(slot.Path);
    if (slot.File < 0) return SetIoError(OpenErrorFromErrno(errno));
    slot.Writing = forWriting;
    slot.Held = slot.Taken = 0;
    slot.ReadFailed = false;
}

bool ReadableSlot(TextSlot& slot) {
    if (PendingIo != 0) return false;
    if (slot.File < 0) {
        SetIoError(dos_file_not_open);
        return false;
    }
    if (slot.Writing) {
        SetIoError(dos_not_open_for_input);
        return false;
    }
    return true;
}

// The next byte without taking it; NoByte at the end of the file and at a Ctrl-Z.
int PeekByte(TextSlot& slot) {
    if (slot.Taken == slot.Held && !slot.ReadFailed) {
        const int32_t got = dos_read(slot.File, slot.Block, sizeof slot.Block);
        slot.ReadFailed = got < 0;
        slot.Held = got < 0 ? 0 : got;
        slot.Taken = 0;
    }
    if (slot.Taken == slot.Held) return NoByte;
    const int c = slot.Block[slot.Taken];
    return c == CtrlZ ? NoByte : c;
}

void TakeByte(TextSlot& slot) {
    slot.Taken++;
}

int ReadSlotLine(TextSlot& slot, char* out, int capacity) {
    if (!ReadableSlot(slot)) return 0;
    int length = 0;
    for (;;) {
        const int c = PeekByte(slot);
        if (c == NoByte) break;
        TakeByte(slot);
        if (c == '\n') break;
        if (c == '\r') {
            if (PeekByte(slot) == '\n') TakeByte(slot);
            break;
        }
        if (length < capacity) out[length++] = static_cast<char>(c);
    }
    if (slot.ReadFailed) SetIoError(dos_disk_read_error);
    out[length] = '\0';
    return length;
}

bool SlotAtEnd(TextSlot& slot) {
    if (!ReadableSlot(slot)) return true;
    return PeekByte(slot) == NoByte;
}

} // namespace

int16_t IoResult() {
    const int16_t code = PendingIo;
    PendingIo = 0;
    return code;
}

void AssignListTextFile(std::string_view name) {
    AssignSlot(ListSlot, name);
}

void AssignScreenTextFile(std::string_view name) {
    AssignSlot(ScreenSlot, name);
}

void OpenListTextFile() {
    PendingIo = 0;
    OpenSlot(ListSlot, false);
}

void OpenScreenTextFile() {
    PendingIo = 0;
    OpenSlot(ScreenSlot, false);
}

void CreateListTextFile() {
    PendingIo = 0;
    OpenSlot(ListSlot, true);
}

int16_t CloseListTextFile() {
    PendingIo = 0;
    return CloseSlot(ListSlot);
}

int16_t CloseScreenTextFile() {
    PendingIo = 0;
    return CloseSlot(ScreenSlot);
}

int ReadListTextLine(char* out, int capacity) {
    return ReadSlotLine(ListSlot, out, capacity);
}

int ReadScreenTextLine(char* out, int capacity) {
    return ReadSlotLine(ScreenSlot, out, capacity);
}

bool ListTextFileEnd() {
    return SlotAtEnd(ListSlot);
}

void WriteListTextLine(std::string_view text) {
    if (PendingIo != 0) return;
    if (ListSlot.File < 0) return SetIoError(dos_file_not_open);
    if (!ListSlot.Writing) return SetIoError(dos_not_open_for_output);
    const bool ok = dos_write(ListSlot.File, text.data(), static_cast<uint32_t>(text.size())) &&
                    dos_write(ListSlot.File, "\r\n", 2);
    if (!ok) SetIoError(dos_disk_write_error);
}

// The scrambling shift and the three decoded values that stand for the blank, the
// digit 1 and the capital L; the authoring tool writes them this way.
constexpr uint8_t ScrambleShift = 7;

uint8_t DecodeScrambledChar(uint8_t b) {
    uint8_t d = static_cast<uint8_t>(b - ScrambleShift);
    switch (d) {
    case 0x10: return ' ';
    case 0x11: return '1';
    case 0x12: return 'L';
    default: return d;
    }
}

char UpperCaseChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

Text<255> UpperCaseText(std::string_view text) {
    Text<255> copy;
    for (char c : text)
        copy.Append(UpperCaseChar(c));
    return copy;
}

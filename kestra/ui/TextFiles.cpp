// The two shared DOS text files. Errors never stop the program: they are kept as a pending
// I/O result code for the caller, and while one is pending further reads and writes of
// that kind do nothing, so that a failed file simply reads as ended.
#include "ui/TextFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "dos/dos_error.h"
#include "dos/dos_name.h"

namespace {

constexpr int CtrlZ = 26;

struct TextSlot {
    Text<255> Name;
    bool Assigned = false;
    std::FILE* File = nullptr;
    bool Writing = false;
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
    if (slot.File == nullptr) return dos_file_not_open;
    const bool failed = std::fclose(slot.File) != 0;
    slot.File = nullptr;
    return failed ? (slot.Writing ? dos_disk_write_error : dos_disk_read_error) : 0;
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
    char path[1024];
    if (!dos_resolve(slot.Name.CStr(), path, sizeof path, forWriting))
        return SetIoError(forWriting ? dos_path_not_found : dos_not_found);
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return SetIoError(dos_access_denied);
    slot.File = std::fopen(path, forWriting ? "wb" : "rb");
    if (slot.File == nullptr) return SetIoError(OpenErrorFromErrno(errno));
    slot.Writing = forWriting;
}

bool ReadableSlot(TextSlot& slot) {
    if (PendingIo != 0) return false;
    if (slot.File == nullptr) {
        SetIoError(dos_file_not_open);
        return false;
    }
    if (slot.Writing) {
        SetIoError(dos_not_open_for_input);
        return false;
    }
    return true;
}

// The next byte without taking it; EOF at the end of the file and at a Ctrl-Z.
int PeekByte(std::FILE* file) {
    const int c = std::fgetc(file);
    if (c == EOF) return EOF;
    std::ungetc(c, file);
    return c == CtrlZ ? EOF : c;
}

int ReadSlotLine(TextSlot& slot, char* out, int capacity) {
    if (!ReadableSlot(slot)) return 0;
    int length = 0;
    for (;;) {
        const int c = PeekByte(slot.File);
        if (c == EOF) break;
        std::fgetc(slot.File);
        if (c == '\n') break;
        if (c == '\r') {
            if (PeekByte(slot.File) == '\n') std::fgetc(slot.File);
            break;
        }
        if (length < capacity) out[length++] = static_cast<char>(c);
    }
    if (std::ferror(slot.File)) SetIoError(dos_disk_read_error);
    out[length] = '\0';
    return length;
}

bool SlotAtEnd(TextSlot& slot) {
    if (!ReadableSlot(slot)) return true;
    return PeekByte(slot.File) == EOF;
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

bool ScreenTextFileEnd() {
    return SlotAtEnd(ScreenSlot);
}

void WriteListTextLine(std::string_view text) {
    if (PendingIo != 0) return;
    if (ListSlot.File == nullptr) return SetIoError(dos_file_not_open);
    if (!ListSlot.Writing) return SetIoError(dos_not_open_for_output);
    const bool ok = std::fwrite(text.data(), 1, text.size(), ListSlot.File) == text.size() &&
                    std::fputs("\r\n", ListSlot.File) >= 0;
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

// Programs, batch files and pictures: recognised by the last four characters of a name,
// programs found in the current directory and then along PATH.
#include "engine/Launcher.h"

#include "dos/dos_name.h"
#include "dos/program.h"
#include "engine/Script.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

bool ProgramStartsBlocked = false;

// Keeps the window alive while a program runs.
static void WhileProgramRuns() {
    Delay(0);
}

// Finds the program by DOS name rules and starts it with the tail; StatusCode gets the
// DOS code. The path found goes to ScriptLine when the caller keeps it there.
static void StartProgram(std::string_view dosName, std::string_view tail, bool searchPath,
                         bool pathToScriptLine) {
    Text<255> name(dosName);
    Text<255> commandTail(tail);
    if (ProgramStartsBlocked) {
        StatusCode = dos_access_denied;
        return;
    }
    char path[1024];
    if (!program_find(name.CStr(), searchPath, path, sizeof path)) {
        StatusCode = dos_not_found;
        return;
    }
    if (pathToScriptLine) ScriptLine = path;
    StatusCode = static_cast<int16_t>(program_start(path, commandTail.CStr(), WhileProgramRuns));
}

static void RunProgramFile(const Text<255>& name, bool batchFile, bool switchToTextMode) {
    uint8_t mode = VideoMode;
    if (switchToTextMode) {
        SetupVideoMode(3);
        Delay(0); // the window shows the empty text screen while the program has the terminal
    }
    if (batchFile) {
        Text<255> tail("/c ");
        tail.Append(name.View());
        if (!ArgText.Empty()) {
            tail.Append(' ');
            tail.Append(ArgText.View());
        }
        StartProgram("command.com", tail.View(), true, true);
    } else {
        StartProgram(name.View(), ArgText.View(), true, true);
    }
    int16_t started = StatusCode;
    MouseButtons = MouseInit(); // the program may have reset the mouse driver
    if (switchToTextMode) SetupVideoMode(mode);
    StatusCode = started;
}

ScreenFileKind KindOfScreenFile(std::string_view name) {
    if (name.size() <= 4) return ScreenFileKind::Script;
    const Text<4> ext(UpperCaseText(name.substr(name.size() - 4)).View());
    if (ext == ".EXE" || ext == ".COM") return ScreenFileKind::Program;
    if (ext == ".BAT") return ScreenFileKind::BatchFile;
    if (ext == ".PCX" || ext == ".GIF") return ScreenFileKind::Picture;
    return ScreenFileKind::Script;
}

bool RunOrShowFile(std::string_view fileName, bool switchToTextMode) {
    ArgText.Clear();
    Text<255> name(fileName);
    if (name.Length() > 3) {
        for (int p = 4; p <= name.Length(); p++) {
            if (name.At(p) == ' ') {
                ArgText = name.Columns(p + 1);
                name.Truncate(p - 1);
                break;
            }
        }
    }
    const ScreenFileKind kind = KindOfScreenFile(name.View());
    bool handled = true;
    if (kind == ScreenFileKind::Program || kind == ScreenFileKind::BatchFile)
        RunProgramFile(name, kind == ScreenFileKind::BatchFile, switchToTextMode);
    else if (kind == ScreenFileKind::Picture)
        ShowPicture(name.View(), true, 0, 0);
    else
        handled = false;
    ScriptLine = "  ";
    SetColor(DrawColour);
    FlushInput();
    return handled;
}

void ShowPicture(std::string_view pictureName, bool ownPalette, int16_t x, int16_t y) {
    Text<255> name = UpperCaseText(pictureName);
    MoveTo(x, y);
    // The kit opens host paths: the DOS name is resolved first (a missing file stays as
    // written, and the kit reports that it cannot open it).
    char path[1024];
    const char* file = dos_resolve(name.CStr(), path, sizeof path, false) ? path : name.CStr();
    int16_t flags = ownPalette ? PictureAtPosition : PictureAtPosition | PictureKeepPalette;
    bool gif = name.View().find(".GIF") != std::string_view::npos;
    if (gif)
        ShowGifFile(file, flags);
    else
        ShowPcxFile(file, flags);
}

void ShowTranslationNotice() {
    if (StatusCode == 11) return;
    AddMessageLine("Picture requires a video mode not");
    AddMessageLine("supported by this computer.");
    AddMessageLine("Attempting translation...");
    OpenMessageBox(-1, -1, false);
    Delay(2000);
    CloseMessageBox();
}

void PictureCommand() {
    char sub = ScriptLine.At(2);
    Text<100> rest(ScriptLine.Columns(3));
    int16_t x = 0, y = 0;
    int p = static_cast<int>(rest.View().find(' ')) + 1; // 0 when there is no blank
    if (p > 1) {
        Text<100> line = ScriptLine;
        ScriptLine = rest;
        ParsePos = static_cast<uint8_t>(p + 1);
        x = NextNumber();
        y = NextNumber();
        ScriptLine = line;
        rest.Truncate(p - 1);
    }
    if (PictureShown(sub)) ShowPicture(rest.View(), sub != 'y' && sub != 'n', x, y);
    ScriptLine = "  ";
}

std::string_view ProgramPrefix(char command) {
    return command == 'v' ? "VPLAY.EXE /q " : command == 'i' ? "ORATO.EXE " : "";
}

void ProgramCommand(char command) {
    if (!LoopMode) ReleaseReadBuffer();
    Text<ArgTextLength> text(ScriptLine.Columns(CommandInHand->column));
    ArgText = ProgramPrefix(command);
    ArgText.Append(text.View());
    Text<80> programText = ArgText; // RunOrShowFile empties ArgText first
    RunOrShowFile(programText.View(), command == 'h');
    FlushInput();
    if (!LoopMode) ReacquireReadBuffer();
}

void FontEffectsCommand() {
    for (int i = 0; i < ScriptLine.Length(); i++)
        if (ScriptLine[i] == ' ') ScriptLine.Set(i, static_cast<char>(225));
    Text<100> tail = ScriptLine;
    StartProgram(FontEffectsProgram, tail.View(), false, false);
    MouseButtons = MouseInit();
}

void VideoModeCommand() {
    int16_t mode;
    // The table tells the video code form (column 5) from the mode number (column 2).
    if (CommandInHand->sub == 'o')
        mode = VideoCodeToMode(static_cast<uint8_t>(NextNumber()));
    else
        mode = NextNumber();
    if (!SetupVideoMode(mode)) ShowTranslationNotice();
}

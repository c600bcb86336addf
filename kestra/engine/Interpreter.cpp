// The interpreter: one command line per call, dispatched by the table of commands on its
// first column, together with the flow and sound commands.
#include "engine/Drawing.h"
#include "engine/Launcher.h"
#include "engine/Screens.h"
#include "engine/Script.h"
#include "engine/StartUp.h"
#include "engine/TextCommands.h"
#include "engine/Trace.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

const ScriptCommand* CommandInHand = nullptr;

static void ReadCommandLine() {
    ReadScriptLine();
    if (ScriptLine.Empty()) ScriptLine = "  ";
}

// The lines S hz ms that follow each other play as one run: each tone (or silence) for
// its time, then the speaker is silenced. The line that ends the run is not executed.
static void PlayToneRun() {
    do {
        ParsePos = 2;
        int16_t hz = NextNumber();
        Coord[1] = hz;
        if (hz > 0)
            Sound(static_cast<uint16_t>(hz));
        else
            NoSound();
        Delay(static_cast<uint16_t>(NextNumber()));
        ReadCommandLine();
        if (ScriptLine.At(1) == 'S') TraceCommandLine(CommandOfLine(ScriptLine.View()));
    } while (ScriptLine.At(1) == 'S');
    NoSound();
}

static void BarColoursCommand() {
    BarColour = static_cast<uint8_t>(NextNumber());
    BarTextColour = static_cast<uint8_t>(NextNumber());
}

static void IncludeCommand() {
    ReturnBytesLeft = BytesLeft;
    ReturnScreen = ScreenName;
    ReturnLinesTaken = LinesTaken;
    BytesLeft = 0;
    ScreenName = ScriptLine.Columns(3);
    TraceLink(ScreenName.View(), false);
}

static void JumpCommand() {
    ScreenName = ScriptLine.Columns(3);
    LinkTaken = true;
    TraceLink(ScreenName.View(), true);
}

// Replays the lines from the start of the buffer up to this one until a key or click is
// waiting when this line runs.
static void LoopCommand() {
    if (!LoopMode) FlushInput();
    LoopMode = true;
    PollInput(true);
    if (LastKey == NoKey)
        ReplayBuffer();
    else
        LoopMode = false;
}

static void SkipTwoLinesCommand() {
    ReadScriptLine();
    ReadScriptLine();
    ScriptLine = "  ";
}

static void StatusTextCommand() {
    bool wasOn = StatusLineOn;
    StatusLineOn = true;
    ShowStatusLine(ScriptLine.Columns(3));
    StatusLineOn = wasOn;
}

static void ExecuteCommand(std::string_view searchPhrase) {
    switch (CommandInHand->letter) {
    case 'A': NoBanner = true; break;
    case 'a': BarColoursCommand(); break;
    case 'B': ArcCommand(); break;
    case 'b': RepositionScript(); break;
    case 'C': CircleCommand(); break;
    case 'D': Delay(static_cast<uint16_t>(NextNumber())); break;
    case 'd': LineCommand(true); break;
    case 'E': EllipseCommand(); break;
    case 'F': FillCommand(); break;
    case 'f': FontEffectsCommand(); break;
    case 'H': PictureCommand(); break;
    case 'h':
    case 'i':
    case 's':
    case 'v':
    case 'z': ProgramCommand(ScriptLine.At(1)); break;
    case 'I': IncludeCommand(); break;
    case 'J': JumpCommand(); break;
    case 'j': PointerHotSpotCommand(); break;
    case 'K': BlockCommand(); break;
    case 'L': LineCommand(false); break;
    case 'l': LoopCommand(); break;
    case 'm': VideoModeCommand(); break;
    case 'n': PaletteCommand(); break;
    case 'O': ColourCommand(); break;
    case 'P': PointCommand(); break;
    case 'Q': SkipTwoLinesCommand(); break;
    case 'R': RectangleCommand(); break;
    case 'r': StatusTextCommand(); break;
    case 'T': LineWidthCommand(); break;
    case 't': TextCommand(searchPhrase); break;
    case 'U':
        if (!AutoMode) WaitInput();
        break;
    case 'u': NoFinalWait = true; break;
    case 'W': FadeCommand(); break;
    case 'w': WipeCommand(); break;
    case 'x': PageCommand(); break;
    case 'Y': AnswerCommand(); break;
    case 'y': KeyHotSpotCommand(); break;
    case 'Z': RestorePaletteCommand(); break;
    default: break; // "S" plays with the next call
    }
}

void ExecuteNextLine(std::string_view searchPhrase) {
    ChargeScriptLine(KitWork());
    if (ScriptLine.At(1) == 'S' && BytesLeft > 0) PlayToneRun();
    ReadCommandLine();
    CommandInHand = CommandOfLine(ScriptLine.View());
    TraceCommandLine(CommandInHand);
    if (!CommandInHand) return; // a comment
    ParsePos = CommandInHand->column;
    ExecuteCommand(searchPhrase);
    TraceCommandDone();
}

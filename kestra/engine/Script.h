// Screen scripts: the file reader with its 16 KB buffer and scrambled form, the argument
// syntax and the interpreter that executes one command line per call.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"
#include "engine/ScriptCommands.h"
// DecodeScrambledChar, the decoding of the scrambled form, is shared with Live Text.
#include "ui/TextFiles.h"

constexpr int ReadBufferSize = 16384;

// The line being executed: column 1 the command letter, column 2 its sub-letter.
extern Text<ScriptLineLength> ScriptLine;
// The command of the line being executed (nullptr: a comment), from the table of commands.
extern const ScriptCommand* CommandInHand;
// Column (1-based) where the next numeric token starts.
extern uint8_t ParsePos;
// Argument registers 1..8 shared by the commands (index 0 unused).
extern int16_t Coord[9];

// Reader state of the one open screen file.
extern uint8_t* ReadBuffer;
extern int BufferPos; // 0..ReadBufferSize: the last byte taken (0: none of this block)
extern bool BufferHeld;
extern int32_t BytesLeft; // file bytes not yet taken; 0 = finished
extern bool LoopMode;
extern bool ScrambledFile;
// Where ScriptLine comes from, for the trace: the file as opened (without the blanks at
// the end of its name) and its line number; the lines of the file taken so far (their CR
// read), which the replays of "l" do not count.
extern Text<ScreenNameLength> ScriptFileName;
extern int32_t ScriptLineNumber;
extern int32_t LinesTaken;

// Opens the screen file (a DOS name); BytesLeft = its size, 0 when it cannot be opened.
void OpenScript(std::string_view name);
void CloseScript();
// Give the buffer's memory back while a program runs or a large block is processed, and
// take it again, continuing at the first unread byte. While LoopMode replays the buffer
// it stays where it is.
void ReleaseReadBuffer();
void ReacquireReadBuffer();
// Continue reading at file offset (size - BytesLeft), discarding what the buffer holds.
void RepositionScript();
// The next line into ScriptLine (empty when BytesLeft is 0).
void ReadScriptLine();
// Reading starts again at the first byte of the buffer (the loop of "l").
void ReplayBuffer();
// The next blank-separated token of ScriptLine from ParsePos as a 16-bit number (0 when
// empty or invalid); ParsePos moves past the blank that ends it.
int16_t NextNumber();
// The numbers that the command in hand reads, into Coord[1..].
void ReadCommandNumbers();
// Reads and executes one command line and any further lines it consumes.
void ExecuteNextLine(std::string_view searchPhrase);

// The keyboard buffer and the delivery of scripted input.
//
// Scripted events are taken only when the program asks for input (a poll: KeyPressed, a
// turn of ReadKey's wait, or a mouse read that is not part of the keyboard poll before
// it) and nothing is pending: the keyboard buffer is empty and no scripted click is still
// to be seen. Shots and waits are taken in order at that moment; one keyboard or mouse
// event ends the taking, so each poll gets at most one. A click is down during the poll
// that took it and up during the next, and only the poll after that takes more. A wait
// holds every later event back until the clock has moved past its end. A button held by
// `press` does not hold events back: its `release` has to come through. Emptying the
// keyboard buffer is not a request for input, and the wait for released buttons before it
// takes events only while a scripted button is held.
#include "host/Bios.h"
#include "host/Host.h"
#include "host/HostState.h"
#include "host/InputScript.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The BIOS buffer holds 15 keystrokes; a key typed into a full buffer is lost.
constexpr int BufferSize = 15;
struct Keystroke {
    uint8_t character, extended;
};
Keystroke Buffer[BufferSize];
int BufferHead = 0, BufferCount = 0;
// After ReadKey gave the 0 of an extended key, the code that follows it.
int PendingExtended = -1;

std::vector<ScriptEvent> Script;
size_t ScriptNext = 0;
bool Waiting = false;
uint32_t WaitEnd = 0;
// Clock time since which no input has arrived (for the end of a headless run).
uint32_t IdleSince = 0;
uint32_t PollCount = 0;
// The last request was a keyboard poll that found nothing: a mouse read now belongs to the
// same poll of the program (its input service reads the keyboard, then the mouse).
bool MouseReadJoinsPoll = false;

constexpr uint32_t InputEndMs = 60000;
// A headless program that only waits, never asking for the input still in the file.
constexpr uint32_t NoRequestEndMs = 600000;
uint32_t LastRequestMs = 0;
// Inside the wait for released buttons before the keyboard buffer is emptied.
bool Flushing = false;

bool NothingPending() {
    return BufferCount == 0 && PendingExtended < 0 && !MouseClickPending();
}

void TakeScriptEvents() {
    while (ScriptNext < Script.size() || Waiting) {
        if (Waiting) {
            if (static_cast<int32_t>(ClockMs() - WaitEnd) < 0) return;
            Waiting = false;
            IdleSince = WaitEnd;
            continue;
        }
        const ScriptEvent& e = Script[ScriptNext++];
        IdleSince = ClockMs();
        switch (e.kind) {
        case ScriptEventKind::Shot:
            WriteScreenPng(Options.shotsFolder + "/" + e.name + ".png");
            continue;
        case ScriptEventKind::Wait:
            Waiting = true;
            WaitEnd = ClockMs() + e.ms;
            continue;
        case ScriptEventKind::Key: PushKeystroke(e.character, e.extended); return;
        case ScriptEventKind::Click:
            MouseScriptClick(e.buttons);
            MouseScriptMove(e.x, e.y);
            return;
        case ScriptEventKind::Move: MouseScriptMove(e.x, e.y); return;
        case ScriptEventKind::Press: MouseScriptPress(e.buttons); return;
        case ScriptEventKind::Release: MouseScriptRelease(); return;
        }
    }
}

Keystroke PopKeystroke() {
    Keystroke k = Buffer[BufferHead];
    BufferHead = (BufferHead + 1) % BufferSize;
    --BufferCount;
    return k;
}

} // namespace

bool LoadInputScript(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fprintf(stderr, "kestra: cannot read the input file %s\n", path);
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!ParseInputScript(text.str(), &Script, &error)) {
        fprintf(stderr, "kestra: %s:%s\n", path, error.c_str());
        return false;
    }
    return true;
}

bool ScriptActive() {
    return ScriptNext < Script.size() || Waiting;
}

void PushKeystroke(uint8_t character, uint8_t extended) {
    if (BufferCount == BufferSize) return;
    Buffer[(BufferHead + BufferCount) % BufferSize] = {character, extended};
    ++BufferCount;
}

void CheckInputEnded() {
    if (!Options.headless) return;
    if (ScriptActive() && ClockMs() - LastRequestMs >= NoRequestEndMs) {
        fprintf(stderr, "kestra: no request for input in 10 minutes\n");
        HostExit(3);
    }
    if (ScriptActive() || ClockMs() - IdleSince < InputEndMs) return;
    fprintf(stderr, "kestra: input ended\n");
    HostExit(3);
}

void BeginPoll() {
    MouseReadJoinsPoll = false;
    ++PollCount;
    LastRequestMs = ClockMs();
    if (WindowIsOpen()) WindowPump();
    if (NothingPending() && (!Flushing || MouseScriptHeld())) TakeScriptEvents();
    CheckInputEnded();
}

uint32_t CurrentPoll() {
    return PollCount;
}

bool KeyPressed() {
    BeginPoll();
    if (BufferCount > 0 || PendingExtended >= 0) return true;
    IdlePoll();
    MouseReadJoinsPoll = true;
    return false;
}

void BeginMouseRead() {
    if (MouseReadJoinsPoll) {
        // Same poll: no further event, no further clock time.
        MouseReadJoinsPoll = false;
        return;
    }
    BeginPoll();
    IdlePoll();
}

uint8_t ReadKey() {
    MouseReadJoinsPoll = false;
    if (PendingExtended >= 0) {
        uint8_t code = static_cast<uint8_t>(PendingExtended);
        PendingExtended = -1;
        return code;
    }
    for (;;) {
        BeginPoll();
        if (BufferCount > 0) break;
        IdlePoll();
    }
    Keystroke k = PopKeystroke();
    if (k.character == 0) PendingExtended = k.extended;
    return k.character;
}

void BeginInputFlush() {
    Flushing = true;
}

void EndInputFlush() {
    Flushing = false;
}

void ClearKeyboardBuffer() {
    // Keys already typed in the window belong to the buffer too.
    if (WindowIsOpen()) WindowPump();
    BufferCount = 0;
    PendingExtended = -1;
}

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
//
// The input file is read as its events are taken, one event ahead, so that whether events
// remain is known at every request. A regular file is also read through once at start, so
// that a wrong line is reported before the program runs; from a pipe or a device, a wrong
// line ends the run with status 1 when it is reached.
#include "host/Bios.h"
#include "host/Host.h"
#include "host/HostState.h"
#include "host/InputScript.h"

#include <cstdio>
#include <deque>
#include <sys/stat.h>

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

std::string InputPath;
InputFile Input;
// Events read from the file and not yet taken: at least one while the file holds more.
std::deque<ScriptEvent> Upcoming;
bool Waiting = false;
uint32_t WaitEnd = 0;
// Clock time and work since which no input has arrived (for the end of a headless run).
uint32_t IdleSince = 0;
uint64_t IdleWork = 0;
uint32_t PollCount = 0;
// The last request was a keyboard poll that found nothing: a mouse read now belongs to the
// same poll of the program (its input service reads the keyboard, then the mouse).
bool MouseReadJoinsPoll = false;

constexpr uint32_t InputEndMs = 60000;
// A headless program that works on and on, never asking for the input still in the file.
constexpr uint32_t NoRequestEndMs = 600000;
uint64_t LastRequestWork = 0;
// Inside the wait for released buttons before the keyboard buffer is emptied.
bool Flushing = false;

bool NothingPending() {
    return BufferCount == 0 && PendingExtended < 0 && !MouseClickPending();
}

// Keeps an event read ahead while the file has one; false after a message when the next
// line is wrong.
bool ReadAhead() {
    if (!Input.file || !Upcoming.empty()) return true;
    std::vector<ScriptEvent> events;
    std::string error;
    InputRead read = ReadInputEvents(&Input, &events, &error);
    if (read == InputRead::Wrong) {
        fprintf(stderr, "kestra: %s:%s\n", InputPath.c_str(), error.c_str());
        return false;
    }
    if (read == InputRead::End) {
        fclose(Input.file);
        Input.file = nullptr;
    }
    for (ScriptEvent& e : events)
        Upcoming.push_back(std::move(e));
    return true;
}

void NoteInput(uint32_t at) {
    IdleSince = at;
    IdleWork = WorkMs();
}

// Acts on one event; true when later events are taken at the same request (shots and
// waits), false when the event is the one input this request gets.
bool TakeEvent(const ScriptEvent& e) {
    switch (e.kind) {
    case ScriptEventKind::Shot:
        WriteScreenPng(Options.shotsFolder + "/" + e.name + ".png");
        return true;
    case ScriptEventKind::Wait:
        Waiting = true;
        WaitEnd = ClockMs() + e.ms;
        return true;
    case ScriptEventKind::Key: PushKeystroke(e.character, e.extended); return false;
    case ScriptEventKind::Click:
        MouseScriptClick(e.buttons);
        MouseScriptMove(e.x, e.y);
        return false;
    case ScriptEventKind::Move: MouseScriptMove(e.x, e.y); return false;
    case ScriptEventKind::Press: MouseScriptPress(e.buttons); return false;
    case ScriptEventKind::Release: MouseScriptRelease(); return false;
    }
    return false;
}

void TakeScriptEvents() {
    while (!Upcoming.empty() || Waiting) {
        if (Waiting) {
            if (static_cast<int32_t>(ClockMs() - WaitEnd) < 0) return;
            Waiting = false;
            NoteInput(WaitEnd);
            continue;
        }
        const ScriptEvent e = std::move(Upcoming.front());
        Upcoming.pop_front();
        NoteInput(ClockMs());
        bool more = TakeEvent(e);
        // A wrong line is a wrong input file, found later than at start.
        if (!ReadAhead()) HostExit(1);
        if (!more) return;
    }
}

Keystroke PopKeystroke() {
    Keystroke k = Buffer[BufferHead];
    BufferHead = (BufferHead + 1) % BufferSize;
    --BufferCount;
    return k;
}

// A regular file read through once: false after a message when a line is wrong.
// (Not opened otherwise: opening a pipe twice would lose its writer.)
bool CheckWholeFile(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return true;
    InputFile check;
    check.file = fopen(path, "rb");
    if (!check.file) return true; // told when it is opened for the run
    std::vector<ScriptEvent> events;
    std::string error;
    InputRead read = InputRead::Events;
    while (read == InputRead::Events) {
        events.clear();
        read = ReadInputEvents(&check, &events, &error);
    }
    fclose(check.file);
    if (read != InputRead::Wrong) return true;
    fprintf(stderr, "kestra: %s:%s\n", path, error.c_str());
    return false;
}

} // namespace

bool LoadInputScript(const char* path) {
    if (!CheckWholeFile(path)) return false;
    Input.file = fopen(path, "rb");
    if (!Input.file) {
        fprintf(stderr, "kestra: cannot read the input file %s\n", path);
        return false;
    }
    InputPath = path;
    return ReadAhead();
}

bool ScriptActive() {
    return !Upcoming.empty() || Waiting;
}

void PushKeystroke(uint8_t character, uint8_t extended) {
    if (BufferCount == BufferSize) return;
    Buffer[(BufferHead + BufferCount) % BufferSize] = {character, extended};
    ++BufferCount;
}

bool (*InputEndedHook)() = nullptr;

void CheckInputEnded() {
    if (!Options.headless) return;
    const char* why = nullptr;
    if (ScriptActive()) {
        if (WorkMs() - LastRequestWork >= NoRequestEndMs)
            why = "no request for input in 10 minutes";
    } else if (ClockMs() - IdleSince >= InputEndMs || WorkMs() - IdleWork >= InputEndMs) {
        why = "input ended";
    }
    if (why == nullptr) return;
    if (InputEndedHook && InputEndedHook()) {
        RestartInputGuards();
        return;
    }
    fprintf(stderr, "kestra: %s\n", why);
    HostExit(3);
}

void RestartInputGuards() {
    NoteInput(ClockMs());
    LastRequestWork = WorkMs();
}

void BeginPoll() {
    MouseReadJoinsPoll = false;
    ++PollCount;
    LastRequestWork = WorkMs();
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

// Text commands ("ti" centred line, "tl" left-aligned line, "te" block of lines, "tv"
// Live Text window) and the typed-answer link "Y" with its answer field.
#include "engine/TextCommands.h"

#include "engine/Screens.h"
#include "engine/Script.h"
#include "engine/Trace.h"
#include "graphics/Kit.h"
#include "livetext/LiveText.h"
#include "ui/Fonts.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

bool AnswerTaken = false;
Text<120> TypedAnswer;
int16_t AnswerMaxLen = 0;

// x and y (and for "tv" the window's corners) into Coord, then the font name (the rest of
// the line) into ArgText.
static void ReadTextPlace() {
    ReadCommandNumbers();
    ArgText = ScriptLine.Columns(ParsePos);
}

static void TextLine(int16_t justifyH) {
    ReadTextPlace();
    SetJustify(justifyH, 0);
    ReadScriptLine();
    MoveTo(Coord[1], Coord[2]);
    Text<100> line = ScriptLine;
    Text<80> font = ArgText;
    DrawTextInFont(line.View(), font.View());
    ScriptLine = "  ";
}

// Lines one below the other until a line made of "~" (consumed) or the end of the file.
static void TextBlock() {
    ReadTextPlace();
    SetJustify(-1, 1);
    Text<80> font = ArgText;
    for (int k = 0;; k++) {
        UpdateFontLineHeight();
        int h = FontLineHeight;
        ReadScriptLine();
        MoveTo(Coord[1], static_cast<int16_t>(Coord[2] + h * k));
        if (ScriptLine == TextBlockEnd) break;
        Text<100> line = ScriptLine;
        DrawTextInFont(line.View(), font.View());
        if (BytesLeft <= 0) break;
    }
}

static void LiveTextWindow(std::string_view searchPhrase) {
    ReadTextPlace();
    Text<80> font = ArgText;
    DrawTextInFont("", font.View());
    ReadScriptLine();
    ParsePos = 1;
    int16_t speed = NextNumber();
    Text<100> fileName(ScriptLine.Columns(ParsePos));
    bool wasOn = StatusLineOn;
    StatusLineOn = true;
    RunLiveText(Coord[1], Coord[2], Coord[3], Coord[4], fileName.View(), searchPhrase,
                static_cast<uint8_t>(speed));
    StatusLineOn = wasOn;
    ScriptLine = "  ";
}

void TextCommand(std::string_view searchPhrase) {
    switch (ScriptLine.At(2)) {
    case 'i': TextLine(0); break;
    case 'l': TextLine(-1); break;
    case 'e': TextBlock(); break;
    case 'v': LiveTextWindow(searchPhrase); break;
    default: ReadTextPlace(); break;
    }
    FreeFonts();
}

Text<120> TakeAnswer(int16_t x, int16_t y) {
    ReleaseReadBuffer();
    PrepareBackupPage();
    Text<120> typed;
    CopyPage(0, BackupPage);
    SetJustify(0, 0);
    do {
        do
            PollInput(true);
        while (LastKey == NoKey);
        if (LastKey > 31 && typed.Length() < AnswerMaxLen) {
            Text<120> candidate = typed;
            candidate.Append(static_cast<char>(LastKey));
            int w = TextWidthInFont(candidate.View(), false);
            if (x + w / 2 <= GetMaxX() && x - w / 2 >= 0) typed = candidate;
        }
        if (LastKey == 8 && !typed.Empty()) typed.Truncate(typed.Length() - 1);
        CopyPage(BackupPage, 0);
        MoveTo(x, y);
        DrawTextInFont(typed.View(), FontName.View());
    } while (!SelectPressed && !CancelPressed);
    ReleaseBackupPage();
    ReacquireReadBuffer();
    return UpperCaseText(typed);
}

void AnswerCommand() {
    int16_t x = NextNumber(), y = NextNumber();
    AnswerMaxLen = NextNumber();
    // Everything up to the blank after the third number and one more character goes;
    // then leading blanks.
    Text<100> rest(ScriptLine.Columns(ParsePos + 1));
    std::string_view expected = rest.View();
    while (!expected.empty() && expected.front() == ' ')
        expected.remove_prefix(1);
    ArgText = expected;
    Text<80> answer = ArgText;

    ReadScriptLine();
    FontName = ScriptLine.View();
    if (!AnswerTaken) {
        TypedAnswer = TakeAnswer(x, y);
        AnswerTaken = true;
    }
    ReadScriptLine();
    bool matches =
        !answer.Empty() && TypedAnswer.View().find(answer.View()) != std::string_view::npos;
    if (matches) {
        ScreenName = ScriptLine;
        LinkTaken = true;
    }
    TraceLink(Text<ScreenNameLength>(ScriptLine).View(), matches);
    ScriptLine = "  ";
}

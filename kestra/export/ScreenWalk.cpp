// The walk through one screen's script. It follows the interpreter line by line, by the
// table of commands that the interpreter dispatches by: the numbers of each command, what
// the rest of its line holds, and the lines it reads for itself (text, font names,
// targets, paths), which are consumed with it. The line that ends a run of tones is
// skipped, an include ends its file and runs the named file before the rest, and a jump
// ends the screen once its file is done. Only one include place is kept, exactly as the
// screen loop keeps it, so the walk ends where the screen ends; includes that would go
// round for ever are found by their repeating state.
#include "export/ScreenWalk.h"

#include <map>
#include <set>

#include "common/Number.h"
#include "engine/Launcher.h"
#include "engine/ScriptCommands.h"
#include "export/ScriptScan.h"

namespace {

// ---- The walk of the screen in progress ------------------------------------------------

ScreenFacts* Facts = nullptr;
std::map<std::string, ScannedFile> FilesRead; // by DOS name as written
bool LinkTaken = false;
std::string IncludeName;   // the file an include names (it runs next)
std::string ReturnName;    // the file to go on with after it: empty when none
size_t ReturnLine = 0;     // and the line to go on at
bool TonesPending = false; // the line executed last was a tone
long LinesWalked = 0;

// A screen whose includes repeat no state still ends; this bounds the walk all the same.
constexpr long MaxLinesWalked = 2000000;

const ScannedFile& FileNamed(const std::string& name) {
    auto at = FilesRead.find(name);
    if (at == FilesRead.end()) at = FilesRead.emplace(name, ScanScreenFile(name)).first;
    return at->second;
}

void Note(const ScriptPlace& at, std::string message) {
    Facts->notes.push_back({at, std::move(message)});
}

void Name(FileKind kind, std::string name, const ScriptPlace& at) {
    Facts->files.push_back({kind, std::move(name), at});
}

// Columns from..end of a line (1-based), like the texts' Columns.
std::string Columns(const std::string& line, int from) {
    if (from < 1) from = 1;
    return from > static_cast<int>(line.size()) ? std::string() : line.substr(from - 1);
}

std::string Cut(std::string text, size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

// ---- Numbers, read as NextNumber reads them --------------------------------------------

// Reads count numbers from column *column on, moving it past them as the interpreter
// does; says what kestra reads for tokens that are not what they look like.
void ReadNumbers(const std::string& line, int* column, int count, const ScriptPlace& at,
                 int16_t* values = nullptr) {
    int length = static_cast<int>(line.size());
    int given = 0;
    for (int i = 0; i < count; i++) {
        int start = *column;
        std::string token;
        while (*column <= length && line[*column - 1] != ' ')
            token.push_back(line[(*column)++ - 1]);
        bool atEnd = start > length;
        (*column)++;
        if (!atEnd) given++;
        std::string kept = Cut(token, NumberTokenLength);
        bool ok = false;
        int32_t value = ConvertNumber(kept, &ok);
        int16_t read = static_cast<int16_t>(static_cast<uint16_t>(value));
        if (values) values[i] = read;
        if (atEnd) continue;
        if (token.empty())
            Note(at, "an empty number in column " + std::to_string(start) +
                         " (a blank too many): kestra reads 0");
        else if (token.size() > NumberTokenLength)
            Note(at, "the number " + token + " has more than five characters: kestra reads " +
                         kept + " (" + std::to_string(read) + ")");
        else if (!ok)
            Note(at, "\"" + token + "\" is not a number: kestra reads 0");
        else if (value < -32768 || value > 65535)
            Note(at, "the number " + token + " is beyond 16 bits: kestra reads " +
                         std::to_string(read));
    }
    if (given < count && given > 0)
        Note(at, "the command takes " + std::to_string(count) + " numbers and the line has " +
                     std::to_string(given) + ": the rest read as 0");
    else if (given == 0 && count > 0)
        Note(at, "the command takes " + std::to_string(count) +
                     " numbers and the line has none: "
                     "they read as 0");
}

void Numbers(const std::string& line, int column, int count, const ScriptPlace& at) {
    ReadNumbers(line, &column, count, at);
}

// ---- Lines of the file in progress -------------------------------------------------------

// The file being followed and the next line to read in it.
const ScannedFile* Current = nullptr;
std::string CurrentName;
size_t NextLine = 0;

bool LinesLeft() {
    return NextLine < Current->lines.size();
}

ScriptPlace PlaceOf(size_t index) {
    return {CurrentName, static_cast<int>(index) + 1};
}

// The next line, as ReadScriptLine gives it: empty at the end of the file.
std::string TakeLine(ScriptPlace* at = nullptr) {
    if (!LinesLeft()) {
        if (at) *at = PlaceOf(NextLine);
        return std::string();
    }
    if (at) *at = PlaceOf(NextLine);
    return Current->lines[NextLine++].text;
}

// ---- Commands ----------------------------------------------------------------------------

bool IsFontRom(const std::string& font) {
    return font == "DEFAULT";
}

void NameFont(const std::string& font, const ScriptPlace& at) {
    // "DEFAULT" is the ROM set; a line without a name uses it too.
    if (font.empty() || IsFontRom(font)) return;
    Name(FileKind::Font, font + ".KFN", at);
}

void AddHotSpot(HotSpotFact spot) {
    if (Facts->hotSpots.size() >= MaxHotSpots) {
        Note(spot.at, "a 51st hot-spot: kestra ignores it");
        return;
    }
    if (spot.target.empty()) Note(spot.at, "a hot-spot without a target");
    Facts->hotSpots.push_back(std::move(spot));
}

void NoteCutTarget(const std::string& target, size_t length, const ScriptPlace& at) {
    std::string trimmed(TrimTrailingBlanks(target));
    if (trimmed.size() > length)
        Note(at, "the target " + trimmed + " is longer than " + std::to_string(length) +
                     " characters: kestra goes to " + trimmed.substr(0, length));
}

// The target of a hot-spot, from the column after the command's numbers.
std::string HotSpotTarget(const std::string& line, int column, const ScriptPlace& at) {
    std::string target = Columns(line, column);
    NoteCutTarget(target, HotSpotTargetLength, at);
    return Cut(target, HotSpotTargetLength);
}

void PointerHotSpot(const std::string& line, int column, const int16_t* v, const ScriptPlace& at) {
    HotSpotFact spot{v[0], v[1], v[2], v[3], 0, HotSpotTarget(line, column, at), at};
    if (spot.x2 < spot.x1 || spot.y2 < spot.y1)
        Note(at, "the hot-spot's rectangle is empty (its right or bottom edge comes before its "
                 "left or top): it can never be chosen");
    AddHotSpot(std::move(spot));
}

void KeyHotSpot(const std::string& line, int column, const ScriptPlace& at) {
    uint8_t key = HotSpotKeyOf(line.size() >= 2 ? static_cast<uint8_t>(line[1]) : 0);
    std::string target = HotSpotTarget(line, column, at);
    if (key >= 'a' && key <= 'z')
        Note(at, std::string("the key hot-spot on the lower-case letter ") +
                     static_cast<char>(key) + " never matches: kestra upper-cases the key pressed");
    if (key == 0) Note(at, "a key hot-spot without a key");
    AddHotSpot({0, 0, 0, 0, key, target, at});
}

// The name of an include or a jump: the rest of the line, at most ScreenNameLength
// characters.
std::string LinkTarget(const std::string& line, int column, const ScriptPlace& at) {
    if (line.size() >= 2 && line[1] != ' ')
        Note(at, std::string("column 2 is not read: kestra takes the name from column 3 (") +
                     Columns(line, column) + ")");
    std::string target = Columns(line, column);
    NoteCutTarget(target, ScreenNameLength, at);
    return Cut(target, ScreenNameLength);
}

void Picture(const std::string& line, int column, const ScriptPlace& at) {
    char sub = line.size() >= 2 ? line[1] : ' ';
    std::string rest = Columns(line, column);
    size_t blank = rest.find(' ');
    if (blank != std::string::npos && blank > 0) {
        Numbers(rest, static_cast<int>(blank) + 2, 2, at);
        rest.resize(blank);
    }
    if (!PictureShown(sub)) {
        Note(at, std::string("a picture command with the sub-letter ") + sub +
                     ": kestra shows nothing");
        return;
    }
    if (rest.empty()) {
        Note(at, "a picture command without a file name");
        return;
    }
    Name(FileKind::Picture, rest, at);
}

// A program or picture named for RunOrShowFile.
void ProgramOrPicture(const std::string& text, const ScriptPlace& at) {
    ScreenNameParts parts = SplitScreenName(text);
    if (parts.kind == ScreenKind::Program)
        Name(FileKind::Program, parts.file, at);
    else if (parts.kind == ScreenKind::Picture)
        Name(FileKind::Picture, parts.file, at);
    else
        Note(at, "the command names neither a program nor a picture (" + parts.file +
                     "): nothing happens");
}

void Program(char command, const std::string& line, int column, const ScriptPlace& at) {
    std::string text = Cut(Columns(line, column), ArgTextLength);
    ProgramOrPicture(Cut(std::string(ProgramPrefix(command)) + text, ArgTextLength), at);
}

void NoteVideoMode(const ScriptCommand& command, int16_t value, const ScriptPlace& at) {
    if (command.sub == 'o') {
        uint8_t code = static_cast<uint8_t>(value);
        if (code > 9 && code != 40)
            Note(at, "video code " + std::to_string(code) +
                         " is not one of 0 to 9 or 40: the mode does not change");
        return;
    }
    if (value < 0) return; // a negative mode keeps the current one
    if (value > 29 && value != 40)
        Note(at, "video mode " + std::to_string(value) + " does not exist (modes are 0 to 29)");
}

void NoteStretch(const int16_t* v, const ScriptPlace& at) {
    if (!StretchFits(v[2] - v[0], v[3] - v[1], v[6] - v[4], v[7] - v[5]))
        Note(at, "a stretched block must span 0 to 199 pixels each way (the destination at "
                 "least 1): kestra leaves the screen as it is");
}

// The path of "KA": lines of numbers up to an empty line.
void TakePath() {
    for (;;) {
        ScriptPlace pathAt;
        std::string step = TakeLine(&pathAt);
        if (step.empty()) break;
        Numbers(step, 1, PathLineNumbers, pathAt);
    }
}

// An animation that runs on no screen takes no path: its lines are executed as commands.
// One that runs on some screens takes it on those, as the walk assumes.
void TakePathOfBlock(const int16_t* v, const ScriptPlace& at) {
    int w = static_cast<int16_t>(v[2] - v[0]), h = static_cast<int16_t>(v[3] - v[1]);
    if (!AnimationRuns(w, h, LargestMaxX, LargestMaxY)) {
        Note(at, "the block is empty, turned inside out or larger than any screen: kestra "
                 "leaves the screen as it is and executes the path lines that follow as "
                 "commands");
        return;
    }
    if (!AnimationRuns(w, h, SmallestMaxX, SmallestMaxY)) {
        Note(at, "the block is larger than the screens of some video modes: in those kestra "
                 "leaves the screen as it is and executes the path lines as commands");
        Facts->modeDependent = true;
    }
    TakePath();
}

void LiveTextFile(const std::string& font, const ScriptPlace& at) {
    NameFont(font, at);
    ScriptPlace fileAt;
    std::string fileLine = TakeLine(&fileAt);
    int fileColumn = 1;
    ReadNumbers(fileLine, &fileColumn, LiveTextLineNumbers, fileAt);
    std::string file = Columns(fileLine, fileColumn);
    if (file.empty())
        Note(fileAt, "a Live Text window without a file name");
    else
        Name(FileKind::LiveText, file, fileAt);
}

void TextBlock(const std::string& font, const ScriptPlace& at) {
    NameFont(font, at);
    bool ended = false;
    while (LinesLeft()) {
        std::string text = TakeLine();
        if (text == TextBlockEnd) {
            ended = true;
            break;
        }
        Facts->texts.push_back(text);
    }
    if (!ended) Note(at, "the text block has no line made of ~: it takes the rest of the file");
}

// The "t" commands: the font name after their numbers, then the lines they take.
void Text(const ScriptCommand& command, const std::string& line, int column,
          const ScriptPlace& at) {
    std::string font = Columns(line, column);
    switch (command.lines) {
    case TakenLines::LiveTextFile: LiveTextFile(font, at); break;
    case TakenLines::TextLine:
        NameFont(font, at);
        Facts->texts.push_back(TakeLine());
        break;
    case TakenLines::UntilTilde: TextBlock(font, at); break;
    default:
        Note(at, std::string("a text command with the sub-letter ") + line[1] +
                     ": kestra draws nothing");
        break;
    }
}

void Answer(const std::string& line, int column, const ScriptPlace& at) {
    std::string expected = Columns(line, column + 1);
    size_t first = expected.find_first_not_of(' ');
    expected =
        first == std::string::npos ? std::string() : Cut(expected.substr(first), ArgTextLength);
    ScriptPlace fontAt, targetAt;
    std::string font = Cut(TakeLine(&fontAt), FontNameLength);
    NameFont(font, fontAt);
    std::string target = TakeLine(&targetAt);
    NoteCutTarget(target, ScreenNameLength, targetAt);
    target = Cut(target, ScreenNameLength);
    if (expected.empty())
        Note(at, "the expected answer is empty: it never takes the link");
    else if (expected.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
        Note(at, "the expected answer " + expected +
                     " has lower-case letters: typed answers are upper-cased, so it never "
                     "matches");
    Facts->answers.push_back({expected, target, at});
}

// "I" ends the file: the named file runs next, then the rest of this one.
void Include(const std::string& line, int column, const ScriptPlace& at) {
    Facts->includes.push_back({LinkTarget(line, column, at), at});
    IncludeName = std::string(TrimTrailingBlanks(Facts->includes.back().target));
    ReturnName = CurrentName;
    ReturnLine = NextLine;
}

void NoteComment(char c, const ScriptPlace& at) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        Note(at, std::string("unknown command letter ") + c + ": kestra ignores the line");
}

// What the rest of the command's line holds, from column on (after its numbers).
void LineRestOf(const ScriptCommand& command, const std::string& line, int column, const int16_t* v,
                const ScriptPlace& at) {
    switch (command.rest) {
    case LineRest::HotSpotTarget:
        if (command.letter == 'j')
            PointerHotSpot(line, column, v, at);
        else
            KeyHotSpot(line, column, at);
        break;
    case LineRest::ScreenName:
        if (command.letter == 'I') {
            Include(line, column, at);
            break;
        }
        Facts->jumps.push_back({LinkTarget(line, column, at), at});
        LinkTaken = true;
        break;
    case LineRest::FontName: Text(command, line, column, at); break;
    case LineRest::Answer: Answer(line, column, at); break;
    case LineRest::Picture: Picture(line, column, at); break;
    case LineRest::Program: Program(command.letter, line, column, at); break;
    case LineRest::WholeLine: Name(FileKind::Program, FontEffectsProgram, at); break;
    case LineRest::StatusText:
    case LineRest::Nothing: break;
    }
}

// Executes the line just taken (its place given) by the table of commands: its numbers,
// the rest of its line, the lines it takes. Returns false when it ends the file.
bool Execute(const std::string& taken, const ScriptPlace& at) {
    std::string line = taken.empty() ? std::string("  ") : taken;
    const ScriptCommand* command = CommandOfLine(line);
    if (!command) {
        NoteComment(line[0], at);
        return true;
    }
    int column = command->column;
    int16_t v[8] = {};
    ReadNumbers(line, &column, command->numbers, at, v);
    LineRestOf(*command, line, column, v, at);
    if (command->lines == TakenLines::Path) TakePathOfBlock(v, at);
    if (command->lines == TakenLines::SkipTwo) {
        TakeLine();
        TakeLine();
    }
    if (command->letter == 'K' && command->sub == 'Z') NoteStretch(v, at);
    if (command->letter == 'm') NoteVideoMode(*command, v[0], at);
    return command->letter != 'I';
}

// Runs the lines of the current file from NextLine until it ends or an include ends it.
void RunFile() {
    while (LinesLeft()) {
        if (++LinesWalked > MaxLinesWalked) return;
        if (TonesPending) {
            // The tones play on while lines begin with "S"; the line that ends the run is
            // read but not executed.
            TonesPending = false;
            for (;;) {
                ScriptPlace at;
                std::string next = TakeLine(&at);
                if (next.empty() || next[0] != 'S') {
                    if (!next.empty() && next[0] != ';' && next[0] != ' ')
                        Note(at, "this line ends a run of tones and is not executed");
                    break;
                }
                const ScriptCommand* tone = CommandOfLine(next);
                Numbers(next, tone->column, tone->numbers, at);
            }
            if (!LinesLeft()) break;
        }
        ScriptPlace at;
        std::string line = TakeLine(&at);
        const ScriptCommand* command = CommandOfLine(line);
        TonesPending = command && command->lines == TakenLines::ToneRun;
        if (!Execute(line, at)) return;
    }
}

void Open(const std::string& name) {
    Current = &FileNamed(name);
    CurrentName = name;
    NextLine = 0;
    TonesPending = false;
}

void NoteFileForm(const std::string& name) {
    const ScannedFile& file = FileNamed(name);
    for (size_t i = 0; i < file.lines.size(); i++)
        if (file.lines[i].length > ScriptLineLength)
            Note({name, static_cast<int>(i) + 1}, "the line has " +
                                                      std::to_string(file.lines[i].length) +
                                                      " characters: kestra keeps the first 100");
    if (file.lineFeedsOnly)
        Note({name, 1}, "the lines end in LF alone: kestra ends lines at CR, so the whole file "
                        "is one line");
    if (file.cut)
        Note({name, static_cast<int>(MaxScannedLines)},
             "the file goes on beyond the lines that are looked at");
}

} // namespace

ScreenNameParts SplitScreenName(std::string_view name) {
    ScreenNameParts parts;
    std::string n(name);
    // A blank at the fourth character or later ends the name; the rest are arguments.
    if (n.size() > 3) {
        size_t blank = n.find(' ', 3);
        if (blank != std::string::npos) {
            parts.arguments = n.substr(blank + 1);
            n.resize(blank);
        }
    }
    parts.file = n;
    const ScreenFileKind kind = KindOfScreenFile(n);
    if (kind == ScreenFileKind::Program || kind == ScreenFileKind::BatchFile)
        parts.kind = ScreenKind::Program;
    else if (kind == ScreenFileKind::Picture)
        parts.kind = ScreenKind::Picture;
    else if (name == "STOP")
        parts.kind = ScreenKind::Stop;
    else
        parts.file = std::string(TrimTrailingBlanks(name));
    return parts;
}

ScreenFacts WalkScreenScript(std::string_view screenName) {
    ScreenFacts facts;
    Facts = &facts;
    FilesRead.clear();
    LinkTaken = false;
    ReturnName.clear();
    LinesWalked = 0;
    std::string name(TrimTrailingBlanks(screenName));
    facts.found = FileNamed(name).found;

    // The same loop as the screen loop's: the file, then an included file, then on after
    // the include. Its state at the top of each turn decides all that follows, so a state
    // seen before means the screen never ends.
    std::set<std::pair<std::string, size_t>> seen;
    Open(name);
    for (;;) {
        if (!seen.insert({CurrentName, NextLine}).second || LinesWalked > MaxLinesWalked) {
            facts.endless = true;
            facts.endlessAt = PlaceOf(NextLine == 0 ? 0 : NextLine - 1);
            break;
        }
        RunFile();
        if (LinkTaken) break;
        if (!ReturnName.empty()) {
            std::string back = ReturnName;
            size_t backLine = ReturnLine;
            ReturnName.clear();
            Open(IncludeName);
            RunFile();
            if (LinkTaken) break;
            // A further include in the included file moved the place to go back to.
            if (!ReturnName.empty()) {
                back = ReturnName;
                backLine = ReturnLine;
                ReturnName.clear();
            }
            Open(back);
            NextLine = backLine;
        }
        if (!LinesLeft()) break;
    }
    for (const auto& [fileName, file] : FilesRead)
        if (file.found) NoteFileForm(fileName);
    Facts = nullptr;
    return facts;
}

// The walk through one screen's script. It follows the interpreter line by line: the
// lines a command reads for itself (text, font names, targets, paths) are consumed with
// it, the line that ends a run of tones is skipped, an include ends its file and runs the
// named file before the rest, and a jump ends the screen once its file is done. Only one
// include place is kept, exactly as the screen loop keeps it, so the walk ends where the
// screen ends; includes that would go round for ever are found by their repeating state.
#include "export/ScreenWalk.h"

#include <map>
#include <set>

#include "common/Number.h"
#include "engine/Launcher.h"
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
        std::string kept = Cut(token, 5);
        bool ok = false;
        int32_t value = ConvertNumber(kept, &ok);
        int16_t read = static_cast<int16_t>(static_cast<uint16_t>(value));
        if (values) values[i] = read;
        if (atEnd) continue;
        if (token.empty())
            Note(at, "an empty number in column " + std::to_string(start) +
                         " (a blank too many): kestra reads 0");
        else if (token.size() > 5)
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
    if (Facts->hotSpots.size() >= 50) {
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

void PointerHotSpot(const std::string& line, const ScriptPlace& at) {
    int column = 2;
    int16_t v[4];
    ReadNumbers(line, &column, 4, at, v);
    std::string target = Columns(line, column);
    NoteCutTarget(target, 12, at);
    HotSpotFact spot{v[0], v[1], v[2], v[3], 0, Cut(target, 12), at};
    if (spot.x2 < spot.x1 || spot.y2 < spot.y1)
        Note(at, "the hot-spot's rectangle is empty (its right or bottom edge comes before its "
                 "left or top): it can never be chosen");
    AddHotSpot(std::move(spot));
}

void KeyHotSpot(const std::string& line, const ScriptPlace& at) {
    uint8_t key = line.size() >= 2 ? static_cast<uint8_t>(line[1]) : 0;
    if (key == 30) key = 13;
    if (key == 31) key = 27;
    std::string target = Columns(line, 3);
    NoteCutTarget(target, 12, at);
    if (key >= 'a' && key <= 'z')
        Note(at, std::string("the key hot-spot on the lower-case letter ") +
                     static_cast<char>(key) + " never matches: kestra upper-cases the key pressed");
    if (key == 0) Note(at, "a key hot-spot without a key");
    AddHotSpot({0, 0, 0, 0, key, Cut(target, 12), at});
}

// The name of an include or a jump: column 3 to the end, at most 60 characters.
std::string LinkTarget(const std::string& line, const ScriptPlace& at) {
    if (line.size() >= 2 && line[1] != ' ')
        Note(at, std::string("column 2 is not read: kestra takes the name from column 3 (") +
                     Columns(line, 3) + ")");
    std::string target = Columns(line, 3);
    NoteCutTarget(target, 60, at);
    return Cut(target, 60);
}

void Picture(const std::string& line, const ScriptPlace& at) {
    char sub = line.size() >= 2 ? line[1] : ' ';
    std::string rest = Columns(line, 3);
    size_t blank = rest.find(' ');
    if (blank != std::string::npos && blank > 0) {
        Numbers(rest, static_cast<int>(blank) + 2, 2, at);
        rest.resize(blank);
    }
    if (sub != ' ' && sub != 'Y' && sub != 'N' && sub != 'y' && sub != 'n') {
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

void Program(char command, const std::string& line, const ScriptPlace& at) {
    std::string text = Cut(Columns(line, 3), 80);
    if (command == 'v') text = Cut("VPLAY.EXE /q " + text, 80);
    if (command == 'i') text = Cut("ORATO.EXE " + text, 80);
    ProgramOrPicture(text, at);
}

void VideoMode(const std::string& line, const ScriptPlace& at) {
    int16_t value = 0;
    if (line.size() >= 2 && line[1] == 'o' && line.size() > 4) {
        int column = 5;
        ReadNumbers(line, &column, 1, at, &value);
        uint8_t code = static_cast<uint8_t>(value);
        if (code > 9 && code != 40)
            Note(at, "video code " + std::to_string(code) +
                         " is not one of 0 to 9 or 40: the mode does not change");
        return;
    }
    int column = 2;
    ReadNumbers(line, &column, 1, at, &value);
    if (value < 0) return; // a negative mode keeps the current one
    if (value > 29 && value != 40)
        Note(at, "video mode " + std::to_string(value) + " does not exist (modes are 0 to 29)");
}

void Blocks(const std::string& line, const ScriptPlace& at) {
    char sub = line.size() >= 2 ? line[1] : ' ';
    if (sub == 'A') {
        Numbers(line, 3, 5, at);
        // The path: lines of two numbers, up to an empty line.
        for (;;) {
            ScriptPlace pathAt;
            std::string step = TakeLine(&pathAt);
            if (step.empty()) break;
            Numbers(step, 1, 2, pathAt);
        }
        return;
    }
    if (sub == 'Z') {
        int column = 3;
        int16_t v[8];
        ReadNumbers(line, &column, 8, at, v);
        int spans[4] = {v[2] - v[0], v[3] - v[1], v[6] - v[4], v[7] - v[5]};
        bool fits = spans[2] > 0 && spans[3] > 0;
        for (int s : spans)
            fits = fits && s >= 0 && s < 200;
        if (!fits)
            Note(at, "a stretched block must span 0 to 199 pixels each way (the destination at "
                     "least 1): kestra leaves the screen as it is");
        return;
    }
    Numbers(line, 3, sub == 'F' ? 4 : 6, at);
}

void Text(const std::string& line, const ScriptPlace& at) {
    char sub = line.size() >= 2 ? line[1] : ' ';
    int column = 3;
    if (sub == 'v') {
        ReadNumbers(line, &column, 4, at);
        NameFont(Columns(line, column), at);
        ScriptPlace fileAt;
        std::string fileLine = TakeLine(&fileAt);
        int fileColumn = 1;
        ReadNumbers(fileLine, &fileColumn, 1, fileAt);
        std::string file = Columns(fileLine, fileColumn);
        if (file.empty())
            Note(fileAt, "a Live Text window without a file name");
        else
            Name(FileKind::LiveText, file, fileAt);
        return;
    }
    ReadNumbers(line, &column, 2, at);
    std::string font = Columns(line, column);
    if (sub == 'i' || sub == 'l') {
        NameFont(font, at);
        Facts->texts.push_back(TakeLine());
        return;
    }
    if (sub == 'e') {
        NameFont(font, at);
        bool ended = false;
        while (LinesLeft()) {
            std::string text = TakeLine();
            if (text == "~") {
                ended = true;
                break;
            }
            Facts->texts.push_back(text);
        }
        if (!ended) Note(at, "the text block has no line made of ~: it takes the rest of the file");
        return;
    }
    Note(at, std::string("a text command with the sub-letter ") + sub + ": kestra draws nothing");
}

void Answer(const std::string& line, const ScriptPlace& at) {
    int column = 3;
    ReadNumbers(line, &column, 3, at);
    std::string expected = Columns(line, column + 1);
    size_t first = expected.find_first_not_of(' ');
    expected = first == std::string::npos ? std::string() : Cut(expected.substr(first), 80);
    ScriptPlace fontAt, targetAt;
    std::string font = Cut(TakeLine(&fontAt), 8);
    NameFont(font, fontAt);
    std::string target = TakeLine(&targetAt);
    NoteCutTarget(target, 60, targetAt);
    target = Cut(target, 60);
    if (expected.empty())
        Note(at, "the expected answer is empty: it never takes the link");
    else if (expected.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
        Note(at, "the expected answer " + expected +
                     " has lower-case letters: typed answers are upper-cased, so it never "
                     "matches");
    Facts->answers.push_back({expected, target, at});
}

constexpr std::string_view CommandLetters = "AaBbCDdEFfHhiIJjKLlmnOPQRrSTtUuWwxYyZ";

// Executes the line just taken (its place given); returns false when it ends the file.
bool Execute(const std::string& taken, const ScriptPlace& at) {
    std::string line = taken.empty() ? std::string("  ") : taken;
    char c = line[0];
    switch (c) {
    case 'a': Numbers(line, 2, 2, at); break;
    case 'B': Numbers(line, 2, 6, at); break;
    case 'C': Numbers(line, 2, 3, at); break;
    case 'D':
    case 'O':
    case 'T':
    case 'W': Numbers(line, 2, 1, at); break;
    case 'd': Numbers(line, 2, 5, at); break;
    case 'E': Numbers(line, 2, 4, at); break;
    case 'F':
    case 'P': Numbers(line, 2, 2, at); break;
    case 'L': Numbers(line, 2, 4, at); break;
    case 'R': Numbers(line, 3, 4, at); break;
    case 'w': Numbers(line, 3, line.size() >= 2 && line[1] == 'e' ? 5 : 1, at); break;
    case 'S': Numbers(line, 2, 2, at); break;
    case 'f': Name(FileKind::Program, "lettra.exe", at); break;
    case 'H': Picture(line, at); break;
    case 'h':
    case 'i':
    case 's':
    case 'v':
    case 'z': Program(c, line, at); break;
    case 'I':
        Facts->includes.push_back({LinkTarget(line, at), at});
        IncludeName = std::string(TrimTrailingBlanks(Facts->includes.back().target));
        ReturnName = CurrentName;
        ReturnLine = NextLine;
        return false;
    case 'J':
        Facts->jumps.push_back({LinkTarget(line, at), at});
        LinkTaken = true;
        break;
    case 'j': PointerHotSpot(line, at); break;
    case 'y': KeyHotSpot(line, at); break;
    case 'K': Blocks(line, at); break;
    case 'm': VideoMode(line, at); break;
    case 'Q':
        TakeLine();
        TakeLine();
        break;
    case 't': Text(line, at); break;
    case 'Y': Answer(line, at); break;
    default:
        if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) &&
            CommandLetters.find(c) == std::string_view::npos)
            Note(at, std::string("unknown command letter ") + c + ": kestra ignores the line");
        break;
    }
    return true;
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
                Numbers(next, 2, 2, at);
            }
            if (!LinesLeft()) break;
        }
        ScriptPlace at;
        std::string line = TakeLine(&at);
        TonesPending = !line.empty() && line[0] == 'S';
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

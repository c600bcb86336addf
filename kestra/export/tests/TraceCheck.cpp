// The trace's lines are "screen NAME", "FILE:LINE: C[ -> TARGET[ (taken)]]" and, for a
// followed hot-spot, "FILE:LINE: hot-spot -> TARGET (taken)" (docs/kestra.md).
#include "TraceCheck.h"

#include <algorithm>
#include <random>
#include <regex>
#include <sstream>

#include "export/ScreenWalk.h"

namespace {

// Parses a run's trace into one record per screen shown and compares each record's targets with
// those the walk of the same script reports; the rest makes the key input and random scripts for
// such runs. ParseTrace hands lines to AddLine, and WalkDisagrees sets the result against
// WalkTargets, where Shown gives the walk's names the trace's spelling so that both sets compare
// as plain strings. The walk finds scripts by name, so the run's folder must be the current one.
const std::string TakenMark = " (taken)";

// As the trace shows a name: no blanks at its end, up to its first NUL, other control
// characters as "?".
std::string Shown(std::string name) {
    // Blanks go before the cut at the NUL, so "B  " becomes "B" but "B \0" keeps its blank.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    name.resize(std::min(name.size(), name.find('\0')));
    // Without the cast, bytes from 0x80 up would be negative where char is signed and turn into
    // "?".
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return name;
}

// Lines without " -> " are ignored. "A:9: J -> D (taken)" puts "D" into both sets; "B:2: j -> "
// offers the empty target.
void AddLine(ScreenTrace* screen, const std::string& line) {
    static const std::regex Executed("^.*?:[0-9]+: (\\S+) -> (.*)$");
    std::smatch m;
    if (!std::regex_match(line, m, Executed)) return;
    std::string target = m[2];
    // The size test comes first because the subtraction would wrap around for a target shorter
    // than the mark.
    bool taken = target.size() >= TakenMark.size() &&
                 target.compare(target.size() - TakenMark.size(), TakenMark.size(), TakenMark) == 0;
    if (taken) target.resize(target.size() - TakenMark.size());
    if (m[1] != "hot-spot") screen->offered.insert(target);
    if (taken) screen->taken.insert(target);
    if (taken && m[1].str()[0] == 'Y') screen->answerTaken = true;
}

std::set<std::string> WalkTargets(const ScreenFacts& facts) {
    std::set<std::string> targets;
    for (const HotSpotFact& h : facts.hotSpots)
        targets.insert(Shown(h.target));
    for (const AnswerFact& a : facts.answers)
        targets.insert(Shown(a.target));
    for (const LinkFact& j : facts.jumps)
        targets.insert(Shown(j.target));
    for (const LinkFact& i : facts.includes)
        targets.insert(Shown(i.target));
    return targets;
}

} // namespace

std::vector<ScreenTrace> ParseTrace(const std::string& trace) {
    std::vector<ScreenTrace> screens;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        // Lines before the first "screen" line belong to no entry and are dropped.
        if (line.rfind("screen ", 0) == 0)
            screens.push_back({line.substr(7), {}, {}, false});
        else if (!screens.empty())
            AddLine(&screens.back(), line);
    }
    return screens;
}

std::string WalkDisagrees(const ScreenTrace& screen, bool whole) {
    if (SplitScreenName(screen.name).kind != ScreenKind::Script) return std::string();
    ScreenFacts facts = WalkScreenScript(screen.name);
    // The walk cannot tell which lines such a screen executes.
    if (facts.modeDependent) return std::string();
    std::set<std::string> walked = WalkTargets(facts);
    std::string wrong;
    for (const std::string& t : screen.offered)
        if (!walked.count(t)) wrong += "the run told the target \"" + t + "\", the walk did not\n";
    // Followed hot-spots are in this set alone; a J target is in both, so one the walk lacks is
    // reported twice.
    for (const std::string& t : screen.taken)
        if (!walked.count(t)) wrong += "the run took the target \"" + t + "\", the walk did not\n";
    if (whole && !facts.endless && !screen.answerTaken)
        for (const std::string& t : walked)
            if (!screen.offered.count(t))
                wrong += "the walk reports the target \"" + t + "\", the run never told it\n";
    return wrong.empty() ? wrong : "screen " + screen.name + ":\n" + wrong;
}

std::string RunInput() {
    std::string input;
    // The 200 keys cover those RandomScript gives its y lines: A, x, Q, and \x1e and \x1f for
    // Enter and Esc.
    for (int i = 0; i < 40; i++)
        input += "key Esc\nkey A\nkey Enter\nkey Q\nkey x\n";
    return input;
}

bool WalkFindsEndless(const std::string& screen) {
    return SplitScreenName(screen).kind == ScreenKind::Script && WalkScreenScript(screen).endless;
}

// The names must not be empty, since pick divides by their count. One build gives the same script
// for the same seed and names, so a failing seed can be run again.
std::string RandomScript(unsigned seed, const std::vector<std::string>& names) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto number = [&]() {
        static const char* const Odd[] = {"", "123456", "$1F", "-5", "x", "70000"};
        return pick(6) == 0 ? std::string(Odd[pick(6)]) : std::to_string(pick(640));
    };
    // An empty number leaves its blanks standing, as in "12  40".
    auto numbers = [&](int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += (i ? " " : "") + number();
        return s;
    };
    // One target in eight is empty or 16 letters long, past the 12 characters the walk keeps; a
    // quarter of the others end in blanks, which Shown strips.
    auto target = [&]() {
        if (pick(8) == 0) return std::string(pick(2) ? "ABCDEFGHIJKLMNOP" : "");
        return names[pick(static_cast<int>(names.size()))] + (pick(4) == 0 ? "  " : "");
    };
    // (The programs named exist nowhere: none is started.)
    // clang-format off
    static const char* const Plain[] = {
        "O3", "T2", "D5", "wv", "x", "m16", "mo  4", "n1 2", "U", "l", "b", "Z", ";", "", "G",
        "A", "a1 2", "RF1 1 9 9", "L1  2", "HY PIC.PCX 1 1", "r text", "B1 2 3 4 5 6",
        "C10 10 5", "d1 1 9 9 $F0F0", "E5 5 3 2", "F1 1", "P1 1", "W1", "we1 1 1 9 9", "ww0",
        "h NONE.EXE", "v NONE.VOC", "i hello", "z NONE.BAT", "f x", "u"};
    // clang-format on
    std::string s;
    int lines = 3 + pick(20);
    for (int i = 0; i < lines; i++) {
        switch (pick(14)) {
        case 0: s += "j" + numbers(4) + " " + target(); break;
        case 1: s += std::string("y") + "AxQ\x1e\x1f"[pick(5)] + target(); break;
        // One line in four has an X in column 2, which is not read.
        case 2: s += std::string(pick(2) ? "J" : "I") + (pick(4) ? " " : "X") + target(); break;
        case 3:
            s += "Yx " + numbers(3) + "  " + (pick(2) ? "YES" : "") + "\r\nDEFAULT\r\n" + target();
            break;
        // The J line is the text ti reads: a walk that executed it would report a target the run
        // never told.
        case 4: s += "ti" + numbers(2) + " DEFAULT\r\nJ " + target(); break;
        // One block in three lacks its "~" and runs on into the lines that follow.
        case 5: s += "te10 10 DEFAULT\r\nJ " + target() + (pick(3) ? "\r\n~" : ""); break;
        case 6:
            // A block turned inside out or empty takes no path: the lines are executed.
            s += std::string(pick(2)   ? "KA0 0 9 9 0"
                             : pick(2) ? "KA9 9 0 0 0"
                                       : "KA5 5 5 9 0") +
                 "\r\n5 5\r\nJ " + target() + (pick(2) ? "\r\n" : "");
            break;
        // Q skips exactly these two lines, so neither target may be reported.
        case 7: s += "Q\r\nJ " + target() + "\r\ny" + target(); break;
        // The J line ends the run of tones and is not executed.
        case 8: s += "S440 1\r\nS0 1\r\nJ " + target(); break;
        case 9: s += "tv1 1 90 90 DEFAULT\r\n0 NOTES.TXT"; break;
        case 10: s += "t" + std::string(1, "ilevq"[pick(5)]) + numbers(2); break;
        case 11: s += "K" + std::string(1, "CFVZ"[pick(4)]) + numbers(1 + pick(8)); break;
        // Cases 12 and 13 both land here, two picks in fourteen.
        default: s += Plain[pick(static_cast<int>(std::size(Plain)))]; break;
        }
        // Ends the last line of whichever case ran; after a case 6 that added its own line end,
        // this makes the empty line that closes a path.
        s += "\r\n";
    }
    return s;
}

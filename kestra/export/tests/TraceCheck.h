// Holding the export's walk to the interpreter through the trace of a run (--trace): the
// targets a screen's lines told and took in the run, against those the walk reports.
#pragma once

#include <set>
#include <string>
#include <vector>

struct ScreenTrace {
    std::string name;              // as its "screen" line names it
    std::set<std::string> offered; // every target its lines told: j, y, I, J, Y
    std::set<std::string> taken;   // J, a matched Y, the hot-spot the user followed
    bool answerTaken = false;      // a Y took its link: includes still pending never ran
};

// The screens of a trace in the order they were shown, one entry per showing.
std::vector<ScreenTrace> ParseTrace(const std::string& trace);

// Walks the screen (a script of the current folder) and says what disagrees with its
// trace: a target the run told or took that the walk does not report, and, when the run
// went through the whole screen, a target the walk reports that the run never told.
// Empty when they agree; screens that are no scripts are not walked, and those whose lines
// depend on the video mode are not held to their run.
std::string WalkDisagrees(const ScreenTrace& screen, bool whole);

// The input file of the runs held to the walk: keys only (Enter and Esc also choose the
// pointer hot-spots under the pointer), so that every request for input while the file
// lasts gets one and "l" never replays: a replay starts where the read buffer was last
// filled, which may be the target line of a "Y", a line the walk takes as no command.
std::string RunInput();

// Whether the walk finds that the screen's includes go round for ever.
bool WalkFindsEndless(const std::string& screen);

// A screen file of random lines in the script language (CR LF line ends): every command,
// the lines the commands take, numbers right and wrong, and links among the files named.
std::string RandomScript(unsigned seed, const std::vector<std::string>& names);

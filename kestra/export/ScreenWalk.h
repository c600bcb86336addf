// What one screen does, found by following its script the way the interpreter would,
// without running anything: the hot-spots it defines, the answers and jumps that lead
// on, the files it includes, the text its "t" commands write, every file it names, and
// what it holds that kestra will not do as its author may have meant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A line of a screen file: the DOS name of the file and the 1-based line number.
struct ScriptPlace {
    std::string file;
    int line = 0;
};

struct HotSpotFact {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t key = 0; // 0: a pointer hot-spot
    std::string target;
    ScriptPlace at;
};

struct AnswerFact {
    std::string expected; // as the script has it; typed answers are upper-cased
    std::string target;
    ScriptPlace at;
};

struct LinkFact {
    std::string target;
    ScriptPlace at;
};

enum class FileKind { Screen, Picture, Font, LiveText, Program };

struct NamedFile {
    FileKind kind;
    std::string name; // the file as kestra looks for it
    ScriptPlace at;
};

struct ScriptNote {
    ScriptPlace at;
    std::string message;
};

struct ScreenFacts {
    bool found = false;                // the screen file could be opened
    std::vector<HotSpotFact> hotSpots; // the first 50 definitions, in order
    std::vector<AnswerFact> answers;
    std::vector<LinkFact> jumps;
    std::vector<LinkFact> includes;
    std::vector<std::string> texts; // lines that "ti", "tl" and "te" write
    std::vector<NamedFile> files;   // pictures, fonts, Live Text files, programs
    std::vector<ScriptNote> notes;
    // The includes never let the screen end: kestra would run it for ever.
    bool endless = false;
    // Which lines are executed depends on the video mode the screen runs in (an animation
    // whose block fits some screens and not others): the walk took them as on the screens
    // it fits.
    bool modeDependent = false;
    ScriptPlace endlessAt;
};

// Follows the screen script named by the DOS name (a screen that is neither a program nor
// a picture) through its includes.
ScreenFacts WalkScreenScript(std::string_view screenName);

// What a screen name stands for, by its last four characters as kestra tells it.
enum class ScreenKind { Script, Picture, Program, Stop };
struct ScreenNameParts {
    ScreenKind kind = ScreenKind::Script;
    std::string file;      // the name without its arguments (programs and pictures)
    std::string arguments; // what follows the name after a blank
};
ScreenNameParts SplitScreenName(std::string_view name);

// The table of the screen-script commands. A letter's entries with a sub-letter come
// before its entry for any sub-letter; the first that fits the line is the command.
#include "engine/ScriptCommands.h"

namespace {

using R = LineRest;
using T = TakenLines;

constexpr ScriptCommand Commands[] = {
    {'A', 0, 2, 0, R::Nothing, T::None},            // no closing banner
    {'a', 0, 2, 2, R::Nothing, T::None},            // menu bar colour, its text colour
    {'B', 0, 2, 6, R::Nothing, T::None},            // arc: cx cy rx ry start end
    {'b', 0, 2, 0, R::Nothing, T::None},            // read on from the file position
    {'C', 0, 2, 3, R::Nothing, T::None},            // circle: x y radius
    {'D', 0, 2, 1, R::Nothing, T::None},            // wait: milliseconds
    {'d', 0, 2, 5, R::Nothing, T::None},            // dashed line: x1 y1 x2 y2 pattern
    {'E', 0, 2, 4, R::Nothing, T::None},            // ellipse: x y rx ry
    {'F', 0, 2, 2, R::Nothing, T::None},            // flood fill: x y
    {'f', 0, 1, 0, R::WholeLine, T::None},          // the font-effects program
    {'H', 0, 3, 0, R::Picture, T::None},            // picture: name [x y]
    {'h', 0, 3, 0, R::Program, T::None},            // program, in text mode
    {'i', 0, 3, 0, R::Program, T::None},            // the speech program
    {'s', 0, 3, 0, R::Program, T::None},            // program
    {'v', 0, 3, 0, R::Program, T::None},            // the voice-file player
    {'z', 0, 3, 0, R::Program, T::None},            // program
    {'I', 0, 3, 0, R::ScreenName, T::None},         // include a screen file
    {'J', 0, 3, 0, R::ScreenName, T::None},         // take a link
    {'j', 0, 2, 4, R::HotSpotTarget, T::None},      // pointer hot-spot: x1 y1 x2 y2 target
    {'K', 'A', 3, 5, R::Nothing, T::Path},          // animation: x1 y1 x2 y2 ms, path lines
    {'K', 'F', 3, 4, R::Nothing, T::None},          // mirror in place: x1 y1 x2 y2
    {'K', 'Z', 3, 8, R::Nothing, T::None},          // stretch: source and destination
    {'K', 0, 3, 6, R::Nothing, T::None},            // copy, move: x1 y1 x2 y2 x y
    {'L', 0, 2, 4, R::Nothing, T::None},            // line: x1 y1 x2 y2
    {'l', 0, 2, 0, R::Nothing, T::None},            // loop until a key or click
    {'m', 'o', 5, 1, R::Nothing, T::None},          // video code (a line longer than 4)
    {'m', 0, 2, 1, R::Nothing, T::None},            // video mode
    {'n', 0, 2, 0, R::Nothing, T::None},            // palette: as many numbers as the mode
                                                    // takes (4 from mode 18, 2 in 14 and 16)
    {'O', 0, 2, 1, R::Nothing, T::None},            // colour
    {'P', 0, 2, 2, R::Nothing, T::None},            // point: x y
    {'Q', 0, 2, 0, R::Nothing, T::SkipTwo},         // skip two lines
    {'R', 0, 3, 4, R::Nothing, T::None},            // rectangle: x1 y1 x2 y2
    {'r', 0, 3, 0, R::StatusText, T::None},         // status-line text
    {'S', 0, 2, 2, R::Nothing, T::ToneRun},         // tone: hertz milliseconds
    {'T', 0, 2, 1, R::Nothing, T::None},            // line width
    {'t', 'v', 3, 4, R::FontName, T::LiveTextFile}, // Live Text: x1 y1 x2 y2 font
    {'t', 'i', 3, 2, R::FontName, T::TextLine},     // centred text: x y font
    {'t', 'l', 3, 2, R::FontName, T::TextLine},     // left-aligned text: x y font
    {'t', 'e', 3, 2, R::FontName, T::UntilTilde},   // text block: x y font
    {'t', 0, 3, 2, R::FontName, T::None},           // draws nothing
    {'U', 0, 2, 0, R::Nothing, T::None},            // wait for any input
    {'u', 0, 2, 0, R::Nothing, T::None},            // no final wait
    {'W', 0, 2, 1, R::Nothing, T::None},            // fade: milliseconds per step
    {'w', 'e', 3, 5, R::Nothing, T::None},          // explode: ms x1 y1 x2 y2
    {'w', 0, 3, 1, R::Nothing, T::None},            // wipes: milliseconds per step
    {'x', 0, 2, 0, R::Nothing, T::None},            // page switch, or page copy
    {'Y', 0, 3, 3, R::Answer, T::Answer},           // typed answer: x y length answer
    {'y', 0, 3, 0, R::HotSpotTarget, T::None},      // key hot-spot: key in column 2, target
    {'Z', 0, 2, 0, R::Nothing, T::None},            // restore the palette
};

} // namespace

bool HasSubLetter(const ScriptCommand& command) {
    return std::string_view("HKRtwY").find(command.letter) != std::string_view::npos;
}

const ScriptCommand* CommandOfLine(std::string_view line) {
    char letter = line.empty() ? ' ' : line[0];
    char sub = line.size() >= 2 ? line[1] : 0;
    // The video code form needs a code after its "o".
    if (letter == 'm' && sub == 'o' && line.size() <= 4) sub = 0;
    for (const ScriptCommand& command : Commands)
        if (command.letter == letter && (command.sub == 0 || command.sub == sub)) return &command;
    return nullptr;
}

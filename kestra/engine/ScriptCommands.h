// The screen-script language, described once: every command letter (and sub-letter where
// the form depends on it) with the numbers it reads and where they start, what the rest of
// its line holds, and the further lines of the file it takes; and the limits of the
// language. The interpreter dispatches by this table, and the export's walk follows
// scripts by it without running them, so that the two read every line alike.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

// A screen file's line keeps its first 100 characters.
constexpr int ScriptLineLength = 100;
// A numeric token keeps its first 5 characters.
constexpr int NumberTokenLength = 5;
// The hot-spots of one screen; a further definition is ignored.
constexpr int MaxHotSpots = 50;
// A hot-spot's target and a screen name ("J", "I", the target of "Y") are cut to these.
constexpr int HotSpotTargetLength = 12;
constexpr int ScreenNameLength = 60;
// The font name that "Y" takes from its second line, and the texts of ArgText (a
// program's command, the expected answer).
constexpr int FontNameLength = 8;
constexpr int ArgTextLength = 80;

// The key a "y" line stores for the character written in its column 2: 30 stands for
// Enter (13) and 31 for Esc (27), which a text editor cannot put into a line.
constexpr uint8_t HotSpotKeyOf(uint8_t written) {
    return written == 30 ? 13 : written == 31 ? 27 : written;
}

// A block of the "K" commands, w x h pixels (x2 - x1, y2 - y1 in 16 bits), on a screen
// whose last column and row are maxX and maxY: one turned inside out has no pixels to
// take, and one larger than the screen is memory that the command cannot have. Either
// leaves the screen as it is, and "KA" then takes no path lines: they are executed.
constexpr bool BlockFits(int w, int h, int maxX, int maxY) {
    return w >= 0 && h >= 0 && w <= maxX + 1 && h <= maxY + 1;
}
// Whether "KA" has its blocks and so takes its path: a block that fits, and has pixels (one
// of no pixels gets no memory).
constexpr bool AnimationRuns(int w, int h, int maxX, int maxY) {
    return w > 0 && h > 0 && BlockFits(w, h, maxX, maxY);
}
// The largest screen of the video modes (1024 x 768) and the smallest graphics screen
// (320 x 200).
constexpr int LargestMaxX = 1023, LargestMaxY = 767;
constexpr int SmallestMaxX = 319, SmallestMaxY = 199;

// "KZ" stretches through a grid of 200 x 200 cells: every span (x2 - x1, y2 - y1) of its
// source (sw, sh) and destination (dw, dh) is 0 to 199, and the destination's are not 0
// (they divide). Otherwise the screen stays as it is.
constexpr int StretchGridSize = 200;
constexpr bool StretchFits(int sw, int sh, int dw, int dh) {
    for (int span : {sw, sh, dw, dh})
        if (span < 0 || span >= StretchGridSize) return false;
    return dw > 0 && dh > 0;
}

// The sub-letters of "H" that show the picture: a blank, Y or N with the picture's own
// palette, y or n with the palette on the screen. Any other shows nothing.
constexpr bool PictureShown(char sub) {
    return sub == ' ' || sub == 'Y' || sub == 'N' || sub == 'y' || sub == 'n';
}

// "te" takes lines up to one made of this.
constexpr std::string_view TextBlockEnd = "~";

// What the rest of a command's line holds after its numbers.
enum class LineRest : uint8_t {
    Nothing,
    HotSpotTarget, // "j" after its numbers, "y" from column 3: cut to HotSpotTargetLength
    ScreenName,    // "I", "J" from column 3: cut to ScreenNameLength
    FontName,      // "t" after its numbers
    Answer,        // "Y": the expected answer after its numbers
    Picture,       // "H" from column 3: a file name, then optional x and y
    Program,       // "h", "i", "s", "v", "z" from column 3: a program and its arguments
    WholeLine,     // "f": the whole line is the font-effects program's command tail
    StatusText,    // "r" from column 3
};

// The further lines of the file a command takes as its own (they are not executed).
enum class TakenLines : uint8_t {
    None,
    TextLine,     // "ti", "tl": the text to write
    UntilTilde,   // "te": lines up to one made of "~" (taken too) or the end of the file
    LiveTextFile, // "tv": the AutoScroll speed (one number from column 1) and the file name
    Answer,       // "Y": the font name, then the target screen
    Path,         // "KA": lines of two numbers from column 1, up to an empty line (taken)
    SkipTwo,      // "Q": two lines, thrown away
    ToneRun,      // "S": the lines that begin with "S" after it are played as one run,
                  // with the same numbers; the line that ends the run is not executed
};

struct ScriptCommand {
    char letter;
    char sub;        // the sub-letter in column 2; 0: any (or the command has none)
    uint8_t column;  // where its numbers start (and its text, for those without numbers)
    uint8_t numbers; // how many it reads there (the rest read as 0 when the line is short)
    LineRest rest;
    TakenLines lines;
};

// Numbers in each line that "tv" and "KA" take.
constexpr int LiveTextLineNumbers = 1;
constexpr int PathLineNumbers = 2;

// The command of a screen-file line as the interpreter executes it (an empty line is two
// blanks); nullptr for a comment: a blank, a letter without a command, anything else.
const ScriptCommand* CommandOfLine(std::string_view line);
// Whether the command's letter takes a sub-letter from column 2 ("m" only in its video code
// form, which has an entry of its own).
bool HasSubLetter(const ScriptCommand& command);

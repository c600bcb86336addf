// The run loop of a presentation: the current screen, the menu bar of eight commands
// along the bottom of the screen, and the question before Quit.
#pragma once

#include <cstdint>
#include <string_view>

// Position of the current screen in ScreenList, kept in 1..ScreenCount by the loop.
extern uint8_t ScreenIndex;
// The highlighted or chosen command, 1..8; the highlight starts on the one used last.
extern int16_t MenuChoice;

enum : int16_t {
    HelpChoice = 1,
    BackChoice,
    NextChoice,
    ResumeChoice,
    AutoChoice,
    GotoChoice,
    FindChoice,
    QuitChoice
};
constexpr int MenuCells = 8;

// Where the bar lies in a mode: eight cells of CellWidth across the screen, from row
// BarTop to MaxY, labels centred on LabelY.
struct MenuGeometry {
    int16_t MaxX, MaxY;
    int16_t CellWidth;
    int16_t BarTop;
    int16_t LabelY;
};
MenuGeometry MenuGeometryFor(int16_t maxX, int16_t maxY, int16_t lineHeight);
// For the mode in force.
MenuGeometry CurrentMenuGeometry();
// The label of cell n: "Res" instead of "Resume" on the narrow screens.
std::string_view MenuLabel(int16_t cell, bool narrow);

// Shows screens and carries out menu commands until Quit is confirmed.
void PresentationLoop();
// Draws the bar and waits for a choice: MenuChoice, and SelectPressed or CancelPressed.
void ChooseMenuCommand();
void DrawMenuCell(int16_t cell, bool highlighted);
// "Quit? (y/n)": true when the user accepts.
bool ConfirmQuit();

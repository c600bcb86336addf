// The run loop of a presentation and its menu bar.
#include "navigation/RunLoop.h"

#include "common/Text.h"
#include "engine/Screens.h"
#include "graphics/Kit.h"
#include "host/Host.h"
#include "navigation/AutoMode.h"
#include "navigation/Goto.h"
#include "navigation/Help.h"
#include "navigation/Index.h"
#include "navigation/Navigation.h"
#include "navigation/ScreenList.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

uint8_t ScreenIndex = 1;
int16_t MenuChoice = NextChoice;

namespace {

// The command chosen by an ordinary key, or 0.
int16_t CommandOfLetter(uint8_t key) {
    switch (UpperCaseChar(static_cast<char>(key))) {
    case 'H': return HelpChoice;
    case 'B': return BackChoice;
    case 'N': return NextChoice;
    case 'R': return ResumeChoice;
    case 'A': return AutoChoice;
    case 'G': return GotoChoice;
    case 'F':
    case 'S': return FindChoice;
    case 'Q': return QuitChoice;
    default: return 0;
    }
}

// Extended keys that act in the bar; the others are ignored (their codes are no letters).
enum : uint8_t { LeftArrow = 75, RightArrow = 77, F1Key = 59 };

void DrawBarFrame(const MenuGeometry& g) {
    SetColor(BarTextColour);
    FillRect(1, g.MaxX, g.BarTop, g.MaxY);
    SetBoxBorder(1, 1);
    SetColor(BarColour);
    DrawBoxOutline(0, g.MaxX, g.BarTop, g.MaxY);
    for (int k = 1; k < MenuCells; k++) {
        MoveTo(static_cast<int16_t>(k * g.CellWidth), g.BarTop);
        DrawLine(static_cast<int16_t>(k * g.CellWidth), g.MaxY);
    }
    SetTextJustify(0, 0);
    for (int16_t n = 1; n <= MenuCells; n++)
        DrawMenuCell(n, false);
}

// One poll of the bar: arrows and F1 move the choice, anything else puts it in the
// pointer's column. The command letter pressed, or 0.
int16_t PollMenu(const MenuGeometry& g) {
    PollInput(true);
    if (LastKeyKind == KeyKindExtended) {
        if (LastKey == LeftArrow) MenuChoice--;
        if (LastKey == RightArrow) MenuChoice++;
        if (LastKey == F1Key) {
            MenuChoice = HelpChoice;
            SelectPressed = true;
        }
        return 0;
    }
    MenuChoice = static_cast<int16_t>(PointerX / g.CellWidth + 1);
    return LastKeyKind == KeyKindChar ? CommandOfLetter(LastKey) : 0;
}

void CarryOutMenuChoice(bool* quit) {
    switch (MenuChoice) {
    case HelpChoice: ShowHelpPanel(); break;
    case BackChoice: ScreenIndex--; break;
    case NextChoice: ScreenIndex++; break;
    case ResumeChoice: ReadResumeFile(); break;
    case AutoChoice: AutoCommand(); break;
    case GotoChoice: GotoCommand(); break;
    case FindChoice: FindCommand(); break;
    case QuitChoice: *quit = ConfirmQuit(); break;
    default: break;
    }
}

} // namespace

MenuGeometry MenuGeometryFor(int16_t maxX, int16_t maxY, int16_t lineHeight) {
    MenuGeometry g{maxX, maxY, static_cast<int16_t>((maxX + 1) / 8),
                   static_cast<int16_t>(maxY - lineHeight),
                   static_cast<int16_t>(maxY - lineHeight / 2)};
    if (lineHeight == 10) {
        // With the 8-row ROM font of these modes the bar is two rows taller than a line.
        g.BarTop = static_cast<int16_t>(maxY - 12);
        g.LabelY = static_cast<int16_t>(maxY - 6);
    }
    return g;
}

MenuGeometry CurrentMenuGeometry() {
    return MenuGeometryFor(GetMaxX(), GetMaxY(), LineHeight);
}

std::string_view MenuLabel(int16_t cell, bool narrow) {
    switch (cell) {
    case HelpChoice: return "Help";
    case BackChoice: return "Back";
    case NextChoice: return "Next";
    case ResumeChoice: return narrow ? "Res" : "Resume";
    case AutoChoice: return "Auto";
    case GotoChoice: return "Goto";
    case FindChoice: return "Find";
    case QuitChoice: return "Quit";
    default: return "";
    }
}

void RunPresentation(std::string_view listFileName) {
    const bool statusLineWasOn = StatusLineOn;
    StatusLineOn = true;
    AutoMode = false;
    LoadScreenList(Text<255>(listFileName).View());
    const int32_t demonstrationSeconds = HostDemonstrationSeconds();
    if (!ScreenListFailed && demonstrationSeconds >= 0) {
        // Recorded without a viewer, the run is never quit: the resume file stays as it was.
        RunDemonstration(demonstrationSeconds);
    } else if (!ScreenListFailed) {
        ScreenIndex = 1;
        MenuChoice = NextChoice;
        PresentationLoop();
        WriteResumeFile();
    }
    StatusLineOn = statusLineWasOn;
}

void PresentationLoop() {
    for (bool quit = false; !quit;) {
        if (ScreenIndex > ScreenCount) ScreenIndex = ScreenCount;
        if (ScreenIndex < 1) ScreenIndex = 1;
        ScreenName = ScreenList[ScreenIndex];
        // Help leaves the screen on display; so does Auto, with its last screen.
        if (MenuChoice != HelpChoice && MenuChoice != AutoChoice) RunScreens("");
        ChooseMenuCommand();
        if (CancelPressed) MenuChoice = QuitChoice;
        CarryOutMenuChoice(&quit);
    }
}

void ChooseMenuCommand() {
    HidePointer(); // it stays hidden while the bar waits; only its position counts
    const MenuGeometry g = CurrentMenuGeometry();
    DrawBarFrame(g);
    int16_t previous = MenuChoice;
    for (;;) {
        PointerX = static_cast<int16_t>(MenuChoice * g.CellWidth - g.CellWidth / 2);
        PlacePointer();
        DrawMenuCell(MenuChoice, true);
        int16_t letterChoice = 0;
        do
            letterChoice = PollMenu(g);
        while (!SelectPressed && !CancelPressed && letterChoice == 0 && MenuChoice == previous);
        if (MenuChoice < 1) MenuChoice = 1;
        if (MenuChoice > MenuCells) MenuChoice = MenuCells;
        if (letterChoice != 0) {
            MenuChoice = letterChoice;
            SelectPressed = true;
        }
        if (MenuChoice != previous) {
            DrawMenuCell(previous, false);
            previous = MenuChoice;
        }
        if (SelectPressed || CancelPressed) {
            DrawMenuCell(MenuChoice, true);
            return;
        }
    }
}

void DrawMenuCell(int16_t cell, bool highlighted) {
    const MenuGeometry g = CurrentMenuGeometry();
    const int w = g.CellWidth;
    SetColor(highlighted ? BarColour : BarTextColour);
    // The last cell keeps one column more clear of the bar's right edge.
    const int right = cell * w - (cell == MenuCells ? 3 : 2);
    FillRect(static_cast<int16_t>((cell - 1) * w + 2), static_cast<int16_t>(right),
             static_cast<int16_t>(g.BarTop + 2), static_cast<int16_t>(g.MaxY - 2));
    SetColor(highlighted ? BarTextColour : BarColour);
    MoveTo(static_cast<int16_t>((cell - 1) * w + w / 2), g.LabelY);
    DrawText(MenuLabel(cell, NarrowScreen));
}

bool ConfirmQuit() {
    const bool statusLineWasOn = StatusLineOn;
    StatusLineOn = false; // no accept/abandon hint over the question
    FlushInput();
    ClearMessageLines();
    AddMessageLine("Quit? (y/n)");
    ConfirmBox(-1, -1, false);
    StatusLineOn = statusLineWasOn;
    // The box leaves Y for Y, Enter and the left button.
    return LastKey == 'Y';
}

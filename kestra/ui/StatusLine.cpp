// The status line (a one-line hint in a band across the top of the screen, saved and put
// back like a box), the shared justification and the shared saved drawing state.
#include <algorithm>

#include "graphics/Kit.h"
#include "ui/Input.h"
#include "ui/Memory.h"
#include "ui/MessageBox.h"
#include "ui/Video.h"

DrawState SavedDrawState = {0, 0, 0, 0, 0};
int16_t JustifyH = 0;
int16_t JustifyV = 0;
bool StatusLineOn = true;
bool StatusLineSaved = false;
uint8_t* StatusLineBuffer = nullptr;
int32_t StatusLineBufferSize = 0;

namespace {

// What the band was saved with; it is put back only onto the same screen layout.
int16_t BandMode = -1;
int16_t BandWidthBytes = 0;
int16_t BandRows = 0;

void SaveBand() {
    BandRows = static_cast<int16_t>(LineHeight + 1);
    BandWidthBytes = PixelsToImageBytes(static_cast<int16_t>(GetMaxX() + 1));
    BandMode = VideoMode;
    StatusLineBufferSize = ImageBufferSize(static_cast<int16_t>(GetMaxX() + 1), BandRows);
    StatusLineBuffer = TakeMemory(StatusLineBufferSize);
    MoveTo(0, LineHeight);
    GetImage(StatusLineBuffer, BandWidthBytes, BandRows);
    StatusLineSaved = true;
}

} // namespace

void ShowStatusLine(std::string_view text) {
    if (!StatusLineOn) return;
    ClearStatusLine();
    if (!StatusLineSaved) SaveBand();
    SaveDrawState();
    SetColor(BarColour);
    FillRect(0, GetMaxX(), 0, LineHeight);
    SetColor(BarTextColour);
    SetJustify(-1, 1);
    MoveTo(4, 1);
    DrawText(text);
    RestoreDrawState();
}

void ClearStatusLine() {
    if (!StatusLineSaved) return;
    const bool sameLayout = BandMode == VideoMode && BandRows == LineHeight + 1 &&
                            BandWidthBytes == PixelsToImageBytes(GetMaxX() + 1);
    if (sameLayout) {
        MoveTo(0, LineHeight);
        PutImage(StatusLineBuffer, BandWidthBytes, BandRows);
    }
    DropStatusLine();
}

void DropStatusLine() {
    GiveMemory(StatusLineBuffer);
    StatusLineBufferSize = 0;
    StatusLineSaved = false;
}

void SetJustify(int16_t h, int16_t v) {
    SetFontJustify(h, v);
    SetTextJustify(h, v);
    JustifyH = h;
    JustifyV = v;
}

void SaveDrawState() {
    SavedDrawState = {JustifyH, JustifyV, PointerX, PointerY, GetColor()};
}

// Does not show the pointer; the kit position goes to the restored pointer position.
void RestoreDrawState() {
    SetJustify(SavedDrawState.JustifyH, SavedDrawState.JustifyV);
    SetColor(SavedDrawState.Colour);
    PointerX = SavedDrawState.PointerX;
    PointerY = SavedDrawState.PointerY;
    MoveTo(PointerX, PointerY);
}

// The Live Text viewer. For now it opens no window and returns at once, as it does for a
// file that cannot be opened.
#include "livetext/LiveText.h"

void RunLiveText(int16_t left, int16_t top, int16_t right, int16_t bottom,
                 std::string_view fileName, std::string_view phrase, uint8_t speed) {
    (void)left, (void)top, (void)right, (void)bottom, (void)fileName, (void)phrase, (void)speed;
}

/*
 * Reads a number in one pass from left to right; it counts only if at least one digit was found
 * and the pass reached the end of the text.
 */
#include "Number.h"

static int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // In base 10 the letter a has value 10 and is refused here.
    return v < base ? v : -1;
}

int32_t ConvertNumber(std::string_view text, bool* ok) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') i++;
    bool negative = false;
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        i++;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        i++;
    }
    // Unsigned, so overflow wraps: 4294967295 comes back as -1.
    uint32_t value = 0;
    size_t digits = 0;
    for (; i < text.size(); i++, digits++) {
        int d = DigitValue(text[i], base);
        if (d < 0) break;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    bool good = digits > 0 && i == text.size();
    if (ok) *ok = good;
    if (!good) return 0;
    return static_cast<int32_t>(negative ? 0u - value : value);
}

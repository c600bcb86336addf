/*
 * Formats by walking the format string once, copying plain characters and turning each conversion
 * into a run of characters with padding. Everything written goes through one bounded sink, so the
 * conversions themselves never check for room. The variadic entry point only wraps its arguments
 * and hands them to the va_list one.
 */
#include "dos/text_format.h"

#include <string.h>

namespace {

struct Sink {
    char* out;
    int size;
    int len;
};

void put(Sink& s, char c) {
    // Keeps one byte back for the final NUL and drops the rest silently: with size 5, at most 4
    // characters are stored.
    if (s.len + 1 < s.size) s.out[s.len++] = c;
}

void put_padded(Sink& s, const char* text, int n, int width, bool left, char pad) {
    if (!left)
        for (int i = n; i < width; i++)
            put(s, pad);
    for (int i = 0; i < n; i++)
        put(s, text[i]);
    // Padding on the right is spaces whatever pad says, since zeros there would change a number's
    // value.
    if (left)
        for (int i = n; i < width; i++)
            put(s, ' ');
}

} // namespace

int text_vformat(char* out, int size, const char* f, va_list args) {
    Sink s{out, size, 0};
    if (size <= 0) return 0;
    for (; *f; f++) {
        if (*f != '%') {
            put(s, *f);
            continue;
        }
        f++;
        bool left = false, zero = false, is_long = false;
        for (;; f++) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else
                break;
        }
        int width = 0, precision = -1;
        while (*f >= '0' && *f <= '9')
            width = width * 10 + (*f++ - '0');
        if (*f == '.') {
            precision = 0;
            for (f++; *f >= '0' && *f <= '9'; f++)
                precision = precision * 10 + (*f - '0');
        }
        while (*f == 'l') {
            is_long = true;
            f++;
        }
        char digits[24];
        int n = 0;
        switch (*f) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            // One path for every number: a signed one is widened and its sign taken off.
            bool is_signed = *f == 'd' || *f == 'i';
            // An int is sign-extended on its way to unsigned long, so the sign test below works
            // for both widths.
            unsigned long u = is_long     ? va_arg(args, unsigned long)
                              : is_signed ? (unsigned long)va_arg(args, int)
                                          : va_arg(args, unsigned);
            bool negative = is_signed && long(u) < 0;
            // Negating as unsigned also holds for the lowest long, whose positive value a long
            // cannot represent.
            if (negative) u = 0UL - u;
            unsigned base = (*f | 0x20) == 'x' ? 16 : 10;
            char lower = *f == 'x' ? 0x20 : 0;
            // Digits fill the buffer from its end, lowest first; the body runs once even for 0,
            // giving "0".
            do {
                unsigned d = unsigned(u % base);
                digits[sizeof digits - 1 - n++] =
                    d < 10 ? char('0' + d) : char(('A' - 10 + d) | lower);
            } while (u /= base);
            if (negative) {
                // The sign must precede the zeros: %05d of -42 puts '-', then pads "42" to 4,
                // giving "-0042".
                if (zero && width > n + 1) {
                    put(s, '-');
                    width--;
                } else {
                    digits[sizeof digits - 1 - n++] = '-';
                }
            }
            put_padded(s, digits + sizeof digits - n, n, width, left, zero && !left ? '0' : ' ');
            break;
        }
        case 'c': {
            char c = char(va_arg(args, int));
            put_padded(s, &c, 1, width, left, ' ');
            break;
        }
        case 's': {
            const char* t = va_arg(args, const char*);
            // Precision still applies here: %.3s of a null pointer gives "(nu".
            if (!t) t = "(null)";
            int len = 0;
            while (t[len] && (precision < 0 || len < precision))
                len++;
            put_padded(s, t, len, width, left, ' ');
            break;
        }
        case '%': put(s, '%'); break;
        // The format ended inside a conversion; stepping back lets the loop's own increment land
        // on the NUL and stop.
        case 0: f--; break;
        default: put(s, *f); break;
        }
    }
    s.out[s.len] = 0;
    return s.len;
}

int text_format(char* out, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = text_vformat(out, size, format, args);
    va_end(args);
    return n;
}

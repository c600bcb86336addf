// printf-style formatting into a bounded buffer without the C library's stdio, so that the
// small static programs stay small. Conversions: %d %i %u %x %X %c %s %% with the flags
// '-' and '0', a field width, a precision for %s and the length modifier 'l'.
#pragma once

#include <stdarg.h>

// Formats into out (always NUL-ended when size > 0; longer output is cut). Returns the
// length written.
int text_format(char* out, int size, const char* format, ...);
int text_vformat(char* out, int size, const char* format, va_list args);

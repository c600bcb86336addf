// Code page 437, the character set of the PC's keyboard buffer and ROM font, reached from
// Unicode: text typed in the window and text in input files arrive as UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

// The code page 437 byte that shows the Unicode character cp, or -1 when it has none.
// Printable ASCII maps to itself; the control range is not reachable this way.
int UnicodeToCp437(uint32_t cp);

// Decodes one UTF-8 character at the start of text and returns its length in bytes (at
// least 1 for non-empty text). A byte that does not start a valid sequence is taken as a
// code page 437 byte of its own and reported through raw.
int DecodeUtf8(std::string_view text, uint32_t* cp, bool* raw);

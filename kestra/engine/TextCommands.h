// Text in fonts, text blocks, Live Text windows, and typed answers that take a link.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"

// The answer field has been shown in the current screen file.
extern bool AnswerTaken;
// The typed answer, upper-cased, kept for every later "Y" of the same file.
extern Text<120> TypedAnswer;
extern int16_t AnswerMaxLen;

void TextCommand(std::string_view searchPhrase); // "t"
void AnswerCommand();                            // "Y"
// The answer field centred on (x, y); returns the typed text upper-cased.
Text<120> TakeAnswer(int16_t x, int16_t y);

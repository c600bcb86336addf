// The one number conversion of kestra, used for every number read from text (script
// tokens, the resume file, the time of the automatic mode, the go-to number).
#pragma once

#include <cstdint>
#include <string_view>

// Leading blanks are skipped; then an optional "+" or "-" and decimal digits, or "$" and
// hexadecimal digits, up to the end of the text. Any other character, or no digit at all,
// is a failure: the result is 0 and ok is false. The value is 32-bit (wrapping); callers
// keep as many low bits as they need.
int32_t ConvertNumber(std::string_view text, bool* ok = nullptr);

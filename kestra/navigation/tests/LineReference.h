// The reading the index's pass over a Live Text file is defined by, written plainly: lines
// split at LF, each line's first 100 characters decoded (CR and LF stay) and upper-cased,
// then a substring test. The tests and the fuzz target hold the fast pass to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/Script.h"

inline bool ReferenceHasPhrase(const std::string& text, const std::string& phrase, bool scrambled) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, std::min<size_t>(end - start, 100));
        for (char& c : line) {
            auto b = static_cast<uint8_t>(c);
            if (scrambled && b != 10 && b != 13) b = DecodeScrambledChar(b);
            if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 32);
            c = static_cast<char>(b);
        }
        if (line.find(phrase) != std::string::npos) return true;
        if (end == text.size()) break;
        start = end + 1;
    }
    return false;
}

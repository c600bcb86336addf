/*
 * Builds a test name in one pass, holding back each underscore until another letter or digit
 * follows, so none ends the name.
 */
#include "testing/case_name.h"

std::string CaseName(std::string_view description) {
    std::string name;
    bool gap = false;
    for (const char c : description) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (c == '\'') continue; // "script's" -> "scripts"
        if (!kept) {
            // Stays false while the name is empty, so leading punctuation adds no underscore: "(a
            // b)" gives "a_b".
            gap = !name.empty();
            continue;
        }
        if (gap) name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? "empty" : name;
}

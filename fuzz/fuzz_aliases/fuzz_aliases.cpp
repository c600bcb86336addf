// Fuzzing balex's record names over random sets of names: every name of the set reserved
// first, as balex does, then each taken in turn. Every stored name fits a record, no two are
// the same in DOS terms (case aside), and an alias is never the name of a file of the set.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "balex/balex_state.h"
#include "dos/dos_name.h"

namespace {

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return u;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Names are the input's pieces between NUL and slash bytes (no folders in a name).
    std::vector<std::string> names;
    std::string name;
    for (size_t i = 0; i <= size && names.size() < 400; i++) {
        if (i == size || data[i] == 0 || data[i] == '/') {
            if (!name.empty() && name.size() < 200) names.push_back(name);
            name.clear();
        } else {
            name.push_back(char(data[i]));
        }
    }
    record_names_reset();
    for (const std::string& n : names)
        record_name_reserve(n.c_str());
    std::set<std::string> set_upper, stored;
    for (const std::string& n : names)
        set_upper.insert(Upper(n));
    for (const std::string& n : names) {
        char out[RECORD_NAME_SIZE];
        memset(out, 0, sizeof out);
        const bool alias = record_name_take(n.c_str(), out);
        if (!memchr(out, 0, RECORD_NAME_SIZE) || out[0] == 0) abort();
        const std::string s = Upper(out);
        if (!stored.insert(s).second) abort();
        if (alias && set_upper.count(s)) abort();
        if (!alias && s != Upper(n)) abort();
    }
    return 0;
}

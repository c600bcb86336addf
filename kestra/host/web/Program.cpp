// Programs named by screens in a web page: the page cannot run DOS programs, so none is
// started. A host notice (the status line) names the program that was not run, and the
// screen goes on as for a program that cannot be found (DOS code 2).
#include "dos/program.h"

#include "host/Host.h"

#include <cstring>
#include <string>
#include <string_view>

bool program_find(const char* dos_name, bool, char* out, int out_size) {
    if (!dos_name || !*dos_name || static_cast<int>(strlen(dos_name)) >= out_size) return false;
    strcpy(out, dos_name);
    return true;
}

int program_start(const char* path, const char* tail, void (*)()) {
    // A batch file comes as "command.com /c NAME ...": it is NAME that was not run.
    std::string_view name = path;
    std::string_view words = tail ? tail : "";
    if (name == "command.com" && words.starts_with("/c ")) {
        name = words.substr(3);
        name = name.substr(0, name.find(' '));
    }
    std::string text = "Programs do not run in the browser: ";
    text += name;
    HostNotice(text);
    return dos_not_found;
}

bool program_output_is_terminal() {
    return false;
}

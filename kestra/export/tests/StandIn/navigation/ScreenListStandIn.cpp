// Stand-in of the navigation's LoadScreenList until it lands: one name a line, the first
// 12 characters, empty lines skipped, at most 132 names.
#include "navigation/ScreenList.h"

#include <fstream>
#include <string>

#include "dos/dos_name.h"

Text<12> ScreenList[MaxScreens + 1];
uint8_t ScreenCount = 0;
bool ScreenListFailed = false;

void LoadScreenList(std::string_view fileName) {
    ScreenListFailed = false;
    char path[1024];
    std::string name(fileName);
    std::ifstream file;
    if (dos_resolve(name.c_str(), path, sizeof path, false)) file.open(path, std::ios::binary);
    if (!file) {
        ScreenListFailed = true;
        return;
    }
    int n = 1;
    std::string line;
    while (n < 133 && std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t z = line.find('\x1a');
        if (z != std::string::npos) line.resize(z);
        ScreenList[n] = line;
        if (!ScreenList[n].Empty()) n++;
        if (z != std::string::npos) break;
    }
    ScreenCount = static_cast<uint8_t>(n - 1);
    if (ScreenCount == 0) ScreenListFailed = true;
}

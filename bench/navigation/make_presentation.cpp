// Writes a presentation for the index benchmark into a folder: SCREENS screens in a list
// SHOW.CFG, each naming one Live Text file of ordinary text lines, TOTAL_MB in all.
// The screens skip their Live Text command when they are played ("Q" passes over the two
// lines), so a run measures the index alone. The words never make up the phrase
// "purple marmalade" ("marmalade" is not among them).
//
//   make_presentation DIR TOTAL_MB [SCREENS] [scrambled]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

const char* const Words[] = {
    "the",    "kestra", "hovers",  "over",    "a",      "field",  "of",     "barley",
    "and",    "wind",   "purple",  "heather", "moor",   "screen", "index",  "phrase",
    "line",   "text",   "window",  "falcon",  "river",  "stone",  "Bridge", "north",
    "SOUTH",  "east",   "west",    "1987",    "page",   "menu",   "demo",   "Presentation",
    "scroll", "search", "print",   "copy",    "market", "orange", "jam",    "bread",
    "butter", "tea",    "morning",
};

// Bytes as the authoring tool stores a scrambled text: CR and LF as they are.
char Scrambled(char c) {
    if (c == '\r' || c == '\n') return c;
    if (c == ' ') return 0x17;
    if (c == '1') return 0x18;
    if (c == 'L') return 0x19;
    return static_cast<char>(c + 7);
}

bool WriteText(const std::string& path, long bytes, bool scrambled, std::mt19937& random) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (scrambled) std::fputs("\xd1\xd3", f);
    std::string line;
    long written = 0;
    const int wordCount = sizeof Words / sizeof Words[0];
    while (written < bytes) {
        line.clear();
        const size_t length = 30 + random() % 60;
        while (line.size() < length) {
            if (!line.empty()) line += ' ';
            line += Words[random() % wordCount];
        }
        line += "\r\n";
        if (scrambled)
            for (char& c : line)
                c = Scrambled(c);
        std::fwrite(line.data(), 1, line.size(), f);
        written += static_cast<long>(line.size());
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_presentation DIR TOTAL_MB [SCREENS] [scrambled]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const double totalMb = std::atof(argv[2]);
    const int screens = argc > 3 ? std::atoi(argv[3]) : 132;
    const bool scrambled = argc > 4 && std::strcmp(argv[4], "scrambled") == 0;
    if (screens < 1 || screens > 132 || totalMb <= 0) return 2;
    const long perFile = static_cast<long>(totalMb * 1048576 / screens);
    std::mt19937 random(1987);
    std::string list;
    for (int k = 1; k <= screens; k++) {
        char screen[16], text[16];
        std::snprintf(screen, sizeof screen, "S%03d", k);
        std::snprintf(text, sizeof text, "T%03d.TXT", k);
        list += std::string(screen) + "\r\n";
        std::string script =
            "P5 5\r\nQ\r\ntv10 20 600 300 DEFAULT\r\n0 " + std::string(text) + "\r\nP9 9\r\n";
        FILE* f = std::fopen((dir + "/" + screen).c_str(), "wb");
        if (!f) return 1;
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
        if (!WriteText(dir + "/" + text, perFile, scrambled, random)) return 1;
    }
    FILE* f = std::fopen((dir + "/SHOW.CFG").c_str(), "wb");
    if (!f) return 1;
    std::fwrite(list.data(), 1, list.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}

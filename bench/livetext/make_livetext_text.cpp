// Writes a text file of numbered CR LF lines of SIZE bytes to standard output, with the
// line "the phrase: PHRASE" about `fromEnd` lines before its end, for the Live Text
// benchmark.
//
//   make_livetext_text SIZE PHRASE [FROM_END]     (FROM_END default 50)
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_livetext_text SIZE PHRASE [FROM_END]\n");
        return 2;
    }
    const long long size = std::atoll(argv[1]);
    const std::string phrase = std::string("the phrase: ") + argv[2] + "\r\n";
    const long long fromEnd = argc > 3 ? std::atoll(argv[3]) : 50;
    const char* words[] = {"the quick brown fox",     "jumps over",    "the lazy dog", "and runs",
                           "far away into the woods", "while it rains"};
    char line[160];
    long long written = 0;
    bool phraseWritten = false;
    for (long long n = 1; written < size; n++) {
        int length = std::snprintf(line, sizeof line, "Line %010lld: %s %s %s\r\n", n, words[n % 6],
                                   words[(n / 6) % 6], words[(n / 36) % 6]);
        const long long left = size - written;
        if (!phraseWritten && left < fromEnd * 70) {
            std::fwrite(phrase.data(), 1, phrase.size(), stdout);
            written += static_cast<long long>(phrase.size());
            phraseWritten = true;
            continue;
        }
        if (length > left) length = static_cast<int>(left);
        std::fwrite(line, 1, static_cast<size_t>(length), stdout);
        written += length;
    }
    return 0;
}

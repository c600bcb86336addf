// A private tmux server with one 80 x 25 pane running sh, for the tests that need a real
// terminal: keys go in with send-keys, the screen comes back with capture-pane.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

// Runs the tmux command line once for each action, so a test can press keys in a shell's pane and
// look at what the pane then shows. Run is the one way to the server for the other methods, and
// ok() must be true before their results mean anything. A test types, waits with WaitFor until the
// expected text is drawn, then takes Screen and hands it to the free functions below. Cells reads
// plain captures, ScreenColours those taken with Screen(true); both count rows and columns from 0.
class Tmux {
  public:
    explicit Tmux(const std::string& dir) {
        static int count = 0;
        // The process number keeps test programs running side by side apart, and the counter keeps
        // two objects in one process apart, so kill-server in the destructor ends just this
        // object's server.
        socket_ = "archtest" + std::to_string(getpid()) + "-" + std::to_string(++count);
        for (int attempt = 0; attempt < 5 && !ok_; attempt++) {
            ok_ = Run("new-session -d -x 80 -y 25 -s t -c '" + dir + "' 'env PS1=$\\  sh'") == 0;
            if (!ok_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (ok_) Run("set-option -g status off");
    }
    ~Tmux() { Run("kill-server"); }
    bool ok() const { return ok_; }

    int Run(const std::string& args, std::string* out = nullptr) {
        // A shell reads args first, so callers quote for it. The result is the raw status from
        // pclose, 0 when tmux succeeded, or -1 when popen failed, and then out is left as it was.
        std::string cmd = "tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        size_t n;
        std::string text;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        if (out) *out = text;
        return pclose(p);
    }
    // keys is left unquoted, so its words become separate named keys: "Enter Escape" presses two.
    // In Type, -l sends the text letter by letter, so "Enter" there would be five characters.
    void Keys(const std::string& keys) { Run("send-keys -t t " + keys); }
    void Type(const std::string& text) { Run("send-keys -t t -l '" + text + "'"); }
    // The screen as text (one line per row), or with colours as escape sequences.
    std::string Screen(bool colours = false) {
        std::string out;
        Run(std::string("capture-pane -p -N -t t") + (colours ? " -e" : ""), &out);
        return out;
    }
    std::string Query(const std::string& format) {
        std::string out;
        Run("display-message -p -t t '" + format + "'", &out);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Waits until the screen shows text; false after the time limit.
    bool WaitFor(const std::string& text, int seconds = 15) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    std::string socket_;
    bool ok_ = false;
};

// Rows of a captured screen; each row's cells as UTF-8 characters.
inline std::vector<std::vector<std::string>> ScreenCells(const std::string& screen) {
    std::vector<std::vector<std::string>> rows(1);
    for (size_t i = 0; i < screen.size();) {
        unsigned char c = (unsigned char)screen[i];
        if (c == '\n') {
            rows.emplace_back();
            i++;
            continue;
        }
        // The lead byte gives the length: "═" starts with 0xE2, which is below 0xF0, so three
        // bytes make one cell.
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        rows.back().push_back(screen.substr(i, len));
        i += len;
    }
    return rows;
}

// The text of row y (0-based) from column x0 to x1 (0-based, inclusive).
inline std::string Cells(const std::string& screen, int y, int x0, int x1) {
    auto rows = ScreenCells(screen);
    std::string s;
    // A row past the end gives an empty string, while a missing column on an existing row reads as
    // a space.
    if (y >= int(rows.size())) return s;
    for (int x = x0; x <= x1; x++)
        s += x < int(rows[y].size()) ? rows[y][x] : " ";
    return s;
}

// Foreground and background colour numbers (0-15, 16 = default) of every cell of a
// screen captured with its escape sequences.
struct CellColour {
    int fg = 16, bg = 16;
};
inline std::vector<std::vector<CellColour>> ScreenColours(const std::string& screen) {
    std::vector<std::vector<CellColour>> rows(1);
    CellColour cur;
    for (size_t i = 0; i < screen.size();) {
        unsigned char c = (unsigned char)screen[i];
        if (c == 0x1b && i + 1 < screen.size() && screen[i + 1] == '[') {
            size_t j = i + 2;
            // Begins with one zero, so that ESC[m without numbers resets the colours as ESC[0m
            // does.
            std::vector<int> params(1, 0);
            while (j < screen.size() && (isdigit((unsigned char)screen[j]) || screen[j] == ';')) {
                if (screen[j] == ';')
                    params.push_back(0);
                else
                    params.back() = params.back() * 10 + (screen[j] - '0');
                j++;
            }
            if (j < screen.size() && screen[j] == 'm') {
                for (size_t k = 0; k < params.size(); k++) {
                    int p = params[k];
                    if (p == 0)
                        cur = CellColour();
                    else if (p >= 30 && p <= 37)
                        cur.fg = p - 30;
                    else if (p >= 90 && p <= 97)
                        cur.fg = p - 90 + 8;
                    else if (p == 39)
                        cur.fg = 16;
                    else if (p >= 40 && p <= 47)
                        cur.bg = p - 40;
                    else if (p >= 100 && p <= 107)
                        cur.bg = p - 100 + 8;
                    else if (p == 49)
                        cur.bg = 16;
                    else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
                        (p == 38 ? cur.fg : cur.bg) = params[k + 2];
                        // ESC[38;5;11m gives 38, 5, 11: the foreground becomes 11, and the two
                        // extra numbers are skipped so that they are not taken for codes of their
                        // own.
                        k += 2;
                    }
                }
            }
            // Steps over the final byte too, so sequences other than m make no cell.
            i = j + 1;
            continue;
        }
        if (c == '\n') {
            rows.emplace_back();
            i++;
            continue;
        }
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        rows.back().push_back(cur);
        i += len;
    }
    return rows;
}

// Both programs on a real terminal (a tmux pane): the frame, title, shadow, headings and
// bar where they belong, the exit box, and the terminal given back as it was found, also
// after an error and after Ctrl-C.
#include "balex/tests/archive_fixture.h"
#include "balex/tests/tmux.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/fanotify.h>

namespace {

// ANSI colour numbers of the PC attributes used.
constexpr int WHITE = 15, BLACK = 0, GREY = 7, DARK_GREY = 8, YELLOW = 11, BLUE = 4;

class TerminalTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "tmux is missing";
        tmux_ = std::make_unique<Tmux>(dir_.string());
        ASSERT_TRUE(tmux_->ok());
        ASSERT_TRUE(tmux_->WaitFor("$"));
        // The terminal's settings and a line that must still be there afterwards.
        tmux_->Type("stty -g > before.stty; echo BEFORE-MARK");
        tmux_->Keys("Enter");
        ASSERT_TRUE(tmux_->WaitFor("BEFORE-MARK\n"));
    }
    // The terminal is as it was: normal screen, cursor shown, same settings, old text.
    void ExpectGivenBack(const std::string& status) {
        // Keys typed while the program still holds the terminal would be its keys.
        ASSERT_TRUE(WaitForShellAlone()) << tmux_->Screen();
        tmux_->Type("echo rc=$?; stty -g > after.stty; echo AFTER-MARK");
        tmux_->Keys("Enter");
        ASSERT_TRUE(tmux_->WaitFor("AFTER-MARK\n")) << tmux_->Screen();
        EXPECT_EQ(tmux_->Query("#{alternate_on}"), "0");
        EXPECT_EQ(tmux_->Query("#{cursor_flag}"), "1");
        EXPECT_EQ(ReadFile("after.stty"), ReadFile("before.stty"));
        std::string screen = tmux_->Screen();
        EXPECT_TRUE(Contains(screen, "BEFORE-MARK")) << screen;
        EXPECT_TRUE(Contains(screen, "rc=" + status)) << screen;
    }
    // Waits until the pane's shell runs no program and shows its prompt again. The prompt
    // matters: right after Enter the shell may not have started the program yet, and keys
    // typed then would reach the program (and its screen) instead of the shell.
    bool WaitForShellAlone() {
        std::string shell = tmux_->Query("#{pane_pid}");
        return WaitUntil([&] {
            return ReadFile("/proc/" + shell + "/task/" + shell + "/children").empty() &&
                   ShowsPrompt(tmux_->Screen());
        });
    }
    // Whether the last line with text on the screen ends with the shell's prompt ("$ ").
    static bool ShowsPrompt(const std::string& screen) {
        size_t end = screen.find_last_not_of(" \n");
        return end != std::string::npos && screen[end] == '$';
    }
    // Looks until done, for at most that many seconds by the clock (on a busy machine each
    // pause between the looks lasts longer than asked).
    static bool WaitUntil(const std::function<bool()>& done, int seconds = 15) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            usleep(100);
        }
        return true;
    }
    std::unique_ptr<Tmux> tmux_;
};

TEST_F(TerminalTest, BuilderWindowExitBoxAndReport) {
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"})
        MakeFile(n, Repeat(std::string(n) + " some text to pack\r\n", 20000));
    // Esc typed ahead waits in the keyboard buffer and is seen after the first file.
    tmux_->Type(BinPath("balex") + " '*.txt' ARCH");
    tmux_->Keys("Enter Escape");
    ASSERT_TRUE(tmux_->WaitFor("Exit BALEX  [Y/N]")) << tmux_->Screen();
    std::string s = tmux_->Screen(), c = tmux_->Screen(true);
    auto colours = ScreenColours(c);
    // Frame 9,7 - 71,17 (1-based) with the title and the copyright line on its edges.
    EXPECT_EQ(Cells(s, 6, 8, 8), "╔");
    EXPECT_EQ(Cells(s, 6, 70, 70), "╗");
    EXPECT_EQ(Cells(s, 16, 8, 8), "╚");
    EXPECT_TRUE(Contains(Cells(s, 6, 8, 70), "═ BALEX v1.2 ═")) << s;
    EXPECT_EQ(colours[6][8].fg, WHITE);
    EXPECT_EQ(colours[6][8].bg, GREY);
    // Shadow: two columns right of the frame and the row below it.
    EXPECT_EQ(colours[7][71].fg, DARK_GREY);
    EXPECT_EQ(colours[7][72].bg, BLACK);
    EXPECT_EQ(colours[17][10].fg, DARK_GREY);
    // Headings and the first file (window rows 1 to 6; the window starts at 10,8), where
    // the exit box leaves them visible.
    EXPECT_EQ(Cells(s, 7, 40, 46), "ILENAME");
    EXPECT_EQ(Cells(s, 8, 40, 43), ".EXE");
    EXPECT_EQ(Cells(s, 9, 10, 17), "INPUT FI");
    EXPECT_EQ(Cells(s, 9, 57, 67), "FILE NUMBER");
    EXPECT_EQ(Cells(s, 10, 9, 15), "  a.txt");
    EXPECT_EQ(Cells(s, 10, 62, 62), "1");
    EXPECT_EQ(Cells(s, 11, 40, 43), "TION");
    EXPECT_EQ(Cells(s, 12, 34, 44), "COMPRESSING");
    EXPECT_EQ(Cells(s, 13, 38, 41), "100%");
    EXPECT_EQ(colours[8][40].fg, DARK_GREY) << "the exit box's shadow";
    // The bar at window column 21, row 8: full after the first file.
    EXPECT_EQ(Cells(s, 14, 29, 48), Repeat("█", 20)) << s;
    EXPECT_EQ(colours[14][29].fg, YELLOW);
    EXPECT_EQ(colours[14][29].bg, GREY);
    // The exit box: frame 19,8 - 40,12 in white on blue, its text in yellow on blue.
    EXPECT_EQ(Cells(s, 7, 18, 18), "╔");
    EXPECT_EQ(Cells(s, 11, 39, 39), "╝");
    EXPECT_EQ(colours[7][18].fg, WHITE);
    EXPECT_EQ(colours[7][18].bg, BLUE);
    EXPECT_EQ(colours[9][21].bg, BLUE);
    EXPECT_EQ(colours[9][21].fg, YELLOW);

    tmux_->Type("y");
    ASSERT_TRUE(tmux_->WaitFor("Any key to exit")) << tmux_->Screen();
    s = tmux_->Screen();
    EXPECT_TRUE(Contains(s, "Total files = 1")) << s;
    tmux_->Type("x");
    ExpectGivenBack("0");
    // The report stays readable on the normal screen.
    EXPECT_TRUE(Contains(tmux_->Screen(), "Total files = 1"));
    Archive a;
    ASSERT_TRUE(ParseArchive(ReadBytes("ARCH.EXE"), VertoImage().size(), &a));
    EXPECT_EQ(a.records.size(), 1u);
}

TEST_F(TerminalTest, BuilderExitBoxAnsweredNoGoesOn) {
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        MakeFile(n, Repeat(n, 100));
    tmux_->Type(BinPath("balex") + " '*.txt' ARCH");
    tmux_->Keys("Enter Escape");
    ASSERT_TRUE(tmux_->WaitFor("Exit BALEX  [Y/N]")) << tmux_->Screen();
    tmux_->Type("n");
    ASSERT_TRUE(tmux_->WaitFor("Any key to exit")) << tmux_->Screen();
    EXPECT_TRUE(Contains(tmux_->Screen(), "Total files = 3"));
    tmux_->Type("x");
    ExpectGivenBack("0");
}

TEST_F(TerminalTest, BuilderAfterAnErrorAndAfterCtrlC) {
    MakeFile("big.txt", RandomBytes(300000, 9));
    // A file size limit makes the archive's writes fail part way (a full disk).
    tmux_->Type("(ulimit -f 100; exec " + BinPath("balex") + " '*.txt' ARCH)");
    tmux_->Keys("Enter");
    ExpectGivenBack("1");
    EXPECT_TRUE(Contains(tmux_->Screen(), "Error writing to output file")) << tmux_->Screen();
    EXPECT_FALSE(std::filesystem::exists("ARCH.EXE")) << "no cut archive";

    MakeFile("ARCH.EXE", "old");
    tmux_->Type(BinPath("balex") + " '*.txt' ARCH");
    tmux_->Keys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("Overwrite [Y/N]")) << tmux_->Screen();
    tmux_->Keys("C-c");
    ExpectGivenBack("130");
}

TEST_F(TerminalTest, ExtractorWindowAndCtrlC) {
    MakeFile("one.txt", "first file");
    ASSERT_EQ(RunProgram({BinPath("balex"), "one.txt", "ARCH"}).status, 0);
    MakeDir("out");
    tmux_->Type("(cd out && exec ../ARCH.EXE)");
    tmux_->Keys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("Start expanding [Y/N]")) << tmux_->Screen();
    std::string s = tmux_->Screen(), c = tmux_->Screen(true);
    auto colours = ScreenColours(c);
    // Interior 23,10 - 57,15: the frame one cell outside, the title on its top edge.
    EXPECT_EQ(Cells(s, 8, 21, 21), "╔");
    EXPECT_EQ(Cells(s, 8, 57, 57), "╗");
    EXPECT_EQ(Cells(s, 15, 57, 57), "╝");
    EXPECT_TRUE(Contains(Cells(s, 8, 21, 57), "═ ARCH ═")) << s;
    EXPECT_EQ(Cells(s, 10, 22, 36), "   Total files ");
    EXPECT_TRUE(Contains(Cells(s, 11, 22, 56), "Total bytes : 10")) << s;
    EXPECT_EQ(colours[10][22].fg, BLACK);
    EXPECT_EQ(colours[10][22].bg, GREY);
    EXPECT_EQ(colours[9][58].fg, DARK_GREY);
    EXPECT_EQ(colours[16][24].fg, DARK_GREY);
    // The destination as Linux names it, its end behind "..." inside the frame.
    std::string out = std::filesystem::canonical("out").string();
    ASSERT_GT(out.size(), 18u);
    EXPECT_EQ(Cells(s, 12, 22, 56), "   Destination : ..." + out.substr(out.size() - 15)) << s;
    EXPECT_EQ(Cells(s, 12, 57, 57), "║") << s;
    tmux_->Keys("C-c");
    ExpectGivenBack("130");
    EXPECT_FALSE(std::filesystem::exists("out/one.txt"));
}

TEST_F(TerminalTest, ExtractorEndScreenAndAnError) {
    MakeFile("one.txt", "first file");
    ASSERT_EQ(RunProgram({BinPath("balex"), "one.txt", "ARCH"}).status, 0);
    MakeDir("out");
    tmux_->Type("(cd out && exec ../ARCH.EXE)");
    tmux_->Keys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("Start expanding [Y/N]")) << tmux_->Screen();
    tmux_->Type("y");
    ASSERT_TRUE(tmux_->WaitFor("Any key to exit!")) << tmux_->Screen();
    std::string s = tmux_->Screen();
    EXPECT_TRUE(Contains(Cells(s, 11, 22, 56), "Decompressed 1 files")) << s;
    EXPECT_EQ(Cells(s, 14, 22, 37), "Any key to exit!");
    tmux_->Type("x");
    ExpectGivenBack("0");
    EXPECT_EQ(ReadFile("out/one.txt"), "first file");

    // The bare extractor has no archive behind it: an error, and the terminal back.
    tmux_->Type(BinPath("verto"));
    tmux_->Keys("Enter");
    ExpectGivenBack("1");
    EXPECT_TRUE(Contains(tmux_->Screen(), "No archive behind this program"));
}

// A run that ends on a failure says what failed and for which file in its window and again
// on the normal screen, where it stays.
TEST_F(TerminalTest, FailuresStayOnTheNormalScreen) {
    MakeFile("one.txt", Repeat("first file ", 100));
    ASSERT_EQ(RunProgram({BinPath("balex"), "one.txt", "ARCH"}).status, 0);
    Bytes good = ReadBytes("ARCH.EXE");
    size_t header = VertoImage().size();
    struct Case {
        const char* name;
        size_t at;   // the byte changed
        char value;  // its new value (0: none changed)
        bool folder; // a folder holds the file's name
        const char* keys;
        const char* message;
    } cases[] = {
        {"corrupted, N", good.size() - 10, 'x', false, "yn", "Corrupted data in one.txt"},
        {"selector", header + 7, char(0xFF), false, "", "unknown window selector: 65280"},
        {"cannot create", 0, 0, true, "yy", "Unable to create one.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes a = good;
        if (c.value) a[c.at] = c.value;
        WriteBytes("ARCH.EXE", a);
        std::filesystem::remove_all("out");
        MakeDir(c.folder ? "out/one.txt" : "out");
        tmux_->Type("(cd out && exec ../ARCH.EXE)");
        tmux_->Keys("Enter");
        for (const char* k = c.keys; *k; k++) {
            ASSERT_TRUE(tmux_->WaitFor(k == c.keys ? "Start expanding" : "[Y/N]"))
                << tmux_->Screen();
            tmux_->Type(std::string(1, *k));
        }
        ExpectGivenBack("1");
        EXPECT_TRUE(Contains(tmux_->Screen(), c.message)) << tmux_->Screen();
        EXPECT_FALSE(std::filesystem::is_regular_file("out/one.txt"));
    }
}

// The same window, cell for cell and colour for colour, with one worker or many: at an
// overwrite question in the middle of the archive and on the end screen.
TEST_F(TerminalTest, ExtractorScreensDoNotDependOnTheWorkers) {
    MakeDir("src");
    for (int i = 0; i < 20; i++)
        MakeFile("src/f" + std::to_string(i) + ".txt",
                 Words(20000 + size_t(i) * 5000, unsigned(i)));
    ASSERT_EQ(RunProgram({BinPath("balex"), "*", "../ARCH"}, {"src", "", 60, -1}).status, 0);
    std::string screens[2][2];
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        std::filesystem::remove_all("out");
        MakeDir("out");
        MakeFile("out/f5.txt", "the user's own");
        tmux_->Type(std::string("(cd out && VERTO_WORKERS=") + (run ? "8" : "1") +
                    " exec ../ARCH.EXE)");
        tmux_->Keys("Enter");
        ASSERT_TRUE(tmux_->WaitFor("Start expanding [Y/N]")) << tmux_->Screen();
        tmux_->Type("y");
        ASSERT_TRUE(tmux_->WaitFor("Overwrite [Y/N]")) << tmux_->Screen();
        screens[run][0] = tmux_->Screen(true);
        tmux_->Type("y");
        ASSERT_TRUE(tmux_->WaitFor("Any key to exit!")) << tmux_->Screen();
        screens[run][1] = tmux_->Screen(true);
        tmux_->Type("x");
        ExpectGivenBack("0");
        EXPECT_EQ(ReadFile("out/f5.txt"), ReadFile("src/f5.txt"));
    }
    EXPECT_EQ(screens[0][0], screens[1][0]);
    EXPECT_EQ(screens[0][1], screens[1][1]);
    EXPECT_TRUE(Contains(screens[0][0], "f5.txt already exists")) << screens[0][0];
}

} // namespace

namespace {

// Holds the reads of a file while told to (fanotify's permission events, which need
// CAP_SYS_ADMIN), so that a program reading it gets no further than the reads let
// through, however long a busy machine leaves the test waiting for the processor. A
// thread lets every read through until then.
class ReadGate {
  public:
    explicit ReadGate(const std::string& path)
        : fd_(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE)) {
        if (fd_ >= 0 &&
            fanotify_mark(fd_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0) {
            close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0) thread_ = std::thread([this] { Serve(); });
    }
    ~ReadGate() {
        Open();
        ending_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_); // lets any read still asked for through
    }
    bool ok() const { return fd_ >= 0; }
    // From now on each read is let through only while over() is false: the first to find
    // it true is held, and every one after it, until Open.
    void HoldOnce(std::function<bool()> over) {
        std::lock_guard<std::mutex> hold(lock_);
        over_ = std::move(over);
    }
    // Lets the held reads and all later ones through.
    void Open() {
        std::lock_guard<std::mutex> hold(lock_);
        over_ = nullptr;
        for (int event : held_)
            Answer(event);
        held_.clear();
    }

  private:
    void Serve() {
        while (!ending_) {
            pollfd ready = {fd_, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            ssize_t n = read(fd_, buffer, sizeof buffer);
            std::lock_guard<std::mutex> hold(lock_);
            auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (; FAN_EVENT_OK(e, n); e = FAN_EVENT_NEXT(e, n)) {
                if (over_ && (!held_.empty() || over_()))
                    held_.push_back(e->fd);
                else
                    Answer(e->fd);
            }
        }
    }
    void Answer(int event) {
        fanotify_response allow = {event, FAN_ALLOW};
        (void)!write(fd_, &allow, sizeof allow);
        close(event);
    }
    int fd_;
    std::thread thread_;
    std::atomic<bool> ending_{false};
    std::mutex lock_;
    std::function<bool()> over_;
    std::vector<int> held_;
};

// Interrupted in the middle of a 50 MB file, or meeting a full disk there: the terminal is
// given back, the old file survives, no file is cut under its real name and no temporary
// file is left. The program is stopped (SIGSTOP) once its temporary file has grown, the
// signal is made pending (Ctrl-C typed on the terminal, or sent), and then the program
// goes on: so the signal always arrives in the middle. Once the file has grown, the
// program's next read of its input is held until the program is stopped: the extractor
// writes the 50 MB in less time than a busy machine may leave the test waiting for the
// processor. Without the right to hold reads the test only watches, from the first byte.
class InterruptTest : public TerminalTest {
  protected:
    void SetUp() override {
        TerminalTest::SetUp();
        if (IsSkipped()) return;
        // Without job control the shell leaves a stopped program alone in the foreground,
        // where Ctrl-C reaches it.
        tmux_->Type("set +m");
        tmux_->Keys("Enter");
        MakeFile("big.txt", Words(50000000, 21));
    }
    pid_t ProgramPid() {
        std::string shell = tmux_->Query("#{pane_pid}"), children;
        WaitUntil([&] {
            children = ReadFile("/proc/" + shell + "/task/" + shell + "/children");
            return !children.empty();
        });
        return children.empty() ? -1 : pid_t(std::stol(children));
    }
    // The size of the largest file in dir whose name starts with prefix, -1 when none. The
    // largest is the one being written: the archive, begun beside the stream a worker
    // codes, grows only when that stream is copied in at the end.
    static long TempSize(const std::string& dir, const std::string& prefix) {
        long largest = -1;
        std::error_code error;
        for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code gone; // renamed into place or removed since the listing
            auto size = it->file_size(gone);
            if (!gone && it->path().filename().string().rfind(prefix, 0) == 0)
                largest = std::max(largest, long(size));
        }
        return largest;
    }
    // Waits until the program's temporary file holds a megabyte; false as soon as the file
    // is gone again (put in place or removed) or the program has ended.
    static bool WaitForMegabyte(pid_t pid, const std::string& dir, const std::string& prefix) {
        bool begun = false, ended = false;
        auto grown = [&] {
            long size = TempSize(dir, prefix);
            if (size > 1000000) return true;
            ended = (begun && size < 0) || kill(pid, 0) != 0;
            begun = begun || size >= 0;
            return ended;
        };
        return WaitUntil(grown, 60) && !ended;
    }
    static bool Pending(pid_t pid, int sig) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
                if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (sig - 1))) return true;
        return false;
    }
    static bool Stopped(pid_t pid) {
        std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        size_t paren = stat.rfind(')');
        return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] == 'T';
    }
    // The program and the worker processes it started.
    static std::vector<pid_t> Family(pid_t pid) {
        std::vector<pid_t> all{pid};
        std::string p = std::to_string(pid);
        std::istringstream children(ReadFile("/proc/" + p + "/task/" + p + "/children"));
        for (pid_t child; children >> child;)
            all.push_back(child);
        return all;
    }
    static void Stop(const std::vector<pid_t>& family) {
        for (pid_t p : family)
            kill(p, SIGSTOP);
        for (pid_t p : family)
            ASSERT_TRUE(WaitUntil([&] { return Stopped(p); }));
    }
    static void Continue(const std::vector<pid_t>& family) {
        for (pid_t p : family)
            kill(p, SIGCONT);
    }
    // Answers yes to the question the program waits at before the file, stops the program
    // (and its workers) once its temporary file holds a megabyte, and delivers sig. The
    // gate is the one on the program's input, from before the program started.
    void Interrupt(ReadGate& gate, const std::string& dir, const std::string& prefix, int sig) {
        pid_t pid = ProgramPid();
        ASSERT_GT(pid, 0);
        // The key waits in the terminal while the program is held.
        std::vector<pid_t> family = Family(pid);
        ASSERT_NO_FATAL_FAILURE(Stop(family));
        tmux_->Type("y");
        gate.HoldOnce([&] { return TempSize(dir, prefix) > 1000000; });
        Continue(family);
        ASSERT_TRUE(WaitForMegabyte(pid, dir, prefix))
            << "the file was written to its end before the program could be stopped\n"
            << tmux_->Screen();
        family = Family(pid);
        for (pid_t p : family)
            kill(p, SIGSTOP);
        // A read held ends in the stop, before the program sees its bytes.
        gate.Open();
        ASSERT_NO_FATAL_FAILURE(Stop(family));
        EXPECT_LT(TempSize(dir, prefix), 50000000) << "stopped in the middle";
        if (sig == SIGINT)
            tmux_->Keys("C-c");
        else
            kill(pid, sig);
        ASSERT_TRUE(WaitUntil([&] { return Pending(pid, sig); }));
        Continue(family);
        ExpectGivenBack(std::to_string(128 + sig));
        EXPECT_EQ(TempSize(dir, prefix), -1) << "no temporary file is left";
        for (pid_t p : family)
            EXPECT_TRUE(WaitUntil([&] { return kill(p, 0) != 0; })) << "no worker lives on";
    }
};

const struct {
    const char* name;
    int sig;
} interrupts[] = {{"Ctrl-C", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

TEST_F(InterruptTest, Builder) {
    for (const auto& i : interrupts) {
        SCOPED_TRACE(i.name);
        MakeFile("ARCH.EXE", "the old archive");
        ReadGate gate("big.txt");
        tmux_->Type(BinPath("balex") + " big.txt ARCH");
        tmux_->Keys("Enter");
        ASSERT_TRUE(tmux_->WaitFor("Overwrite [Y/N]")) << tmux_->Screen();
        ASSERT_NO_FATAL_FAILURE(Interrupt(gate, ".", ".balex-", i.sig));
        EXPECT_TRUE(ReadFile("ARCH.EXE") == "the old archive");
    }
    // A full disk in the middle of the file.
    tmux_->Type("(ulimit -f 4000; exec " + BinPath("balex") + " big.txt ARCH)");
    tmux_->Keys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("Overwrite [Y/N]")) << tmux_->Screen();
    tmux_->Type("y");
    ExpectGivenBack("1");
    EXPECT_TRUE(Contains(tmux_->Screen(), "Error writing to output file")) << tmux_->Screen();
    EXPECT_TRUE(ReadFile("ARCH.EXE") == "the old archive");
    EXPECT_EQ(TempSize(".", ".balex-"), -1);
}

TEST_F(InterruptTest, Extractor) {
    ASSERT_EQ(RunProgram({BinPath("balex"), "big.txt", "ARCH"}, {".", "", 120, -1}).status, 0);
    MakeDir("out");
    for (const auto& i : interrupts) {
        SCOPED_TRACE(i.name);
        MakeFile("out/big.txt", "the user's own file");
        ReadGate gate("ARCH.EXE");
        tmux_->Type("(cd out && exec ../ARCH.EXE)");
        tmux_->Keys("Enter");
        ASSERT_TRUE(tmux_->WaitFor("Start expanding [Y/N]")) << tmux_->Screen();
        tmux_->Type("y");
        ASSERT_TRUE(tmux_->WaitFor("Overwrite [Y/N]")) << tmux_->Screen();
        ASSERT_NO_FATAL_FAILURE(Interrupt(gate, "out", ".verto-", i.sig));
        EXPECT_TRUE(ReadFile("out/big.txt") == "the user's own file");
    }
    // A full disk in the middle of the file.
    tmux_->Type("(cd out; ulimit -f 20000; exec ../ARCH.EXE)");
    tmux_->Keys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("Start expanding [Y/N]")) << tmux_->Screen();
    tmux_->Type("y");
    ASSERT_TRUE(tmux_->WaitFor("Overwrite [Y/N]")) << tmux_->Screen();
    tmux_->Type("y");
    ExpectGivenBack("1");
    EXPECT_TRUE(Contains(tmux_->Screen(), "Error writing to output file: big.txt"))
        << tmux_->Screen();
    EXPECT_TRUE(ReadFile("out/big.txt") == "the user's own file");
    EXPECT_EQ(TempSize("out", ".verto-"), -1);
}

} // namespace

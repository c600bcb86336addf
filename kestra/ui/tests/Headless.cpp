/*
 * Runs a test body in a forked child that starts a headless host of its own, and turns the
 * failures recorded there into an exit status for the parent to check. The helpers after it are
 * meant for use inside such a body: they set a mode, read or paint the screen pixel by pixel, and
 * handle files. A folder made by EnterTempFolder is remembered in the child's copy of TempFolder
 * and removed when the body returns.
 */
#include "Headless.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphics/Kit.h"
#include "host/Host.h"
#include "ui/Video.h"

namespace {
std::string TempFolder;
}

void RunHeadless(const std::vector<std::string>& options, const std::string& input,
                 const std::function<void()>& body) {
    // The child inherits a copy of the stdio buffers, so text still pending here would be printed
    // twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char inputPath[] = "/tmp/kestra-ui-input-XXXXXX";
        const int fd = mkstemp(inputPath);
        if (fd < 0 || write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            _exit(90);
        close(fd);
        std::vector<std::string> args = {"kestra", "--headless", "--input", inputPath};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // The pointers lead into the strings of args, which must not change from here on; the
        // closing null is not counted in the argument count.
        argv.push_back(nullptr);
        if (!HostStart(static_cast<int>(args.size()), argv.data())) _exit(91);
        unlink(inputPath);
        body();
        if (!TempFolder.empty()) {
            std::error_code ignored;
            std::filesystem::current_path("/", ignored);
            std::filesystem::remove_all(TempFolder, ignored);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit keeps the child from returning into the parent's test run; it flushes nothing,
        // hence the two calls before it.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the case crashed (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a check failed above; 3: the scripted input "
                                         "ended while the case still waited for input";
}

void StartInMode(int16_t mode) {
    InitUserInterface();
    ASSERT_TRUE(SetupVideoMode(mode)) << "mode " << mode;
    ASSERT_EQ(VideoMode, mode);
}

std::vector<uint8_t> Snapshot() {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(GetMaxX() + 1) * (GetMaxY() + 1));
    for (int y = 0; y <= GetMaxY(); y++)
        for (int x = 0; x <= GetMaxX(); x++)
            pixels.push_back(static_cast<uint8_t>(GetPixel(x, y)));
    return pixels;
}

void PaintPattern(int colours) {
    for (int y = 0; y <= GetMaxY(); y++) {
        for (int x = 0; x <= GetMaxX(); x++) {
            SetColor(static_cast<int16_t>((x / 3 + y * 7 + (x * y) % 5) % colours));
            DrawPoint(x, y);
        }
    }
}

std::string EnterTempFolder() {
    char folder[] = "/tmp/kestra-ui-XXXXXX";
    // abort ends the child by a signal, which RunHeadless reports as a crash.
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
    TempFolder = folder;
    return folder;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/*
 * Starts a headless host in a child process for a test body and brings the child's output and exit
 * status back into the calling test. RunHeadless puts the scripted input into a temporary folder
 * and names that file to the host before the body runs. The body then uses the other helpers to
 * set a mode and to read or paint the screen.
 */
#include "HeadlessCase.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "graphics/Kit.h"
#include "host/Host.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"
#include "ui/Video.h"

namespace {

std::optional<TempFolder> CaseFolder; // in the child: EnterTempFolder's

} // namespace

void RunHeadless(const std::vector<std::string>& options, const std::string& input,
                 const std::function<void()>& body) {
    TempFolder folder; // for the input file; cases that write files enter one of their own
    const std::string inputPath = folder.Path("input.txt");
    WriteFile(inputPath, input);
    const ChildResult child = RunForked([&] {
        std::vector<std::string> args = {"kestra", "--headless", "--input", inputPath};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!HostStart(static_cast<int>(args.size()), argv.data())) return 91;
        body();
        // Removes the body's folder explicitly, without relying on static destructors running at
        // the child's exit.
        CaseFolder.reset();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    std::cout << child.out;
    std::cerr << child.err;
    ASSERT_FALSE(child.timedOut) << "the case did not end";
    // A status from 128 up encodes a signal: 139 is shown as signal 11.
    ASSERT_LT(child.status, 128) << "the case crashed (signal " << child.status - 128 << ")";
    EXPECT_EQ(child.status, 0) << "1: a check failed above; 3: the scripted input ended while "
                                  "the case still waited for input; 91: no host";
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
            // With 16 colours, the point (10, 3) gives 3 + 21 + 0 = 24, so colour 8.
            SetColor(static_cast<int16_t>((x / 3 + y * 7 + (x * y) % 5) % colours));
            DrawPoint(x, y);
        }
    }
}

std::string EnterTempFolder() {
    // A second call in one case destroys the earlier folder before making the new one.
    CaseFolder.emplace();
    CaseFolder->Enter();
    return CaseFolder->Path();
}

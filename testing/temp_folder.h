// Temporary folders for tests: each one of its own under $TMPDIR (or /tmp), so that test
// programs running side by side never share a file, and removed with everything in it
// at the end.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>

class TempFolder {
  public:
    // Named after the test program, e.g. /tmp/kestra_engine_tests-a8Xk2P. Throws when no
    // folder can be made.
    TempFolder();
    // Removes the folder, read-only parts included, unless Keep() was called; the current
    // folder from before Enter() comes back first.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string Path(std::string_view name) const;
    // Makes it the current folder until the end.
    void Enter();
    // Leaves it in place (to look at after a failure) and says where it is.
    void Keep();

  private:
    std::string path, previous;
    pid_t owner; // a forked child that ends normally must not remove its parent's folder
    bool kept = false;
};

// A folder that lives until the program ends (for helpers that hand out plain paths).
std::string MakeTempFolder();

void WriteFile(const std::string& path, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Every entry of a folder (not below it) by name: its mode, time stamp and bytes, for
// comparing what two runs left in their folders.
std::map<std::string, std::string> FolderEntries(const std::string& dir);

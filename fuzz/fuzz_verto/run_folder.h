// The folder an extractor fuzz target runs verto in: a temporary folder of its own that
// becomes the current one, standard input answering Y to every prompt, standard output
// dropped, and everything a run wrote removed after it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/temp_folder.h"

// The run folder's path: a run may leave it, as verto enters the folder it extracts into.
inline std::string& RunFolder() {
    static std::string path;
    return path;
}

inline void PrepareRunFolder() {
    RunFolder() = MakeTempFolder();
    if (chdir(RunFolder().c_str()) != 0) abort();
    int answers = open("answers", O_RDWR | O_CREAT | O_TRUNC, 0600);
    char ys[4096];
    memset(ys, 'y', sizeof ys);
    if (answers < 0 || write(answers, ys, sizeof ys) != ssize_t(sizeof ys)) abort();
    dup2(answers, 0);
    close(answers);
    int null = open("/dev/null", O_WRONLY);
    if (null < 0) abort();
    dup2(null, 1);
    close(null);
}

// Back in the run folder, everything the run wrote goes, read-only files and folders
// included; the answers stay. (Without the return, each run of --target would start one
// folder deeper, and the run folder's removal at exit would hold thousands of levels open.)
inline void CleanRunFolder() {
    namespace fs = std::filesystem;
    if (chdir(RunFolder().c_str()) != 0) abort();
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(".", error)) {
        if (e.path().filename() == "answers") continue;
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(e.path(), error);
    }
}

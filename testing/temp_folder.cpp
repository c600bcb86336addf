/*
 * A TempFolder owns one folder from construction to destruction, and the process that made it is
 * the one that removes it. Enter and Keep only record state that the destructor acts on: where to
 * return to, and whether to leave the folder in place. The free functions read and write whole
 * files as bytes and do not depend on the class.
 */
#include "testing/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder() : owner(getpid()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" +
                          program_invocation_short_name + "-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so pattern holds the real name only after
    // this call.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
    path = pattern;
}

TempFolder::~TempFolder() {
    if (getpid() != owner) return;
    std::error_code ignored;
    // Errors are ignored from here on because a destructor must not throw.
    if (!previous.empty()) fs::current_path(previous, ignored);
    if (kept) return;
    // Tests make files and folders read-only; the owner gets every right back first so
    // that nothing stays behind.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    // A folder gets its rights back when it is visited, before the increment descends into it.
    // Links are skipped, since changing their rights would reach the target, perhaps outside this
    // folder.
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path, ignored);
}

std::string TempFolder::Path(std::string_view name) const {
    return path + "/" + std::string(name);
}

void TempFolder::Enter() {
    // Only the first call records the old folder; a second one would record the temporary folder
    // itself.
    if (previous.empty()) previous = fs::current_path().string();
    fs::current_path(path);
}

void TempFolder::Keep() {
    kept = true;
    std::cerr << "kept " << path << "\n";
}

std::string MakeTempFolder() {
    static std::deque<TempFolder> folders; // removed in reverse order at the end
    return folders.emplace_back().Path();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> FolderEntries(const std::string& dir) {
    std::map<std::string, std::string> all;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        struct stat st {};
        // lstat describes a link itself, not its target.
        lstat(e.path().c_str(), &st);
        all[e.path().filename().string()] = std::to_string(st.st_mode) + " " +
                                            std::to_string(st.st_mtime) + " " +
                                            ReadFile(e.path().string());
    }
    return all;
}

// A fixture that runs each test in a fresh empty folder of its own (testing/temp_folder.h),
// removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "testing/temp_folder.h"

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.emplace();
        folder_->Enter();
        dir_ = folder_->Path();
    }
    void TearDown() override { folder_.reset(); }
    static void MakeDir(const std::string& p) { std::filesystem::create_directories(p); }
    static void MakeFile(const std::string& p, const std::string& bytes = "x") {
        WriteFile(p, bytes);
    }
    static std::string ReadFile(const std::string& p) { return ::ReadFile(p); }
    std::optional<TempFolder> folder_;
    std::filesystem::path dir_;
};

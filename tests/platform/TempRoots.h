/*
 * Gives a test its own folders on disk and points the process-wide file roots at them, so that
 * tests do not see each other's files. A derived fixture that overrides SetUp or TearDown must
 * call these too.
 */
#pragma once
// A fresh home root and resource root in a temporary folder for each test; the defaults return
// afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Osp/Io/FileRoots.h"

class TempRoots : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a constant.
        char tmpl[] = "/tmp/parlomat-platform-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        base = std::filesystem::canonical(tmpl).string();
        home = base + "/home";
        res = base + "/res";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(res);
        Osp::Io::FileRoots::setHomeRoot(home);
        Osp::Io::FileRoots::setResRoot(res);
    }
    void TearDown() override {
        Osp::Io::FileRoots::setHomeRoot("");
        Osp::Io::FileRoots::setResRoot("");
        std::error_code ec;
        // With an error code the removal does not throw.
        std::filesystem::remove_all(base, ec);
    }
    static void writeNative(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes can be read
        // afterwards.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string readNative(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A missing file also reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string base, home, res;
};

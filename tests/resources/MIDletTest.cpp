// Resource files are opened by their "/Res/..." path.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Osp/Io/FileRoots.h"
#include "events/MIDlet.h"
#include "fmk/FileInputStream.h"
#include "fmk/GnoArray.h"

namespace {

class MIDletTest : public ::testing::Test {
protected:
    // The root is set after the file is written; TearDown resets it before the folder goes, so it
    // does not keep pointing at a removed folder.
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "parlomat_res_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        std::ofstream(dir / "data.bin", std::ios::binary) << "abc";
        Osp::Io::FileRoots::setResRoot(dir.string());
    }
    void TearDown() override {
        Osp::Io::FileRoots::setResRoot("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

// Stops at the first negative value, so bytes from 0x80 up have to arrive as positive numbers.
std::string readAll(FileInputStream* in) {
    std::string s;
    for (std::int32_t b = in->read(); b >= 0; b = in->read()) s += static_cast<char>(b);
    return s;
}

TEST_F(MIDletTest, OpensAResourceInEveryForm) {
    Osp::Base::String path("/Res/data.bin");
    // Three overloads, by reference, by pointer and by plain text, must open the same file. The
    // caller owns the streams and deletes them.
    FileInputStream* streams[] = {MIDlet::getResourceAsStream(path), MIDlet::getResourceAsStream(&path),
                                  MIDlet::getResourceAsStream("/Res/data.bin")};
    for (FileInputStream* in : streams) {
        ASSERT_NE(in, nullptr);
        EXPECT_TRUE(in->isOpen());
        EXPECT_EQ(in->available(), 3);
        EXPECT_EQ(readAll(in), "abc");
        in->close();
        delete in;
    }
}

TEST_F(MIDletTest, MissingOrRefusedFileGivesAnEmptyStream) {
    // In turn: no such file, a path that climbs out of the root, one without the "/Res/" prefix,
    // and an empty one.
    for (const char* p : {"/Res/none.bin", "/Res/../data.bin", "relative.bin", ""}) {
        FileInputStream* in = MIDlet::getResourceAsStream(p);
        // Callers get a stream even on failure and can read without a null check: it ends at once.
        ASSERT_NE(in, nullptr) << p;
        EXPECT_FALSE(in->isOpen()) << p;
        EXPECT_EQ(in->available(), 0) << p;
        EXPECT_EQ(in->read(), -1) << p;
        delete in;
    }
    // The cast selects the pointer overload; a bare null would be ambiguous.
    FileInputStream* in = MIDlet::getResourceAsStream(static_cast<Osp::Base::String*>(nullptr));
    EXPECT_EQ(in->read(), -1);
    delete in;
}

} // namespace

#include "TempRoots.h"

#include <unistd.h>

#include "Osp/Io/File.h"

using Osp::Base::String;
using Osp::Io::FileRoots;

using FileRootsTest = TempRoots;

TEST_F(FileRootsTest, MapsTheTwoRoots) {
    std::string native;
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/Parlomat/PlmLastRec.wav"), native));
    EXPECT_EQ(native, home + "/Parlomat/PlmLastRec.wav");
    ASSERT_TRUE(FileRoots::toNativePath(String("/Res/bmf15.bmf"), native));
    EXPECT_EQ(native, res + "/bmf15.bmf");
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/Parlomat/"), native));
    EXPECT_EQ(native, home + "/Parlomat");
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/"), native));
    EXPECT_EQ(native, home);
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/caf\u00e9.wav"), native));
    EXPECT_EQ(native, home + "/caf\xC3\xA9.wav");
}

TEST_F(FileRootsTest, RefusesPathsThatLeaveTheirRoot) {
    std::filesystem::create_directories(base + "/outside");
    writeNative(base + "/outside/secret", "x");
    ::symlink((base + "/outside").c_str(), (home + "/link").c_str());
    ::symlink((base + "/outside/missing").c_str(), (home + "/dangling").c_str());
    ::symlink("loop", (home + "/loop").c_str());
    std::filesystem::create_directories(home + "/inner");
    ::symlink((home + "/inner").c_str(), (home + "/goodlink").c_str());

    const char* refused[] = {
        "../etc/passwd", "/Home/../etc/passwd", "/Home/a/../../x", "/Home/..", "/Home/./x",
        "/Home/a/./b", "/Home//x", "/Home/a//b", "/Res/../home/x", "/Homework/x", "/Resources/x",
        "/home/x", "/etc/passwd", "Home/x", "", "/", "/Home/link/secret", "/Home/link",
        "/Home/link/newfile", "/Home/dangling", "/Home/loop", "/Home/loop/x", "/tmp/x",
    };
    for (const char* p : refused) {
        std::string native = "unchanged";
        EXPECT_FALSE(FileRoots::toNativePath(String(p), native)) << p;
        EXPECT_TRUE(native.empty()) << p;
    }
    // A NUL inside the path would cut it short natively.
    std::u16string withNul = u"/Home/a";
    withNul += u'\0';
    withNul += u"/../../x";
    std::string native;
    EXPECT_FALSE(FileRoots::toNativePath(String(withNul), native));

    // A link that stays inside the root is fine.
    EXPECT_TRUE(FileRoots::toNativePath(String("/Home/goodlink/x"), native));
    // The file operations refuse the same paths.
    Osp::Io::File f;
    EXPECT_FALSE(f.Construct(String("/Home/link/secret"), "rb"));
    EXPECT_FALSE(f.Construct(String("/Home/dangling"), "wb"));
    EXPECT_FALSE(std::filesystem::exists(base + "/outside/missing"));
    EXPECT_FALSE(Osp::Io::File::Remove(String("/Home/link/secret")));
    EXPECT_TRUE(std::filesystem::exists(base + "/outside/secret"));
}

TEST_F(FileRootsTest, ResourcesAreReadOnlyAndRootsAreNotWritable) {
    writeNative(res + "/font.bmf", "abc");
    std::string native;
    using A = FileRoots::Access;
    EXPECT_TRUE(FileRoots::toNativePath(String("/Res/font.bmf"), native, A::Read));
    EXPECT_FALSE(FileRoots::toNativePath(String("/Res/font.bmf"), native, A::Write));
    EXPECT_FALSE(FileRoots::toNativePath(String("/Home/"), native, A::Write));
    Osp::Io::File f;
    EXPECT_FALSE(f.Construct(String("/Res/font.bmf"), "r+b"));
    EXPECT_FALSE(Osp::Io::File::Remove(String("/Res/font.bmf")));
    EXPECT_EQ(readNative(res + "/font.bmf"), "abc");
}

TEST_F(FileRootsTest, HomeRootIsCreatedOnFirstUse) {
    FileRoots::setHomeRoot(base + "/deep/er/home");
    std::string native;
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/x"), native));
    EXPECT_TRUE(std::filesystem::is_directory(base + "/deep/er/home"));
}

TEST(FileRootsDefaults, HomeFollowsTheEnvironment) {
    FileRoots::setHomeRoot("");
    const char* saved = std::getenv("PARLOMAT_HOME");
    std::string keep = saved ? saved : "";
    char tmpl[] = "/tmp/parlomat-env-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::string dir = std::filesystem::canonical(tmpl).string();
    ::setenv("PARLOMAT_HOME", dir.c_str(), 1);
    FileRoots::setHomeRoot("");  // forget the cached root
    EXPECT_EQ(FileRoots::getHomeRoot(), dir);
    if (saved) ::setenv("PARLOMAT_HOME", keep.c_str(), 1);
    else ::unsetenv("PARLOMAT_HOME");
    FileRoots::setHomeRoot("");
    std::filesystem::remove_all(dir);
}

TEST(FileRootsDefaults, ResourcesAreFoundFromTheExecutable) {
    if (std::getenv("PARLOMAT_RES")) GTEST_SKIP() << "PARLOMAT_RES is set";
    FileRoots::setResRoot("");
    EXPECT_EQ(FileRoots::getResRoot(), std::filesystem::canonical(PARLOMAT_SOURCE_DIR "/Res").string());
}

/*
 * Checks how paths under /Home/ and /Res/ are turned into native paths, which paths are refused,
 * and where the two roots come from when the host has not set them. The roots are static state
 * shared by all tests in the process, and setting one to an empty string makes the next query work
 * it out again. The later tests rely on that reset after changing the environment.
 */
#include "TempRoots.h"

#include <map>
#include <optional>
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
    // A trailing slash is accepted and dropped from the native path.
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/Parlomat/"), native));
    EXPECT_EQ(native, home + "/Parlomat");
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/"), native));
    EXPECT_EQ(native, home);
    // The native path is UTF-8, so U+00E9 becomes the two bytes C3 A9.
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/caf\u00e9.wav"), native));
    EXPECT_EQ(native, home + "/caf\xC3\xA9.wav");
}

TEST_F(FileRootsTest, RefusesPathsThatLeaveTheirRoot) {
    // The outside folder lies next to home, not in it. The links below lead to it, to a missing
    // name in it, to themselves, and to a folder within home.
    std::filesystem::create_directories(base + "/outside");
    writeNative(base + "/outside/secret", "x");
    ::symlink((base + "/outside").c_str(), (home + "/link").c_str());
    ::symlink((base + "/outside/missing").c_str(), (home + "/dangling").c_str());
    ::symlink("loop", (home + "/loop").c_str());
    std::filesystem::create_directories(home + "/inner");
    ::symlink((home + "/inner").c_str(), (home + "/goodlink").c_str());

    // Homework and Resources check that a root's name must match as a whole component. The
    // dangling link is refused although its target is missing, because writing through it would
    // create a file outside.
    const char* refused[] = {
        "../etc/passwd",
        "/Home/../etc/passwd",
        "/Home/a/../../x",
        "/Home/..",
        "/Home/./x",
        "/Home/a/./b",
        "/Home//x",
        "/Home/a//b",
        "/Res/../home/x",
        "/Homework/x",
        "/Resources/x",
        "/home/x",
        "/etc/passwd",
        "Home/x",
        "",
        "/",
        "/Home/link/secret",
        "/Home/link",
        "/Home/link/newfile",
        "/Home/dangling",
        "/Home/loop",
        "/Home/loop/x",
        "/tmp/x",
    };
    for (const char* p : refused) {
        // Starts non-empty to show that a refusal clears the output, leaving no stale path behind.
        std::string native = "unchanged";
        EXPECT_FALSE(FileRoots::toNativePath(String(p), native)) << p;
        EXPECT_TRUE(native.empty()) << p;
    }
    // A NUL inside the path would cut it short natively.
    std::u16string withNul = u"/Home/a";
    // Appended on its own because building the string from a literal would stop at the NUL.
    withNul += u'\0';
    withNul += u"/../../x";
    std::string native;
    EXPECT_FALSE(FileRoots::toNativePath(String(withNul), native));

    // A link that stays inside the root is fine.
    EXPECT_TRUE(FileRoots::toNativePath(String("/Home/goodlink/x"), native));
    // The file operations refuse the same paths.
    Osp::Io::File f;
    EXPECT_FALSE(f.Construct(String("/Home/link/secret"), "rb"));
    // Opening for writing would create the link's missing target, which the next line rules out.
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
    // The same path that was just accepted for reading is refused for writing, so the access
    // argument decides.
    EXPECT_FALSE(FileRoots::toNativePath(String("/Res/font.bmf"), native, A::Write));
    EXPECT_FALSE(FileRoots::toNativePath(String("/Home/"), native, A::Write));
    Osp::Io::File f;
    // r+b also asks for write access, so it fails even though the file exists.
    EXPECT_FALSE(f.Construct(String("/Res/font.bmf"), "r+b"));
    EXPECT_FALSE(Osp::Io::File::Remove(String("/Res/font.bmf")));
    EXPECT_EQ(readNative(res + "/font.bmf"), "abc");
}

TEST_F(FileRootsTest, HomeRootIsCreatedOnFirstUse) {
    // None of these folders exists yet; mapping a single path has to create the whole chain.
    FileRoots::setHomeRoot(base + "/deep/er/home");
    std::string native;
    ASSERT_TRUE(FileRoots::toNativePath(String("/Home/x"), native));
    EXPECT_TRUE(std::filesystem::is_directory(base + "/deep/er/home"));
}

namespace {

// Sets or clears environment variables for one scope and restores them afterwards.
class EnvScope {
public:
    // Only the first call for a name saves the old value, so setting it twice still restores what
    // was there before the scope. The value is copied because the pointer from getenv may not
    // survive a later setenv.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        // An empty optional means the variable did not exist, which differs from existing with an
        // empty value, so it is unset again.
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

TEST(FileRootsDefaults, RootsFollowTheEnvironment) {
    char tmpl[] = "/tmp/parlomat-env-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // Resolved first, in case /tmp is itself a link, so the expected paths contain none.
    std::string dir = std::filesystem::canonical(tmpl).string();
    struct Case {
        const char* parlomatHome;
        const char* xdg;
        std::string home;
        std::string expected;
    };
    // In order of precedence: PARLOMAT_HOME as it is, then an absolute XDG_DATA_HOME with
    // /parlomat added, then the default folder under HOME.
    const Case cases[] = {
        {"/set", "/xdg", dir, dir + "/set"},
        {nullptr, "/xdg", dir, dir + "/xdg/parlomat"},
        {nullptr, "relative", dir + "/h", dir + "/h/.local/share/parlomat"}, // XDG must be absolute
        {nullptr, nullptr, dir + "/h", dir + "/h/.local/share/parlomat"},
    };
    for (const auto& c : cases) {
        // A new scope for each case, so no variable carries over into the next one.
        EnvScope env;
        // The temporary string lives until the call ends, and setenv makes its own copy.
        env.set("PARLOMAT_HOME", c.parlomatHome ? (dir + c.parlomatHome).c_str() : nullptr);
        env.set("XDG_DATA_HOME", c.xdg ? (c.xdg[0] == '/' ? (dir + c.xdg).c_str() : c.xdg) : nullptr);
        env.set("HOME", c.home.c_str());
        FileRoots::setHomeRoot(""); // forget the cached root
        EXPECT_EQ(FileRoots::getHomeRoot(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    {
        EnvScope env;
        std::filesystem::create_directories(dir + "/res");
        env.set("PARLOMAT_RES", (dir + "/res").c_str());
        FileRoots::setResRoot("");
        EXPECT_EQ(FileRoots::getResRoot(), dir + "/res");
        FileRoots::setResRoot(dir); // the host's choice wins
        EXPECT_EQ(FileRoots::getResRoot(), dir);
    }
    // Forgets both roots before their folder is deleted, or later tests would be given a path that
    // is gone.
    FileRoots::setHomeRoot("");
    FileRoots::setResRoot("");
    std::filesystem::remove_all(dir);
}

TEST(FileRootsDefaults, ResourcesAreFoundFromTheExecutable) {
    // The variable would take the place of the search this test is about.
    if (std::getenv("PARLOMAT_RES")) GTEST_SKIP() << "PARLOMAT_RES is set";
    FileRoots::setResRoot("");
    EXPECT_EQ(FileRoots::getResRoot(), std::filesystem::canonical(PARLOMAT_SOURCE_DIR "/Res").string());
}

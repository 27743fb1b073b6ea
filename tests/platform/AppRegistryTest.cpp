/*
 * Checks AppRegistry mostly against real files. A test puts raw text, a link, a pipe or a folder
 * where the settings belong, points the registry there, reads or changes keys through it and then
 * looks at what is on disk. The registry's folder and the environment belong to the whole process,
 * so changes to them have to be put back. The folder is set before the instance is fetched, since
 * that order makes the file be read again.
 */
#include "TempRoots.h"
#include "support/ReadOnlyFolder.h"

#include "Osp/App/AppRegistry.h"

#include <pwd.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <unistd.h>

using Osp::App::AppRegistry;
using Osp::Base::E_FAILURE;
using Osp::Base::E_SUCCESS;
using Osp::Base::String;

namespace {

class AppRegistryTest : public TempRoots {
protected:
    void SetUp() override {
        TempRoots::SetUp();
        path = home + "/settings";
    }
    void TearDown() override {
        // Resets the process-wide folder, so that a later test does not start on this one's.
        AppRegistry::SetFolder(std::string());
        TempRoots::TearDown();
    }
    // The registry on the folder, read anew.
    AppRegistry* reg() {
        // Naming the same folder again is enough to drop what is in memory, so lang(reg()) after a
        // change tells what reached the file.
        AppRegistry::SetFolder(home);
        return AppRegistry::GetInstance();
    }
    int lang(AppRegistry* r) {
        int v = -1;
        return r->Get(String("lang"), v) == E_SUCCESS ? v : -1;
    }
    std::string path;
};

} // namespace

TEST_F(AppRegistryTest, WhatIsNotASettingsFileIsRefusedAndLeftAlone) {
    writeNative(base + "/elsewhere", "lang=3\n");
    // The oversized file opens with a good key, and the filler alone is already MAX_BYTES long. A
    // loader that kept the part it could read would give 3 where -1 is expected.
    std::string big = "lang=3\n" + std::string(AppRegistry::MAX_BYTES, '#');
    std::string manyKeys;
    // Runs to MAX_KEYS inclusive, one key too many. With the limit of 1000 that is k0 to k1000,
    // 6898 bytes, so the file stays far below 64 KiB and the key limit is what refuses it.
    for (std::size_t i = 0; i <= AppRegistry::MAX_KEYS; i++)
        manyKeys.append("k").append(std::to_string(i)).append("=1\n");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a link", [&] { ASSERT_EQ(::symlink((base + "/elsewhere").c_str(), path.c_str()), 0); }, "it is a link"},
        // A pipe would block an ordinary open until someone writes into it.
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "not a regular file"},
        {"a folder", [&] { std::filesystem::create_directory(path); }, "it is a folder"},
        {"too large", [&] { writeNative(path, big); }, "larger than 64 KiB"},
        {"too many keys", [&] { writeNative(path, manyKeys); }, "more than 1000 keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        // Looks at the name itself; status() would follow the link and report a regular file.
        const auto before = std::filesystem::symlink_status(path).type();
        // Text is read from a regular file alone: opening the pipe here would block, as it has no
        // writer.
        const std::string text =
            std::filesystem::is_regular_file(std::filesystem::symlink_status(path)) ? readNative(path) : std::string();
        testing::internal::CaptureStderr();
        AppRegistry* r = reg();
        EXPECT_EQ(lang(r), -1); // the defaults
        // The refused Add must not leave the key in memory either, which is why Set then reports
        // it as not found.
        EXPECT_EQ(r->Add(String("lang"), 2), E_FAILURE);
        EXPECT_EQ(r->Set(String("lang"), 2), Osp::App::E_KEY_NOT_FOUND);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
        if (!text.empty()) {
            EXPECT_EQ(readNative(path), text);
        }
    }
    EXPECT_EQ(readNative(base + "/elsewhere"), "lang=3\n");
}

TEST_F(AppRegistryTest, AFileAtTheBoundsIsReadAndKeepsItsMode) {
    // As many keys as allowed, some lines that are not keys, a key written twice (the first
    // counts) and no line feed at the end.
    std::string text = "# comment\n";
    // Starts at 1, so k1 to k999 and lang make exactly 1000 keys. The second lang and the line
    // without an equals sign must not count towards the limit.
    for (std::size_t i = 1; i < AppRegistry::MAX_KEYS; i++)
        text.append("k").append(std::to_string(i)).append("=").append(std::to_string(i)).append("\n");
    text += "not a key\nlang=4\nlang=1";
    writeNative(path, text);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    AppRegistry* r = reg();
    EXPECT_EQ(lang(r), 4);
    int v = 0;
    EXPECT_EQ(r->Get(String("k999"), v), E_SUCCESS);
    EXPECT_EQ(v, 999);
    EXPECT_EQ(r->Set(String("lang"), 3), E_SUCCESS);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::string after = readNative(path);
    // Set changes the first lang line, keeps the line that is no key and the second lang as they
    // were, and ends the last line with a line feed.
    EXPECT_NE(after.find("\nnot a key\nlang=3\nlang=1\n"), std::string::npos);
    EXPECT_EQ(lang(reg()), 3);
}

TEST_F(AppRegistryTest, TheFirstLoadClearsWhatAKilledWriterLeft) {
    writeNative(path + ".part", "an earlier version's");
    writeNative(path + ".part999999999.0", "no such process");
    // The same process id but another target's temporary: clearing goes by the settings' own name.
    writeNative(home + "/rec_00000.wav.part999999999.0", "not the settings'");
    EXPECT_EQ(reg()->Add(String("lang"), 1), E_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_FALSE(std::filesystem::exists(path + ".part999999999.0"));
    EXPECT_TRUE(std::filesystem::exists(home + "/rec_00000.wav.part999999999.0"));
}

// A key written twice (found by the settings fuzzer): removing it removes the later line too,
// or that line would bring the key back at the next start.
TEST_F(AppRegistryTest, ARemovedKeyStaysRemovedWhenItWasWrittenTwice) {
    // language starts with the removed key's name, so a match on the prefix alone would drop that
    // line too.
    writeNative(path, "lang=1\nx=2\nlang=3\r\nlanguage=5\n");
    EXPECT_EQ(reg()->Remove(String("lang")), E_SUCCESS);
    EXPECT_EQ(lang(reg()), -1);
    EXPECT_EQ(readNative(path), "x=2\nlanguage=5\n");
}

// Without a usable HOME (unset, empty, relative) the settings go where the data goes: below the
// account's home folder, never into the current folder.
TEST_F(AppRegistryTest, WithoutAUsableHomeTheSettingsFollowTheAccountsHomeFolder) {
    const passwd* pw = ::getpwuid(::getuid());
    // Checked before the environment is touched, because a failed ASSERT returns at once and would
    // skip the restoring at the end.
    ASSERT_TRUE(pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/');
    const std::string account = pw->pw_dir;
    struct Saved {
        const char* name;
        // Tells an unset variable from an empty one, since both are saved with an empty value.
        bool had;
        std::string value;
    };
    std::vector<Saved> saved;
    for (const char* n : {"HOME", "PARLOMAT_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const char* v = std::getenv(n);
        saved.push_back({n, v != nullptr, v != nullptr ? v : ""});
        ::unsetenv(n);
    }
    AppRegistry::SetFolder(std::string());
    Osp::Io::FileRoots::setHomeRoot("");
    const struct {
        const char* what;
        const char* home; // null: unset
    } cases[] = {{"HOME unset", nullptr}, {"HOME empty", ""}, {"HOME relative", "some/where"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.home != nullptr)
            ::setenv("HOME", c.home, 1);
        else
            ::unsetenv("HOME");
        EXPECT_EQ(Osp::Io::FileRoots::userHome(), account);
        EXPECT_EQ(AppRegistry::GetPath(), account + "/.config/parlomat/settings");
        EXPECT_EQ(Osp::Io::FileRoots::wantedHomeRoot(), account + "/.local/share/parlomat");
    }
    for (const Saved& s : saved) {
        if (s.had)
            ::setenv(s.name, s.value.c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

// A folder where the settings cannot be written is said once, with the folder and the reason;
// every change fails alike and nothing is written anywhere else.
TEST_F(AppRegistryTest, ASettingsFolderThatCannotBeWrittenIsSaidOnce) {
    writeNative(base + "/plain", "a file");
    std::filesystem::create_directories(base + "/locked");
    // A folder below a regular file cannot be created, whoever runs the test. Whether the
    // read-only one holds depends on the user, hence the guard's active flag.
    const struct {
        const char* what;
        std::string folder;
        bool readOnly;
    } cases[] = {{"below a file", base + "/plain/config", false}, {"a read-only folder", base + "/locked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<testsupport::ReadOnlyFolder> guard;
        if (c.readOnly) {
            guard = std::make_unique<testsupport::ReadOnlyFolder>(c.folder);
            if (!guard->active) continue; // nothing stops this user here
        }
        AppRegistry::SetFolder(c.folder);
        AppRegistry* r = AppRegistry::GetInstance();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(r->Add(String("lang"), 2), E_FAILURE);
        EXPECT_EQ(r->Add(String("volume"), 50), E_FAILURE);
        EXPECT_EQ(r->Add(String("lang"), 3), E_FAILURE);
        std::string err = ::testing::internal::GetCapturedStderr();
        const std::string said = "parlomat: the settings cannot be kept in " + c.folder + ": ";
        std::size_t at = err.find(said);
        // Has to stop the test: with npos, at + 1 below would wrap round to 0 and the search would
        // start from the beginning.
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said once: " << err;
        EXPECT_NE(err.find("the next start will not know them.\n"), std::string::npos) << err;
        guard.reset();
        EXPECT_FALSE(std::filesystem::exists(c.folder + "/settings"));
    }
    EXPECT_EQ(readNative(base + "/plain"), "a file");
}

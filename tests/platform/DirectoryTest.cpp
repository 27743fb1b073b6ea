/*
 * Checks creating, listing and removing folders through paths under /Home, comparing the results
 * with the native file system in the temporary roots. Listing takes two steps: Construct opens a
 * folder, then ReadN hands out an enumerator that MoveNext advances.
 */
#include "TempRoots.h"

#include <memory>
#include <unistd.h>

#include "Osp/Io/Directory.h"
#include "Osp/Io/File.h"

using Osp::Base::String;
using Osp::Io::Directory;

using DirectoryTest = TempRoots;

TEST_F(DirectoryTest, CreateListRemove) {
    EXPECT_TRUE(Directory::Create(String("/Home/Parlomat"), false));
    EXPECT_FALSE(Directory::Create(String("/Home/Parlomat"), false)); // exists already
    EXPECT_FALSE(Directory::Create(String("/Home/a/b/c"), false));    // no parents made
    EXPECT_TRUE(Directory::Create(String("/Home/a/b/c/"), true));
    EXPECT_TRUE(std::filesystem::is_directory(home + "/a/b/c"));
    EXPECT_FALSE(Directory::Create(String("/Res/x"), false));

    writeNative(home + "/Parlomat/rec_00001.wav", "1");
    writeNative(home + "/Parlomat/rec_00000.wav", "0");
    std::filesystem::create_directories(home + "/Parlomat/sub");
    Directory dir;
    // Without a successful Construct there is nothing to list, and ReadN gives null.
    EXPECT_EQ(dir.ReadN(), nullptr);
    ASSERT_TRUE(dir.Construct(String("/Home/Parlomat/")));
    // The caller owns the enumerator, hence the unique_ptr.
    std::unique_ptr<Osp::Io::DirEnumerator> en(dir.ReadN());
    ASSERT_NE(en, nullptr);
    // The enumerator starts before the first entry, so the name is empty until MoveNext is called.
    EXPECT_EQ(en->GetCurrentDirEntry().GetName(), String(""));
    std::vector<std::string> names;
    while (en->MoveNext()) {
        const auto& e = en->GetCurrentDirEntry();
        names.push_back(e.GetName().ToUtf8() + (e.IsDirectory() ? "/" : ""));
    }
    // The files were written in the opposite order, so this also checks sorting by name. The slash
    // is added by the loop above to mark folders.
    EXPECT_EQ(names, (std::vector<std::string>{"rec_00000.wav", "rec_00001.wav", "sub/"}));
    EXPECT_FALSE(en->MoveNext());

    EXPECT_FALSE(dir.Construct(String("/Home/missing/")));
    EXPECT_FALSE(dir.Construct(String("/Home/Parlomat/rec_00000.wav")));

    EXPECT_FALSE(Directory::Remove(String("/Home/Parlomat"), false)); // not empty
    EXPECT_TRUE(Directory::Remove(String("/Home/Parlomat/"), true));
    EXPECT_FALSE(std::filesystem::exists(home + "/Parlomat"));
    EXPECT_FALSE(Directory::Remove(String("/Home/"), true)); // never the root
    EXPECT_TRUE(std::filesystem::is_directory(home));
}

TEST_F(DirectoryTest, RecursiveRemoveDoesNotFollowLinks) {
    std::filesystem::create_directories(base + "/outside");
    writeNative(base + "/outside/keep", "k");
    std::filesystem::create_directories(home + "/d");
    ::symlink((base + "/outside").c_str(), (home + "/d/out").c_str());
    EXPECT_TRUE(Directory::Remove(String("/Home/d"), true));
    // The link inside the folder was removed as an entry, without descending into its target.
    EXPECT_EQ(readNative(base + "/outside/keep"), "k");
}

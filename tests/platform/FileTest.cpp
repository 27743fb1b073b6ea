#include "TempRoots.h"

#include "Osp/Io/File.h"
#include "Osp/Io/SafeFile.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using Osp::Base::String;
using Osp::Io::File;
using Osp::Io::FileSeekPosition;

using FileTest = TempRoots;

TEST_F(FileTest, WriteSeekReadBack) {
    File f;
    EXPECT_FALSE(f.IsOpen());
    // An object that was never opened answers -1 to reads, writes and Tell.
    EXPECT_EQ(f.Read(nullptr, 0), -1);
    EXPECT_EQ(f.Write("x", 1), -1);
    EXPECT_EQ(f.Tell(), -1);
    ASSERT_TRUE(f.Construct(String("/Home/a.bin"), "wb+"));
    EXPECT_EQ(f.Write("hello world", 11), 11);
    EXPECT_EQ(f.Tell(), 11);
    ASSERT_TRUE(f.Seek(FileSeekPosition::Begin, 0));
    EXPECT_EQ(f.Write("J", 1), 1); // overwrite at 0, like a WAV header rewrite
    char buf[32] = {};
    EXPECT_EQ(f.Read(buf, 4), 4); // read straight after a write, no explicit seek
    EXPECT_EQ(std::string(buf, 4), "ello");
    // Five before the end of 11 bytes is offset 6, where "world" begins; asking for 32 bytes
    // returns the 5 that remain.
    ASSERT_TRUE(f.Seek(FileSeekPosition::End, -5));
    EXPECT_EQ(f.Read(buf, 32), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f.Read(buf, 32), 0); // at the end
    ASSERT_TRUE(f.Seek(FileSeekPosition::Current, -2));
    // The position was 11 at the end, and two back makes 9.
    EXPECT_EQ(f.Tell(), 9);
    EXPECT_FALSE(f.Seek(FileSeekPosition::Begin, -1));
    EXPECT_TRUE(f.Sync());
    // The handle is still open here, so the data is visible only because Sync pushed it out.
    EXPECT_EQ(readNative(home + "/a.bin"), "Jello world");
}

TEST_F(FileTest, ModesAndTheirLimits) {
    writeNative(home + "/m.bin", "abcdef");
    File f;
    ASSERT_TRUE(f.Construct(String("/Home/m.bin"), "rb"));
    EXPECT_EQ(f.Write("x", 1), -1); // read only
    // The same object is opened again without an explicit close, here and below.
    ASSERT_TRUE(f.Construct(String("/Home/m.bin"), "ab"));
    char c;
    EXPECT_EQ(f.Read(&c, 1), -1); // write only
    EXPECT_EQ(f.Write("gh", 2), 2);
    // Opens without truncating and starts at offset 0, so AB replaces ab and the appended gh
    // stays.
    ASSERT_TRUE(f.Construct(String("/Home/m.bin"), "r+b"));
    EXPECT_EQ(f.Write("AB", 2), 2);
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(readNative(home + "/m.bin"), "ABcdefgh");
    // Opening with wb is enough to empty the file; nothing is written.
    ASSERT_TRUE(f.Construct(String("/Home/m.bin"), "wb"));
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(readNative(home + "/m.bin"), "");

    EXPECT_FALSE(f.Construct(String("/Home/m.bin"), "x"));
    EXPECT_FALSE(f.Construct(String("/Home/m.bin"), nullptr));
    // A failed Construct leaves the object closed, although it held an open file before.
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.Construct(String("/Home/missing.bin"), "rb"));
    EXPECT_FALSE(f.Construct(String("/Home/missing.bin"), "r+b"));
    EXPECT_FALSE(File::IsFileExist(String("/Home/missing.bin")));
    EXPECT_FALSE(f.Construct(String("/Home/nofolder/x.bin"), "wb"));
    std::filesystem::create_directories(home + "/dir");
    EXPECT_FALSE(f.Construct(String("/Home/dir"), "rb")); // a folder is not a file
}

TEST_F(FileTest, RemoveRenameExist) {
    writeNative(home + "/a", "1");
    std::filesystem::create_directories(home + "/d");
    EXPECT_TRUE(File::IsFileExist(String("/Home/a")));
    // Folders count as existing too, with or without a trailing slash.
    EXPECT_TRUE(File::IsFileExist(String("/Home/d")));
    EXPECT_TRUE(File::IsFileExist(String("/Home/d/")));
    EXPECT_FALSE(File::Remove(String("/Home/d"))); // folders are not removed as files
    EXPECT_TRUE(File::Rename(String("/Home/a"), String("/Home/d/b")));
    EXPECT_FALSE(File::IsFileExist(String("/Home/a")));
    EXPECT_EQ(readNative(home + "/d/b"), "1");
    EXPECT_TRUE(File::Remove(String("/Home/d/b")));
    EXPECT_FALSE(File::Remove(String("/Home/d/b")));
    EXPECT_FALSE(File::Rename(String("/Home/d/b"), String("/Home/c")));
}

TEST_F(FileTest, CopyReplacesOnlyWhenComplete) {
    std::string big(300000, '\0');
    // The low byte of i * 7 runs through all 256 values before repeating, zero bytes included, so
    // lost or shifted data shows up in the comparison.
    for (std::size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7);
    writeNative(home + "/src.wav", big);
    writeNative(home + "/dst.wav", "old");
    // The last argument is failIfExist: with true, an existing destination stays as it was.
    EXPECT_FALSE(File::Copy(String("/Home/src.wav"), String("/Home/dst.wav"), true));
    EXPECT_EQ(readNative(home + "/dst.wav"), "old");
    EXPECT_TRUE(File::Copy(String("/Home/src.wav"), String("/Home/dst.wav"), false));
    EXPECT_EQ(readNative(home + "/dst.wav"), big);
    // Copying a file onto itself succeeds and must not empty it first.
    EXPECT_TRUE(File::Copy(String("/Home/dst.wav"), String("/Home/dst.wav"), false));
    EXPECT_EQ(readNative(home + "/dst.wav"), big);

    // A missing source or an unwritable destination leaves nothing behind.
    EXPECT_FALSE(File::Copy(String("/Home/none.wav"), String("/Home/new.wav"), false));
    EXPECT_FALSE(File::Copy(String("/Home/src.wav"), String("/Home/nofolder/new.wav"), false));
    EXPECT_FALSE(File::Copy(String("/Home/src.wav"), String("/Res/new.wav"), false));
    std::size_t count = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(home)) count++;
    // Only src.wav and dst.wav may remain; a leftover temporary file would be counted as a third
    // entry.
    EXPECT_EQ(count, 2u);
}

TEST_F(FileTest, CopyNeverWritesThroughALink) {
    // A link planted where the copy would keep its unfinished data, or at the destination
    // itself, must not carry the write outside the root.
    writeNative(home + "/src.wav", "fresh data");
    writeNative(base + "/outside.txt", "keep");
    // The name depends on the counter's present value, so nothing that uses up a temporary name
    // may come between this line and the copy.
    std::string tmp = Osp::Io::SafeFile::tempNameFor(home + "/dst.wav", Osp::Io::SafeFile::peekCounter());
    ASSERT_EQ(::symlink((base + "/outside.txt").c_str(), tmp.c_str()), 0);
    EXPECT_TRUE(File::Copy(String("/Home/src.wav"), String("/Home/dst.wav"), false));
    EXPECT_EQ(readNative(base + "/outside.txt"), "keep");
    // The planted link was not moved into place as the destination either.
    EXPECT_FALSE(std::filesystem::is_symlink(home + "/dst.wav"));
    EXPECT_EQ(readNative(home + "/dst.wav"), "fresh data");
    EXPECT_TRUE(std::filesystem::is_symlink(tmp)); // not ours: left alone

    ASSERT_EQ(::symlink((base + "/outside.txt").c_str(), (home + "/link.wav").c_str()), 0);
    // Refused even though replacing is allowed: a link is not accepted as a destination.
    EXPECT_FALSE(File::Copy(String("/Home/src.wav"), String("/Home/link.wav"), false));
    EXPECT_EQ(readNative(base + "/outside.txt"), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(home + "/link.wav"));
}

TEST_F(FileTest, CopyThatMustNotReplaceLosesToAFileThatAppears) {
    // failIfExist holds to the last step: a destination made while the copy is written wins.
    writeNative(home + "/src.wav", "fresh");
    Osp::Io::SafeFile racer;
    // Opening the racer does not create dst.wav yet, which is why the copy below can still succeed
    // with failIfExist set.
    ASSERT_TRUE(racer.open(home + "/dst.wav"));
    ASSERT_TRUE(racer.write("theirs", 6));
    EXPECT_TRUE(File::Copy(String("/Home/src.wav"), String("/Home/dst.wav"), true));
    // The racer began first but finishes second; commitNew refuses to replace the file and reports
    // EEXIST.
    EXPECT_FALSE(racer.commitNew());
    EXPECT_EQ(racer.errorNumber(), EEXIST);
    EXPECT_EQ(readNative(home + "/dst.wav"), "fresh");
    EXPECT_FALSE(File::Copy(String("/Home/src.wav"), String("/Home/dst.wav"), true));
    std::size_t count = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(home)) count++;
    // The racer is still in scope, so its unfinished file must be gone by now and not just when it
    // is destroyed.
    EXPECT_EQ(count, 2u);
}

// Only a regular file is opened, and at once: a pipe at the name is refused instead of holding
// the program in open() (a pipe without a writer, or without a reader, would), whatever the
// mode. A mode that writes never goes through a link, so a link planted at the name cannot
// have another file truncated or grown.
TEST_F(FileTest, OnlyRegularFilesOpenAndWritingNeverFollowsALink) {
    const char* modes[] = {"rb", "wb", "wb+", "r+b", "ab", "a+b", "wb+x"};
    writeNative(home + "/target.bin", "the file a link leads to");
    ASSERT_EQ(::symlink((home + "/target.bin").c_str(), (home + "/link.bin").c_str()), 0);
    ASSERT_EQ(::mkfifo((home + "/pipe.bin").c_str(), 0600), 0);
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        const bool writes = std::string(mode) != "rb";
        File f;
        EXPECT_FALSE(f.Construct(String("/Home/pipe.bin"), mode));
        EXPECT_NE(f.errorNumber(), 0);
        EXPECT_TRUE(std::filesystem::is_fifo(home + "/pipe.bin"));
        EXPECT_EQ(f.Construct(String("/Home/link.bin"), mode), !writes);
        if (writes) {
            EXPECT_NE(f.errorNumber(), 0);
        }
        EXPECT_EQ(readNative(home + "/target.bin"), "the file a link leads to");
        EXPECT_TRUE(std::filesystem::is_symlink(home + "/link.bin"));
    }
}

// "wb+x" makes a new file or nothing: whatever is at the name is left as it was, and the
// reason says what is in the way.
TEST_F(FileTest, ExclusiveCreationTakesOnlyAFreeName) {
    File f;
    ASSERT_TRUE(f.Construct(String("/Home/new.bin"), "wb+x"));
    EXPECT_EQ(f.Write("abc", 3), 3);
    ASSERT_TRUE(f.Seek(FileSeekPosition::Begin, 0));
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    File g;
    EXPECT_FALSE(g.Construct(String("/Home/new.bin"), "wb+x"));
    EXPECT_EQ(g.errorNumber(), EEXIST);
    std::filesystem::create_directories(home + "/folder.bin");
    EXPECT_FALSE(g.Construct(String("/Home/folder.bin"), "wb+x"));
    EXPECT_EQ(g.errorNumber(), EISDIR);
    EXPECT_FALSE(g.Construct(String("/Home/nofolder/x.bin"), "wb+x"));
    EXPECT_EQ(g.errorNumber(), ENOENT);
    f.Flush();
    EXPECT_EQ(readNative(home + "/new.bin"), "abc");
}

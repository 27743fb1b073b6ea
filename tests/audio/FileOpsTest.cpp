// File storage: existence, deletion, folders, copying, free space and the numbering of saved
// recordings.

#include "AudioTestUtil.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "Osp/System/RuntimeInfo.h"
#include "audio/FileOps.h"

using Osp::Base::String;
using namespace audiotest;

// Checks how recordings are named, copied and deleted in a real temporary folder that serves as
// /Home, and how free space is reported. The file tests lay out files with the host's own calls,
// run FileOps on the matching /Home path and look at the folder again, so that both the result and
// what is left on disk are checked. SetUp gives folder, prefix and suffix their usual values for
// next(), and a test may change them first. The data folder is not created there, which lets a
// test start without it.
class FileOpsTest : public HomeDir {
protected:
    void SetUp() override {
        HomeDir::SetUp();
        FileOps::static_ctor();
        folder = String("/Home/Parlomat/");
        prefix = String("rec_");
        suffix = String(".wav");
    }
    void TearDown() override {
        FileOps::static_dtor();
        HomeDir::TearDown();
    }
    // An existing file is emptied first, so afterwards it holds just the given content.
    void touch(const std::string& name, const std::string& content = "x") {
        std::filesystem::create_directories(home + "/Parlomat");
        std::ofstream(home + "/Parlomat/" + name, std::ios::binary) << content;
    }
    // getNextAvailableName hands over a String that the caller must free, or null when there is no
    // name to give. Null becomes a text here, so it can be compared like a name.
    std::string next() {
        std::unique_ptr<String> n(FileOps::getNextAvailableName(folder, prefix, suffix));
        return n ? n->ToUtf8() : std::string("(null)");
    }
    String folder, prefix, suffix;
};

TEST_F(FileOpsTest, NumberingFollowsTheHighestFiveDigitName) {
    struct Case {
        std::vector<std::string> files;
        std::string expected;
    };
    // The next number is the highest plus one, so gaps stay open: 00000 and 00041 give 00042. A
    // name counts if prefix and suffix match, case included, and five digits follow the prefix. In
    // rec_7.wav those five characters are "7.wav", so it is passed over.
    const Case cases[] = {
        {{}, "rec_00000.wav"},
        {{"rec_00000.wav", "rec_00041.wav"}, "rec_00042.wav"},
        {{"rec_7.wav", "rec_x1234.wav", "REC_00050.wav", "rec_00050.WAV"}, "rec_00000.wav"},
        {{"rec_00007x.wav"}, "rec_00008.wav"}, // only the five characters after the prefix
        {{"rec_00003.wav", "rec_0001.wav", "rec_00002.wav.part1"}, "rec_00004.wav"},
        {{"rec_09999.wav"}, "rec_10000.wav"},
        {{"rec_99998.wav"}, "rec_99999.wav"},
        {{"rec_1234\xD9\xA5.wav"}, "rec_00000.wav"}, // a non-ASCII digit is not a digit here
        {{"rec_00010.wav/"}, "rec_00011.wav"},       // a folder of that name counts as taken
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(home + "/Parlomat");
        std::filesystem::create_directories(home + "/Parlomat");
        for (const auto& f : c.files) {
            if (f.back() == '/')
                std::filesystem::create_directories(home + "/Parlomat/" + f);
            else
                touch(f);
        }
        EXPECT_EQ(next(), c.expected) << ::testing::PrintToString(c.files);
    }
}

TEST_F(FileOpsTest, PastNumberNinetyNineNinetyNineTheLowestFreeNumberIsTaken) {
    struct Case {
        std::vector<std::string> files;
        std::string expected;
    };
    // Two rules meet here. The highest number is read from five digits only, so rec_99999x.wav
    // counts as 99999 and sends the search back to 0. That search compares whole names:
    // rec_00000.wav is taken, so 00001 is the answer.
    const Case cases[] = {
        {{"rec_99999.wav", "rec_00005.wav"}, "rec_00000.wav"},
        {{"rec_99999.wav", "rec_00000.wav", "rec_00001.wav", "rec_00003.wav"}, "rec_00002.wav"},
        // Only the exact name fills a gap: rec_00000x.wav leaves rec_00000.wav free.
        {{"rec_99999.wav", "rec_00000x.wav"}, "rec_00000.wav"},
        {{"rec_99999x.wav", "rec_00000.wav"}, "rec_00001.wav"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(home + "/Parlomat");
        for (const auto& f : c.files) touch(f, "the user's recording");
        EXPECT_EQ(next(), c.expected) << ::testing::PrintToString(c.files);
        // The content is 20 bytes long, so the same size shows that the search for a name did not
        // empty or replace the file.
        EXPECT_EQ(readFile(home + "/Parlomat/" + c.files[0]).size(), 20u); // kept as it was
    }
}

TEST_F(FileOpsTest, NoNameOnlyWhenAllHundredThousandAreTaken) {
    std::filesystem::create_directories(home + "/Parlomat");
    std::string folderPath = home + "/Parlomat/";
    char name[32];
    for (int i = 0; i <= FileOps::MAX_NUMBER; i++) {
        if (i == 54321) continue;
        std::snprintf(name, sizeof name, "rec_%05d.wav", i);
        // O_EXCL makes the call fail on a name that exists, so each of the 99999 files is new.
        // They stay empty, as the name alone makes a number taken.
        int fd = ::open((folderPath + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    EXPECT_EQ(next(), "rec_54321.wav");
    touch("rec_54321.wav");
    EXPECT_EQ(next(), "(null)");
}

TEST_F(FileOpsTest, ACopyAsNewNeverReplacesAFile) {
    std::filesystem::create_directories(home + "/Parlomat");
    writeFile(home + "/Parlomat/PlmLastProc.wav", wav(pattern(1000), 8000));
    touch("rec_00000.wav", "the user's recording");
    String from("/Home/Parlomat/PlmLastProc.wav");
    String taken("/Home/Parlomat/rec_00000.wav");
    String free("/Home/Parlomat/rec_00001.wav");
    String missing("/Home/Parlomat/gone.wav");
    String free2("/Home/Parlomat/rec_00002.wav");
    EXPECT_EQ(FileOps::copyAsNew(from, taken), FileOps::COPY_TAKEN);
    EXPECT_EQ(readFile(home + "/Parlomat/rec_00000.wav").size(), 20u); // still the user's recording
    EXPECT_EQ(FileOps::copyAsNew(from, free), FileOps::COPY_DONE);
    EXPECT_EQ(readFile(home + "/Parlomat/rec_00001.wav"), readFile(home + "/Parlomat/PlmLastProc.wav"));
    EXPECT_EQ(FileOps::copyAsNew(missing, free2), FileOps::COPY_FAILED);
    // A link planted at the name counts as taken and is not followed.
    std::filesystem::create_symlink(home + "/Parlomat/elsewhere", home + "/Parlomat/rec_00003.wav");
    String linked("/Home/Parlomat/rec_00003.wav");
    // The link's target does not exist. The result is COPY_FAILED, not the COPY_TAKEN that an
    // ordinary file gives, so callers see the two cases differently.
    EXPECT_EQ(FileOps::copyAsNew(from, linked), FileOps::COPY_FAILED);
    EXPECT_FALSE(std::filesystem::exists(home + "/Parlomat/elsewhere"));
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(home + "/Parlomat")) n++;
    // The four are the source, rec_00000.wav, rec_00001.wav and the link; the copy from a missing
    // source made nothing.
    EXPECT_EQ(n, 4u); // no temporary left behind
}

TEST_F(FileOpsTest, MissingFolderIsCreatedBeforeListing) {
    ASSERT_FALSE(std::filesystem::exists(home + "/Parlomat"));
    EXPECT_EQ(next(), "rec_00000.wav");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Parlomat"));
    folder = String("/Home/NoSlash"); // only a trailing slash is taken off before creating
    EXPECT_EQ(next(), "rec_00000.wav");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/NoSlash"));
    // A folder that can be neither read nor made: no name.
    folder = String("/Home/a/b/");
    // Only the last folder of a path is created: /Home/a does not exist, so /Home/a/b cannot be
    // made.
    EXPECT_EQ(next(), "(null)");
    std::ofstream(home + "/plain", std::ios::binary) << "a file, not a folder";
    folder = String("/Home/plain/");
    EXPECT_EQ(next(), "(null)");
    folder = String("/Home/../");
    EXPECT_EQ(next(), "(null)");
}

TEST_F(FileOpsTest, ExistsDeleteMkdir) {
    String name("PlmLastRec.wav");
    EXPECT_FALSE(FileOps::exists(&folder, &name));
    EXPECT_FALSE(FileOps::deleteFile(&folder, &name)); // missing: false, nothing changes
    EXPECT_TRUE(FileOps::mkdir(folder));
    EXPECT_TRUE(FileOps::mkdir(&folder)); // exists already
    EXPECT_TRUE(FileOps::exists(folder));
    touch("PlmLastRec.wav");
    EXPECT_TRUE(FileOps::exists(&folder, &name));
    EXPECT_FALSE(FileOps::deleteFile(nullptr, &name));
    EXPECT_FALSE(FileOps::deleteFile(&folder, nullptr));
    // A null folder or name must delete nothing, so the file is still there after both calls.
    EXPECT_TRUE(FileOps::exists(&folder, &name));
    EXPECT_TRUE(FileOps::deleteFile(&folder, &name));
    EXPECT_FALSE(FileOps::exists(&folder, &name));
    // The cast picks the overload that takes a pointer; null counts as not existing.
    EXPECT_FALSE(FileOps::exists(static_cast<String*>(nullptr)));
    String deep("/Home/x/y/");
    EXPECT_FALSE(FileOps::mkdir(deep)); // no parent folders
    String outside("/Home/../x/");
    EXPECT_FALSE(FileOps::mkdir(outside));
}

// copy replaces a file already at the destination, where copyAsNew refuses. When it fails, no
// destination file may appear.
TEST_F(FileOpsTest, CopyIsExactAndNeverLeavesACutFile) {
    std::vector<std::uint8_t> proc = wav(pattern(160000), 8000);
    std::filesystem::create_directories(home + "/Parlomat");
    writeFile(home + "/Parlomat/PlmLastProc.wav", proc);
    String from("/Home/Parlomat/PlmLastProc.wav");
    String to("/Home/Parlomat/rec_00000.wav");
    ASSERT_TRUE(FileOps::copy(from, to));
    EXPECT_EQ(readFile(home + "/Parlomat/rec_00000.wav"), proc);
    touch("rec_00001.wav", "older");
    String over("/Home/Parlomat/rec_00001.wav");
    ASSERT_TRUE(FileOps::copy(from, over)); // an existing destination is replaced
    EXPECT_EQ(readFile(home + "/Parlomat/rec_00001.wav"), proc);

    String missing("/Home/Parlomat/none.wav");
    String dest("/Home/Parlomat/rec_00002.wav");
    EXPECT_FALSE(FileOps::copy(missing, dest));
    EXPECT_FALSE(FileOps::exists(dest));
    String badDest("/Home/NoFolder/rec_00002.wav");
    EXPECT_FALSE(FileOps::copy(from, badDest));
    // Nothing but the three files: no temporary left behind.
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(home + "/Parlomat")) n++;
    EXPECT_EQ(n, 3u);
}

TEST_F(FileOpsTest, ACopyCutShortByAFullDiskLeavesTheOldFile) {
    std::filesystem::create_directories(home + "/Parlomat");
    // The source of 300044 bytes has to be written before the limit of 100000 is set, or it would
    // be cut short itself.
    writeFile(home + "/Parlomat/PlmLastProc.wav", wav(pattern(300000), 8000));
    touch("rec_00003.wav", "older");
    String from("/Home/Parlomat/PlmLastProc.wav");
    String to("/Home/Parlomat/rec_00003.wav");
    String fresh("/Home/Parlomat/rec_00004.wav");
    // Files may grow to 100 kB only: the copy's writes fail part-way, as on a full disk.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are kept and checked only after the limit and the signal handler are back, so
    // the checks run under normal conditions.
    bool replaced = FileOps::copy(from, to);
    bool created = FileOps::copy(from, fresh);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(created);
    EXPECT_EQ(readFile(home + "/Parlomat/rec_00003.wav").size(), 5u); // still "older"
    EXPECT_FALSE(FileOps::exists(fresh));
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(home + "/Parlomat")) n++;
    EXPECT_EQ(n, 2u); // no temporary left behind
}

TEST_F(FileOpsTest, FreeSpace) {
    EXPECT_EQ(FileOps::getAvailMemCard(), -1); // no memory card on a desktop
    std::int64_t free = 0;
    ASSERT_TRUE(Osp::System::RuntimeInfo::GetValue(String("AvailableInternalStorage"), free));
    std::int32_t phone = FileOps::getAvailPhone();
    EXPECT_GT(phone, 0);
    // free has 64 bits and the result 32, so with 10 GB free the answer is 2147483647. Below the
    // cap the two readings are taken at different moments, so they may differ by up to 64 MiB.
    if (free > INT32_MAX)
        EXPECT_EQ(phone, INT32_MAX); // capped to 32 bits
    else
        EXPECT_NEAR(phone, free, 64 * 1024 * 1024);
    EXPECT_FALSE(FileOps::testWrite(&folder, 10));
    FileOps::setRoot();
}

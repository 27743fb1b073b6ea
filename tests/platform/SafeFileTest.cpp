/*
 * Checks SafeFile, which collects data in a temporary beside the target and moves it into place at
 * the commit, so that the target holds either the old content or the new one whole. Several tests
 * go through open, write and commit or abort, then compare the names left in the home folder,
 * where a stray temporary would show. Others cover the rules for temporary names, by which the
 * leftovers of ended processes are told from files that must stay.
 */
#include "TempRoots.h"

#include "Osp/Io/IoReason.h"
#include "Osp/Io/SafeFile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>

using Osp::Io::SafeFile;

namespace {

class SafeFileTest : public TempRoots {
protected:
    // Lists links and folders too, under their own names, so comparing the whole set also catches
    // leftovers a test did not think of.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(home)) out.insert(e.path().filename().string());
        return out;
    }
};

} // namespace

TEST_F(SafeFileTest, TemporaryNamesAreUniquePerProcessAndCall) {
    const std::string target = home + "/rec_00000.wav";
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(SafeFile::tempNameFor(target, 7), home + "/rec_00000.wav.part" + pid + ".7");
    EXPECT_EQ(SafeFile::tempNameFor("settings", 0), "settings.part" + pid + ".0");
    // A long name is cut at the front, so that the temporary stays a valid file name and keeps
    // the target's ending.
    std::string longName = home + "/" + std::string(250, 'x') + ".wav";
    // 250 letters and .wav make 254 characters. With process 4321 the addition .part4321.12 has 12
    // more, 266 in all, so 11 letters go from the front to reach 255, the longest name common file
    // systems take.
    std::string t = SafeFile::tempNameFor(longName, 12);
    EXPECT_EQ(std::filesystem::path(t).filename().string().size(), 255u);
    std::int32_t p = 0;
    EXPECT_TRUE(SafeFile::isTempName(std::filesystem::path(t).filename().string(), ".wav", p));
    EXPECT_EQ(p, ::getpid());

    // Two open files for one target have two temporaries; the last commit wins, whole.
    SafeFile a, b;
    ASSERT_TRUE(a.open(target));
    ASSERT_TRUE(b.open(target));
    EXPECT_NE(a.tempPath(), b.tempPath());
    ASSERT_TRUE(a.write("first", 5));
    ASSERT_TRUE(b.write("second", 6));
    EXPECT_TRUE(a.commit());
    EXPECT_TRUE(b.commit());
    EXPECT_EQ(readNative(target), "second");
    EXPECT_EQ(names(), std::set<std::string>{"rec_00000.wav"});
}

TEST_F(SafeFileTest, TempNamesOfThisProgramAndNoOthers) {
    struct Case {
        const char* name;
        const char* suffix;
        bool ours;
        // 0 means that the name carries no process id; in the refused rows it is a filler and is
        // not compared.
        std::int32_t pid;
    } cases[] = {
        {"rec_00000.wav.part123.4", ".wav", true, 123},
        {"rec_00000.wav.part123", ".wav", true, 123}, // earlier versions
        {"PlmLastRec.wav.part", ".wav", true, 0},
        {"settings.part99.0", "settings", true, 99},
        {"settings.part99.0", ".wav", false, 0},        // another target's
        {"song.mp3.part5.1", ".wav", false, 0},         // not the program's kind of file
        {"rec.wav.part12x.1", ".wav", false, 0},        // not a number
        {"rec.wav.part.1", ".wav", false, 0},           // counter without a process
        {"rec.wav.part1.", ".wav", false, 0},           // empty counter
        {".part1.1", "", false, 0},                     // no target name
        {"rec.wav.part1234567890.1", ".wav", false, 0}, // beyond any process id
        {"rec.wav", ".wav", false, 0},
    };
    // The ten digits of 1234567890 would still fit an int32_t, so that row tests a limit on
    // process ids, not an overflow.
    for (const Case& c : cases) {
        std::int32_t pid = -1;
        EXPECT_EQ(SafeFile::isTempName(c.name, c.suffix, pid), c.ours) << c.name;
        if (c.ours) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

TEST_F(SafeFileTest, LeftoversOfDeadWritersGoOthersStay) {
    // A process id that runs no process: a child that has ended and been reaped.
    pid_t dead = ::fork();
    // _exit skips the exit handlers and the stdio flushing that the child has inherited from the
    // test program.
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    // Until it is reaped, an ended child keeps its id and could still pass for a running process.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string d = std::to_string(dead);
    const std::string self = std::to_string(::getpid());
    writeNative(home + "/rec_00000.wav.part" + d + ".0", "killed during save");
    writeNative(home + "/PlmLastRec.wav.part", "an earlier version's");
    writeNative(home + "/rec_00001.wav.part" + self + ".3", "being written right now");
    writeNative(home + "/notes.txt.part" + d + ".0", "not ours");
    writeNative(home + "/rec_00000.wav", "a saved take");
    // A matching name is not enough: this folder stays, while the link below goes without its
    // target being touched.
    std::filesystem::create_directory(home + "/dir.wav.part" + d + ".1");
    ASSERT_EQ(::symlink((base + "/elsewhere").c_str(), (home + "/x.wav.part" + d + ".2").c_str()), 0);
    writeNative(base + "/elsewhere", "the link's target");

    // The three are the dead process's take, the temporary without a process id and the link. The
    // file with this process's own id stays, as its writer is still running.
    EXPECT_EQ(SafeFile::removeLeftovers(home, ".wav"), 3);
    EXPECT_EQ(names(), (std::set<std::string>{"rec_00001.wav.part" + self + ".3", "notes.txt.part" + d + ".0",
                                              "rec_00000.wav", "dir.wav.part" + d + ".1"}));
    EXPECT_EQ(readNative(base + "/elsewhere"), "the link's target");
    EXPECT_EQ(SafeFile::removeLeftovers(home + "/missing", ".wav"), 0);
}

TEST_F(SafeFileTest, ModeOfTheOldFileIsKept) {
    const std::string target = home + "/private";
    ASSERT_TRUE(SafeFile::writeWhole(target, "a", 1, nullptr, 0600));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The umask can be read only by setting it, hence 0 and straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0600u & ~mask); // a new file: the mode asked for, less the umask
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // No mode is given here. The old file's 0640 has to come back exactly, even under a umask such
    // as 077, which would cut a new file's 0640 to 0600.
    ASSERT_TRUE(SafeFile::writeWhole(target, "bb", 2));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readNative(target), "bb");
}

TEST_F(SafeFileTest, AnAbandonedFileLeavesNothing) {
    writeNative(home + "/t", "old");
    {
        SafeFile f;
        ASSERT_TRUE(f.open(home + "/t"));
        ASSERT_TRUE(f.write("new", 3));
        EXPECT_TRUE(std::filesystem::exists(f.tempPath()));
    } // destroyed without commit
    SafeFile g;
    ASSERT_TRUE(g.open(home + "/t"));
    ASSERT_NE(g.stream(), nullptr);
    // Goes through the stream instead of write, so the abort must also drop what stdio may still
    // buffer.
    std::fputs("newer", g.stream());
    g.abort();
    EXPECT_FALSE(g.isOpen());
    EXPECT_FALSE(g.commit());
    EXPECT_EQ(readNative(home + "/t"), "old");
    EXPECT_EQ(names(), std::set<std::string>{"t"});

    // What is no file name at all.
    EXPECT_FALSE(g.open(""));
    // A path that ends in a slash has an empty last part.
    EXPECT_FALSE(g.open(home + "/"));
    EXPECT_EQ(g.reason(), "no file name");
}

TEST_F(SafeFileTest, ReasonsNameTheFaultInTheWordsOfEveryWrite) {
    struct Case {
        int errorNumber;
        const char* reason;
    } cases[] = {
        {ENOSPC, "the disk is full"},
        {EFBIG, "the disk is full"},
        {EDQUOT, "the disk is full"},
        {EACCES, "the folder is not writable"},
        {EROFS, "the file system is read-only"},
        {ENOENT, "the folder does not exist"},
    };
    for (const Case& c : cases) EXPECT_EQ(Osp::Io::IoReason::ofWrite(c.errorNumber), c.reason);
    SafeFile f;
    EXPECT_FALSE(f.open(home + "/no/such/folder/x"));
    EXPECT_EQ(f.reason(), "the folder does not exist");
    EXPECT_EQ(f.errorNumber(), ENOENT);
}

// The target is checked again just before the rename: what was put at it while the file was
// written (a link to another file, a pipe, a folder) is refused and left as it is, the file a
// link leads to is untouched, and no temporary stays.
TEST_F(SafeFileTest, ATargetReplacedWhileWritingIsCheckedAgainBeforeTheCommit) {
    const std::string target = home + "/rec_00000.wav";
    const std::string victim = base + "/victim";
    writeNative(victim, "a file of the user's");
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        {"a link", [&] { ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0); }, "it is a link, not a file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, "it is not a regular file"},
        {"a folder", [&] { std::filesystem::create_directory(target); }, "it is a folder, not a file"},
    };
    for (const bool replace : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (replace ? ", commit" : ", commitNew"));
            std::filesystem::remove_all(target);
            // commit starts from an old file that it may replace, commitNew from a free name.
            if (replace) writeNative(target, "the old take");
            SafeFile f;
            ASSERT_TRUE(f.open(target));
            ASSERT_TRUE(f.write("the new take", 12));
            // The swap comes after open has accepted the target, so the refusal below is the
            // commit's own.
            std::filesystem::remove_all(target);
            c.plant();
            EXPECT_FALSE(replace ? f.commit() : f.commitNew());
            // rfind at position 0 tests for a beginning, so the reason may go on after these
            // words. For commitNew it is enough that the name is taken, whatever holds it, so the
            // three cases give the same answer.
            if (replace)
                EXPECT_EQ(f.reason().rfind(c.reason, 0), 0u) << f.reason();
            else
                EXPECT_EQ(f.reason(), "it exists already");
            EXPECT_EQ(readNative(victim), "a file of the user's");
            EXPECT_EQ(names(), std::set<std::string>{"rec_00000.wav"});
            // symlink_status does not follow the link; following it would find the victim, a
            // regular file, and fail although the link is still in place.
            EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
        }
    }
}

// Every writer of the program that replaces a file, under the faults a file can meet: a link
// planted at the target, links planted at the names its temporary file would take, a pipe at
// the target, a full disk and a read-only folder. Each fault must leave the old file (or the
// planted thing) exactly as it was, write nothing through a link and leave no temporary file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "Osp/App/AppRegistry.h"
#include "Osp/Base/String.h"
#include "Osp/Io/File.h"
#include "Osp/Io/FileRoots.h"
#include "Osp/Io/SafeFile.h"
#include "png/PngFile.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"
#include "voice/WavFile.h"

namespace fs = std::filesystem;
using Osp::Base::String;
using Osp::Io::SafeFile;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file. Opening a pipe
// here would block until something writes to it, so callers must settle the kind of a path first,
// as snapshot does.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything in a folder: name -> contents ("->TARGET" for a link, "<pipe>", "<folder>").
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // The map sorts by name, so two snapshots compare equal whatever order the folder lists its
    // entries in. Subfolders are not entered: a change inside one goes unseen.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // The link test has to come first, because the other tests follow a link: one pointing at
        // a plain file would be recorded by that file's contents. Pipes and devices are sorted out
        // before the final else so that readAll opens neither.
        if (e.is_symlink())
            out[name] = "->" + fs::read_symlink(e.path()).string();
        else if (e.is_fifo())
            out[name] = "<pipe>";
        else if (e.is_character_file())
            out[name] = "<device>";
        else if (e.is_directory())
            out[name] = "<folder>";
        else
            out[name] = readAll(e.path());
    }
    return out;
}

// Samples that make a file of some 50 KB, different in each round.
std::vector<std::int32_t> samples(int round) {
    std::vector<std::int32_t> v(25000);
    // Values run from -10000 to 9999, within 16 bits. The first sample is -10000 in round 0 and
    // 1001 - 10000 = -8999 in round 1. The cast to a signed type comes before the subtraction,
    // which would wrap around in std::size_t.
    for (std::size_t i = 0; i < v.size(); i++)
        v[i] = static_cast<std::int32_t>((i * 37 + round * 1001) % 20000) - 10000;
    return v;
}

// One row of the table the fault test walks through. write reports success as true and must manage
// it in an untouched folder; a new writer is covered by adding a row to writers().
struct Writer {
    const char* name;
    const char* target; // file name in the folder
    // Writes the target in dir; round makes the contents differ from an earlier write.
    std::function<bool(const fs::path& dir, int round)> write;
    // Made before a fault is set up (the copy's source); may be empty.
    std::function<void(const fs::path& dir, int round)> prepare = {};
};

// The rows for WAV and FLAC pass the same samples and rate, so the file name's extension is all
// that tells the formats apart.
bool saveAudio(const fs::path& file, int round, std::int32_t rate) {
    std::vector<std::int32_t> s = samples(round);
    std::string error;
    return AudioFiles::save(file.string(), s, rate, error);
}

// Built on the first call and kept for the whole run, so the reference stays valid. The lambdas
// capture nothing and get their folder at each call.
const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"WavFile", "take.wav",
         [](const fs::path& dir, int round) {
             std::vector<std::int32_t> s = samples(round);
             return WavFile::save8Khz((dir / "take.wav").string(), s.data(), static_cast<std::int32_t>(s.size()));
         }},
        {"File::Copy", "copy.wav",
         [](const fs::path& dir, int) {
             Osp::Io::FileRoots::setHomeRoot(dir.string());
             // With false the copy has to replace an existing target: under LinksAtTemporaryNames,
             // round 1 must succeed over the copy.wav of round 0. The result waits in ok so that
             // the root can be set again before returning.
             bool ok = Osp::Io::File::Copy(String("/Home/src/from.bin"), String("/Home/copy.wav"), false);
             Osp::Io::FileRoots::setHomeRoot("");
             return ok;
         },
         [](const fs::path& dir, int round) {
             // The source is 20000 times 'a' in round 0 and 'b' in round 1, so a copy that went
             // through shows in the target's contents.
             fs::create_directories(dir / "src");
             std::ofstream(dir / "src" / "from.bin", std::ios::binary)
                 << std::string(20000, static_cast<char>('a' + round));
         }},
        {"AppRegistry", "settings",
         [](const fs::path& dir, int round) {
             Osp::App::AppRegistry::SetFolder(dir.string());
             Osp::App::AppRegistry* reg = Osp::App::AppRegistry::GetInstance();
             String pad(std::string(6000, static_cast<char>('a' + round)));
             Osp::Base::result r = reg->Set(String("pad"), pad);
             // A fresh folder has no "pad" key yet, so Set answers E_KEY_NOT_FOUND and Add creates
             // it. Any other failure stays in r and makes the write count as failed.
             if (r == Osp::App::E_KEY_NOT_FOUND) r = reg->Add(String("pad"), pad);
             Osp::App::AppRegistry::SetFolder(std::string());
             return r == Osp::Base::E_SUCCESS;
         }},
        {"PngFile", "shot.png",
         [](const fs::path& dir, int round) {
             std::vector<std::uint16_t> pic(128 * 128);
             // The shift depends on the round: pixel 1 is 14201 in round 0 (shift 8) and 7100 in
             // round 1 (shift 9). Rounds seven apart give the same picture.
             for (std::size_t i = 0; i < pic.size(); i++)
                 pic[i] = static_cast<std::uint16_t>((i * 2654435761u) >> (8 + round % 7));
             std::string error;
             return PngFile::writeRgb565((dir / "shot.png").string(), pic.data(), 128, 128, error);
         }},
        {"AudioFiles (WAV)", "out.wav",
         [](const fs::path& dir, int round) { return saveAudio(dir / "out.wav", round, 8000); }},
        {"AudioFiles (FLAC)", "out.flac",
         [](const fs::path& dir, int round) { return saveAudio(dir / "out.flac", round, 8000); }},
        {"AudioFiles (Ogg)", "out.ogg",
         [](const fs::path& dir, int round) { return saveAudio(dir / "out.ogg", round, 16000); }},
    };
    return all;
}

class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders; remove_all clears what an earlier process with the same id may have left.
        base = fs::path(testing::TempDir()) / ("parlomat-writers-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        victim = base / "victim";
        std::ofstream(victim, std::ios::binary) << "a file a link points to";
    }
    void TearDown() override {
        // With an error code, a failed clean-up does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    fs::path base, victim;
};

} // namespace

// faultName uses these values as indexes, so the order must match its list of names. A new fault
// also needs an entry in the instantiation below, and a case in the switch if it plants something.
enum class Fault { LinkAtTarget, PipeAtTarget, DeviceAtTarget, LinksAtTemporaryNames, FullDisk, ReadOnlyFolder };

// One fault for every writer; a fault this machine cannot set up (a device node without root,
// a folder that neither permissions nor attributes make unwritable) is reported as skipped,
// with the reason, instead of passing unseen.
class WritersUnderFault : public Writers, public ::testing::WithParamInterface<Fault> {};

// For each writer, a good round 0 write gives the old file, the fault is set up, and a round 1
// write is judged by comparing the folder before and after. A failed ASSERT ends the whole test,
// leaving the remaining writers untried.
TEST_P(WritersUnderFault, KeepTheOldFileAndLeaveNoTemporary) {
    const Fault fault = GetParam();
    if (fault == Fault::DeviceAtTarget) {
        // Tried once before the loop, since GTEST_SKIP returns from the test and would otherwise
        // cut it off with a writer half done.
        const fs::path probe = base / "probe-device";
        if (::mknod(probe.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "a device node cannot be made here (it needs root): " << std::strerror(errno);
        fs::remove(probe);
    } else if (fault == Fault::ReadOnlyFolder) {
        fs::create_directories(base / "probe-folder");
        testsupport::ReadOnlyFolder ro((base / "probe-folder").string());
        if (!ro.active) GTEST_SKIP() << "no folder can be made unwritable here (root, and no immutable attribute)";
    }
    int folder = 0;
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        fs::path dir = base / std::to_string(folder++);
        fs::create_directories(dir);
        fs::path target = dir / w.target;
        if (w.prepare) w.prepare(dir, 0);
        ASSERT_TRUE(w.write(dir, 0));
        const std::string old = readAll(target);

        bool expectWritten = false;
        switch (fault) {
        case Fault::LinkAtTarget:
            // The old file must go first: a link, pipe or device node cannot be made at a name
            // already in use.
            fs::remove(target);
            fs::create_symlink(victim, target);
            break;
        case Fault::PipeAtTarget:
            fs::remove(target);
            ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
            break;
        case Fault::DeviceAtTarget:
            fs::remove(target);
            // The device of /dev/null: harmless if anything wrote to it.
            ASSERT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            break;
        case Fault::LinksAtTemporaryNames:
            // Takes the names for the current counter value and the next three, for example 12 to
            // 15 when it stands at 12. The writer has to get past these links and still succeed,
            // hence expectWritten.
            for (std::uint32_t k = 0; k < 4; k++)
                fs::create_symlink(victim, SafeFile::tempNameFor(target.string(), SafeFile::peekCounter() + k));
            expectWritten = true;
            break;
        // A full disk and a read-only folder plant nothing; they are switched on around the write
        // alone, so that prepare can still create its files.
        default: break;
        }
        // Has to precede the snapshot, or the new source file would count as a change made by the
        // writer.
        if (w.prepare) w.prepare(dir, 1);
        const auto before = snapshot(dir);
        const std::string victimBefore = readAll(victim);

        bool ok;
        if (fault == Fault::FullDisk) {
            // Lives only to the end of this block, so the checks below run after it is destroyed.
            testsupport::FullDisk full;
            ASSERT_TRUE(full.active);
            ok = w.write(dir, 1);
        } else if (fault == Fault::ReadOnlyFolder) {
            testsupport::ReadOnlyFolder ro(dir.string());
            ASSERT_TRUE(ro.active);
            ok = w.write(dir, 1);
        } else {
            ok = w.write(dir, 1);
        }

        // The victim lies outside dir, so the snapshots show only the link to it and its contents
        // need their own check.
        EXPECT_EQ(readAll(victim), victimBefore) << "written through a link";
        auto after = snapshot(dir);
        if (expectWritten) {
            EXPECT_TRUE(ok);
            EXPECT_NE(after[w.target], old);
            // The target was meant to change, so its old entry is put back. The comparison below
            // then covers the rest: the planted links must still be there and nothing may be
            // added.
            after[w.target] = before.at(w.target);
        } else {
            EXPECT_FALSE(ok);
        }
        EXPECT_EQ(after, before) << "the folder changed (a temporary left, or the old file touched)";
    }
}

std::string faultName(const ::testing::TestParamInfo<Fault>& info) {
    static const char* const names[] = {"LinkAtTarget",          "PipeAtTarget", "DeviceAtTarget",
                                        "LinksAtTemporaryNames", "FullDisk",     "ReadOnlyFolder"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Faults, WritersUnderFault,
                         ::testing::Values(Fault::LinkAtTarget, Fault::PipeAtTarget, Fault::DeviceAtTarget,
                                           Fault::LinksAtTemporaryNames, Fault::FullDisk, Fault::ReadOnlyFolder),
                         faultName);

// Here no earlier file exists, so a failed save must leave nothing at the target name, not even a
// partial file. The error text must also give the cause, which the fault test above does not look
// at.
TEST_F(Writers, AFullDiskIsNamedForEveryAudioFormat) {
    for (const char* name : {"full.wav", "full.flac", "full.ogg"}) {
        SCOPED_TRACE(name);
        std::vector<std::int32_t> s = samples(3);
        std::string error;
        bool ok;
        {
            testsupport::FullDisk full;
            ASSERT_TRUE(full.active);
            ok = AudioFiles::save((base / name).string(), s, 16000, error);
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("the disk is full"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(base / name));
    }
}

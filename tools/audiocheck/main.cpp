// parlomat-audiocheck [--home DIR] [--seconds N] [--play FILE.wav]
//
// Records N seconds (default 3, at most 20) from the default microphone into
// <home>/Parlomat/audiocheck.wav through the application's audio device (its own name: a take of
// the application in the same folder is never touched), then plays it back, waits for the end
// of the clip and removes the file. With --play, only plays the given WAV file (a regular file;
// it is copied into the data folder through a crash-safe write and removed afterwards). SDL
// picks the sound system (PulseAudio, PipeWire, ALSA); SDL_AUDIODRIVER chooses another.
// Messages name files by their real place on disk and say why a file could not be read or
// written. Exit code 0 on success (and for --help), 1 when recording or playback failed, 2 on
// bad arguments.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "audio/AudioDev.h"
#include "events/Tf.h"
#include "screens/TfMidlet.h"
#include "voice/WavProps.h"

#include "Osp/App/CallbackQueue.h"
#include "Osp/Io/Directory.h"
#include "Osp/Io/File.h"
#include "Osp/Io/FileRoots.h"
#include "Osp/Io/IoReason.h"
#include "Osp/Io/SafeFile.h"
#include "sdl/SdlAudioBackend.h"

using Osp::Base::String;

namespace {

const char* const USAGE = "usage: parlomat-audiocheck [--home DIR] [--seconds N] [--play FILE.wav]\n";

// Where a file of the application really is, for messages; the virtual path when it has none.
std::string shown(const String& path) {
    std::string native;
    return Osp::Io::FileRoots::toNativePath(path, native) ? native : path.ToUtf8();
}

// Runs the application side until done() or the time-out (ms) passes.
template <class F> bool loopFor(F done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Osp::App::DispatchPendingCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Plays a file of the data folder; name is what messages call it.
int play(String& path, const std::string& name) {
    String type("EndOfMedia");
    if (!AudioDev::startPlay(&path, &type)) {
        std::fprintf(stderr, "playback failed: no playback device, or %s is not a 16-bit PCM WAV file\n", name.c_str());
        return 1;
    }
    std::printf("playing %s at volume %d\n", name.c_str(), AudioDev::volumeLevel);
    bool ended = loopFor([] { return Tf::firstEvent != nullptr; }, 60000);
    AudioDev::stopPlay();
    if (!ended) {
        std::fprintf(stderr, "the end of the clip never came\n");
        return 1;
    }
    std::printf("end of clip\n");
    return 0;
}

// Copies the regular file at from (native) to the native path to through SafeFile; false with
// the message said.
bool copyIn(const char* from, const std::string& to) {
    int in = ::open(from, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "cannot read %s: %s\n", from,
                     in < 0 ? std::strerror(errno) : "it is not a regular file (a folder, a pipe or a device)");
        if (in >= 0) ::close(in);
        return false;
    }
    Osp::Io::SafeFile out;
    bool ok = out.open(to);
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, "cannot read %s: %s\n", from, std::strerror(errno));
            ::close(in);
            return false;
        }
        if (n == 0) break;
        ok = out.write(buf, static_cast<std::size_t>(n));
    }
    ::close(in);
    if (!ok || !out.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", to.c_str(), out.reason().c_str());
        return false;
    }
    return true;
}

int run(int seconds, const char* playFile) {
    if (playFile) {
        // Any native file: copied into the data folder, which the player reads from.
        std::string native;
        String target("/Home/Parlomat/audiocheck.wav");
        // The name in the folder itself: the mapping of paths would refuse to name a link there
        // that leads out of the data folder, and the copy is to refuse it with its reason.
        if (!Osp::Io::FileRoots::toNativePath(String("/Home/Parlomat"), native, Osp::Io::FileRoots::Access::Write)) {
            std::fprintf(stderr, "the data folder cannot be used: %s\n", shown(String("/Home/Parlomat")).c_str());
            return 1;
        }
        native += "/audiocheck.wav";
        if (!copyIn(playFile, native)) return 1;
        int r = play(target, playFile);
        Osp::Io::File::Remove(target);
        return r;
    }
    String path("/Home/Parlomat/audiocheck.wav");
    if (!AudioDev::initRec(&path)) {
        if (AudioDev::recordFileError != 0)
            std::fprintf(stderr, "cannot make %s: %s\n", shown(path).c_str(),
                         Osp::Io::IoReason::ofWrite(AudioDev::recordFileError).c_str());
        else
            std::fprintf(stderr, "recording failed: no microphone, or it refuses 16 kHz mono 16-bit\n");
        return 1;
    }
    if (!AudioDev::startRec()) {
        std::fprintf(stderr, "recording failed: no microphone, or it refuses 16 kHz mono 16-bit\n");
        AudioDev::stopRec();
        Osp::Io::File::Remove(path);
        return 1;
    }
    std::printf("recording %d s ... speak now\n", seconds);
    auto start = std::chrono::steady_clock::now();
    loopFor([&] { return std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds); },
            seconds * 1000 + 1000);
    AudioDev::stopRec();
    std::printf("recorded %d bytes (%.2f s) into %s\n", AudioDev::recordLength, AudioDev::recordLength / 32000.0,
                shown(path).c_str());
    if (AudioDev::writeFailed)
        std::fprintf(stderr, "%s could not take all of the recording: the disk is full or failing\n",
                     shown(path).c_str());
    int r = 1;
    if (AudioDev::recordLength == 0)
        std::fprintf(stderr, "the microphone delivered nothing\n");
    else
        r = play(path, shown(path));
    Osp::Io::File::Remove(path);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 3;
    const char* playFile = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--home") && i + 1 < argc)
            Osp::Io::FileRoots::setHomeRoot(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--play") && i + 1 < argc)
            playFile = argv[++i];
        else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    if (seconds < 1 || seconds > 20) {
        std::fprintf(stderr, "--seconds must be 1 .. 20\n");
        return 2;
    }
    Osp::Sdl::SdlAudioBackend sdl;
    std::printf("sound system: %s\n", sdl.name());
    Osp::Core::AudioBackend::install(&sdl);
    const std::vector<const char*> classes = {"AudioDev", "Tf", "WavProps"};
    TfMidlet::static_ctors(classes);
    String folder("/Home/Parlomat");
    if (!Osp::Io::File::IsFileExist(folder)) Osp::Io::Directory::Create(folder, false);
    int r = run(seconds, playFile);
    TfMidlet::static_dtors(classes);
    Osp::Core::AudioBackend::install(nullptr);
    return r;
}

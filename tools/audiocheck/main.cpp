// parlomat-audiocheck [--home DIR] [--seconds N] [--play FILE.wav]
//
// Records N seconds (default 3, at most 20) from the default microphone into
// <home>/Parlomat/PlmLastRec.wav through the application's audio device, then plays it back and
// waits for the end of the clip. With --play, only plays the given WAV file. SDL picks the sound
// system (PulseAudio, PipeWire, ALSA); SDL_AUDIODRIVER chooses another. Messages name files by
// their real place on disk. Exit code 0 on success (and for --help), 1 when recording or
// playback failed, 2 on bad arguments.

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

int run(int seconds, const char* playFile) {
    if (playFile) {
        // Any native file: copied into the data folder, which the player reads from.
        std::string native;
        String target("/Home/Parlomat/audiocheck.wav");
        std::FILE* in = std::fopen(playFile, "rb");
        std::FILE* out = in && Osp::Io::FileRoots::toNativePath(target, native, Osp::Io::FileRoots::Access::Write)
                             ? std::fopen(native.c_str(), "wb")
                             : nullptr;
        if (!in || !out) {
            std::fprintf(stderr, "cannot read %s\n", playFile);
            if (in) std::fclose(in);
            return 1;
        }
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
        std::fclose(in);
        std::fclose(out);
        int r = play(target, playFile);
        Osp::Io::File::Remove(target);
        return r;
    }
    String path("/Home/Parlomat/PlmLastRec.wav");
    if (!AudioDev::initRec(&path) || !AudioDev::startRec()) {
        std::fprintf(stderr, "recording failed: no microphone, or it refuses 16 kHz mono 16-bit\n");
        AudioDev::stopRec();
        return 1;
    }
    std::printf("recording %d s ... speak now\n", seconds);
    auto start = std::chrono::steady_clock::now();
    loopFor([&] { return std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds); },
            seconds * 1000 + 1000);
    AudioDev::stopRec();
    std::printf("recorded %d bytes (%.2f s) into %s\n", AudioDev::recordLength, AudioDev::recordLength / 32000.0,
                shown(path).c_str());
    if (AudioDev::recordLength == 0) {
        std::fprintf(stderr, "the microphone delivered nothing\n");
        return 1;
    }
    return play(path, shown(path));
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

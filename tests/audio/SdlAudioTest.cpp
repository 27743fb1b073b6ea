// The SDL2 code path end to end on SDL's headless "disk" driver: the microphone is fed from a raw
// 16 kHz file and what is played goes to another file, paced by a few milliseconds per device
// buffer. No sound hardware is needed.

#include "AudioTestUtil.h"
#include "screens/TfMidlet.h"

#include <chrono>
#include <thread>

#include "audio/AudioDev.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "voice/WavProps.h"

#include "Osp/App/CallbackQueue.h"
#include "Osp/Media/Player.h"
#include "Osp/System/SystemTime.h"
#include "sdl/SdlAudioBackend.h"
#include "sdl/SdlWake.h"

#include <SDL.h>

using Osp::Base::String;
using namespace audiotest;

// The classes the recorder and player need, in start-up order.
static const std::vector<const char*> AUDIO_CLASSES = {"AudioDev", "Tf", "WavProps"};

namespace {

// Lets through only the first limit captured bytes, so that a test gets an exact amount however
// fast the device runs.
class LimitedCapture : public Osp::Core::AudioBackend {
public:
    // The remaining count is held by a shared pointer, so the sink given to the inner backend owns
    // it too and does not depend on the life time of this wrapper. It is one allowance for the
    // captures opened through this object together, not one each.
    LimitedCapture(Osp::Core::AudioBackend& inner, std::size_t limit)
        : inner_(inner), left_(std::make_shared<std::size_t>(limit)) {}
    const char* name() const override { return inner_.name(); }
    std::unique_ptr<Osp::Core::AudioStream> openCapture(const Osp::Core::AudioFormat& f, CaptureSink sink) override {
        auto left = left_;
        return inner_.openCapture(f, [left, sink](const std::uint8_t* d, std::size_t n) {
            std::size_t take = std::min(n, *left); // only the capture thread touches it
            *left -= take;
            // Once the allowance is used up the device runs on, but the recorder gets nothing
            // more. A piece that crosses the limit is cut, so the sum passed on cannot exceed the
            // limit.
            if (take) sink(d, take);
        });
    }
    std::unique_ptr<Osp::Core::AudioStream> openPlayback(const Osp::Core::AudioFormat& f,
                                                         std::shared_ptr<Osp::Core::PlaybackSource> s) override {
        return inner_.openPlayback(f, std::move(s));
    }

private:
    Osp::Core::AudioBackend& inner_;
    std::shared_ptr<std::size_t> left_;
};

// Runs the application side until done() or ten seconds have passed.
template <class F> bool loopUntil(F done) {
    // The steady clock does not follow the test clock that SetUp fixes. done() is asked before
    // each dispatch, so a condition already met returns true at once. The pending callbacks run
    // here, on the calling thread, and the sleep gives the device threads time.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Osp::App::DispatchPendingCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

// SetUp points SDL at files in the home directory, opens the backend and starts the application's
// audio classes. It leaves the backend uninstalled: each test installs it, bare or wrapped, before
// using a recorder or player.
class SdlAudioTest : public HomeDir {
protected:
    void SetUp() override {
        HomeDir::SetUp();
        std::filesystem::create_directories(home + "/Parlomat");
        micFile = home + "/mic-in.raw";
        speakerFile = home + "/speaker-out.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILEIN", micFile.c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILE", speakerFile.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "4", 1);
        Osp::App::CallbackQueue::clear();
        Osp::System::SystemTime::SetTestClock(1000);
        // SDL picks its driver when audio is initialised, so the variables above must be set
        // before this object exists. The name check then proves that the file driver was chosen
        // and not real hardware.
        sdl = std::make_unique<Osp::Sdl::SdlAudioBackend>();
        ASSERT_TRUE(sdl->ok());
        ASSERT_STREQ(sdl->name(), "disk");
        TfMidlet::static_ctors(AUDIO_CLASSES);
        endType = new String("EndOfMedia");
    }
    void TearDown() override {
        // Taken down in the reverse of the start: the classes first, then the installed pointer,
        // then the backend it points to. endType goes after the classes because events carry that
        // very pointer.
        TfMidlet::static_dtors(AUDIO_CLASSES);
        Osp::Core::AudioBackend::install(nullptr);
        sdl.reset();
        Osp::App::CallbackQueue::clear();
        Osp::System::SystemTime::UseRealClock();
        delete endType;
        HomeDir::TearDown();
    }

    std::string micFile, speakerFile;
    std::unique_ptr<Osp::Sdl::SdlAudioBackend> sdl;
    String* endType = nullptr;
};

TEST_F(SdlAudioTest, RecordingThreeBuffersGivesTheFedSamplesWithTheirHeader) {
    // The input holds more than the 72000 bytes let through, so the amount recorded is set by the
    // limiter and not by the end of the file. 72000 bytes are 2.25 s of 16-bit mono at 16 kHz.
    std::vector<std::uint8_t> fed = pattern(100000, 3);
    writeFile(micFile, fed);
    LimitedCapture limited(*sdl, 72000);
    Osp::Core::AudioBackend::install(&limited);

    String path("/Home/Parlomat/PlmLastRec.wav");
    ASSERT_TRUE(AudioDev::initRec(&path));
    ASSERT_TRUE(AudioDev::startRec());
    ASSERT_TRUE(loopUntil([] { return AudioDev::recordLength >= 72000; }));
    ASSERT_TRUE(AudioDev::stopRec());

    std::vector<std::uint8_t> file = readFile(home + "/Parlomat/PlmLastRec.wav");
    ASSERT_EQ(file.size(), 44u + 72000u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first eight bytes: 44 - 8 gives 36, plus the data.
    EXPECT_EQ(le32(file, 4), 36u + 72000u);
    EXPECT_EQ(le16(file, 22), 1u);     // mono
    EXPECT_EQ(le32(file, 24), 16000u); // Hz
    EXPECT_EQ(le16(file, 34), 16u);    // bits
    EXPECT_EQ(le32(file, 40), 72000u); // 36000 samples
    EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), fed.begin()));
}

TEST_F(SdlAudioTest, NoMicrophoneMakesTheRecorderFail) {
    Osp::Core::AudioBackend::install(sdl.get());
    // The disk driver's microphone is its input file: without one there is no capture device.
    String path("/Home/Parlomat/PlmLastRec.wav");
    EXPECT_FALSE(AudioDev::initRec(&path));
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
}

TEST_F(SdlAudioTest, PlayingAFileEndsWithTheEventAfterTheLastSample) {
    Osp::Core::AudioBackend::install(sdl.get());
    std::vector<std::uint8_t> pcm = pattern(8000, 5); // half a second at 8 kHz
    writeFile(home + "/Parlomat/PlmLastProc.wav", wav(pcm, 8000));
    String path("/Home/Parlomat/PlmLastProc.wav");
    ASSERT_TRUE(AudioDev::startPlay(&path, endType));
    EXPECT_EQ(Tf::firstEvent, nullptr);
    ASSERT_TRUE(loopUntil([] { return Tf::firstEvent != nullptr; }));
    // Compared as pointers: the event carries the String given to startPlay, not a copy.
    EXPECT_EQ(Tf::firstEvent->type, endType);
    EXPECT_EQ(AudioDev::pPlayer->GetState(), Osp::Media::PLAYER_STATE_CLOSED);
    EXPECT_TRUE(AudioDev::stopPlay());

    // The device got the whole clip at volume 50, after whatever silence it played before.
    std::vector<std::uint8_t> out = readFile(speakerFile);
    // Volume 50 changes the samples, so the output is compared with a scaled copy. The silence
    // before the clip has no fixed length, hence the search; the last check makes sure that
    // nothing but zeros came first.
    std::vector<std::uint8_t> expect = scaled(pcm, 50);
    auto at = std::search(out.begin(), out.end(), expect.begin(), expect.end());
    ASSERT_NE(at, out.end());
    EXPECT_TRUE(std::all_of(out.begin(), at, [](std::uint8_t b) { return b == 0; }));
}

namespace {

struct ThreadRecordingListener : Osp::Media::IPlayerEventListener {
    void OnPlayerOpened(unsigned long) override {}
    void OnPlayerEndOfClip() override {
        ends++;
        thread = std::this_thread::get_id();
    }
    void OnPlayerBuffering(int) override {}
    void OnPlayerErrorOccurred(Osp::Media::PlayerErrorReason) override {}
    void OnPlayerInterrupted() override {}
    void OnPlayerReleased() override {}
    int ends = 0;
    std::thread::id thread;
};

} // namespace

TEST_F(SdlAudioTest, EndOfClipArrivesOnTheApplicationThreadOncePerPlay) {
    Osp::Core::AudioBackend::install(sdl.get());
    // 3200 bytes are 800 stereo frames of four bytes each, which last 50 ms at 16000 Hz.
    writeFile(home + "/clip.wav", wav(pattern(3200, 9), 16000, 2)); // stereo, 50 ms
    ThreadRecordingListener listener;
    Osp::Media::Player player;
    ASSERT_EQ(player.Construct(listener), Osp::Base::E_SUCCESS);
    ASSERT_EQ(player.OpenFile(String("/Home/clip.wav")), Osp::Base::E_SUCCESS);
    EXPECT_EQ(player.GetDuration(), 50);
    ASSERT_EQ(player.Play(), Osp::Base::E_SUCCESS);
    ASSERT_TRUE(loopUntil([&] { return listener.ends == 1; }));
    EXPECT_EQ(listener.thread, std::this_thread::get_id());
    EXPECT_EQ(player.GetState(), Osp::Media::PLAYER_STATE_ENDOFCLIP);
    // Played again from the start: one more end.
    ASSERT_EQ(player.Play(), Osp::Base::E_SUCCESS);
    ASSERT_TRUE(loopUntil([&] { return listener.ends == 2; }));
    EXPECT_EQ(player.Close(), Osp::Base::E_SUCCESS);
}

TEST(SdlWake, ACallbackPostedFromAnotherThreadWakesTheEventLoop) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    Osp::App::CallbackQueue::clear();
    std::uint32_t type = Osp::Sdl::SdlWake::install();
    ASSERT_NE(type, 0u);
    bool ran = false;
    // The thread is joined before the wait begins, so the wake event should already be in SDL's
    // queue. The loop skips events of other types and gives up when a wait of five seconds brings
    // none.
    std::thread([&] { Osp::App::CallbackQueue::post([&] { ran = true; }); }).join();
    SDL_Event e;
    bool woke = false;
    while (!woke && SDL_WaitEventTimeout(&e, 5000)) woke = e.type == type;
    EXPECT_TRUE(woke);
    EXPECT_FALSE(ran); // nothing runs until the loop dispatches
    Osp::App::DispatchPendingCallbacks();
    EXPECT_TRUE(ran);
    // The wake hook works through SDL events, so it is removed before the event subsystem is shut
    // down.
    Osp::Sdl::SdlWake::uninstall();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SdlAudioBackend, NoSoundSystemMeansEveryOperationFails) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The backend can be built without a working driver; it then reports not ok and the name
        // none, and can still be installed. The clip written below is a good file, so the failures
        // that follow come from the missing device.
        Osp::Sdl::SdlAudioBackend sdl;
        EXPECT_FALSE(sdl.ok());
        EXPECT_STREQ(sdl.name(), "none");
        Osp::Core::AudioBackend::install(&sdl);
        TfMidlet::static_ctors(AUDIO_CLASSES);
        std::string home = makeTempDir("nosound");
        Osp::Io::FileRoots::setHomeRoot(home);
        writeFile(home + "/clip.wav", wav(pattern(100), 8000));
        String rec("/Home/rec.wav"), clip("/Home/clip.wav"), type("EndOfMedia");
        EXPECT_FALSE(AudioDev::initRec(&rec));
        EXPECT_FALSE(AudioDev::startPlay(&clip, &type));
        EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
        TfMidlet::static_dtors(AUDIO_CLASSES);
        Osp::Core::AudioBackend::install(nullptr);
        Osp::Io::FileRoots::setHomeRoot("");
        std::filesystem::remove_all(home);
    }
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
}

// The audio device over the scripted backend: state machine, buffer hand-back, the growing file
// and its header, playback with its end-of-clip event, volume steps.

#include "AudioTestUtil.h"
#include "screens/TfMidlet.h"

#include <csignal>
#include <sys/resource.h>

#include "audio/AudioDev.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "voice/WavProps.h"

#include "Osp/App/CallbackQueue.h"
#include "Osp/System/SystemTime.h"
#include "testhost/FakeAudioBackend.h"

using Osp::Base::String;
using Osp::Testhost::FakeAudioBackend;
using namespace audiotest;

// The classes the recorder and player need, in start-up order.
static const std::vector<const char*> AUDIO_CLASSES = {"AudioDev", "Tf", "WavProps"};

// Drives the recorder and the player from end to end without sound hardware. Bytes pushed into the
// fake backend fill buffers, the application thread takes them when its callbacks are dispatched,
// and the take is read back as a WAV file. Playback runs the other way, from a WAV written by the
// test to bytes pulled from the fake. AudioDev and Tf hold their state in static members, so the
// classes are started and shut down around each test. A recording goes through initRec, startRec
// and stopRec, and fed bytes reach the file only at a dispatch or at the stop.
class AudioDevTest : public HomeDir {
protected:
    // The base makes the temporary home first, then the folder inside it, without which initRec
    // fails. The queue is emptied and the fake backend installed before the classes start, so they
    // never meet callbacks left by an earlier test.
    void SetUp() override {
        HomeDir::SetUp();
        std::filesystem::create_directories(home + "/Parlomat");
        Osp::System::SystemTime::SetTestClock(1000);
        Osp::App::CallbackQueue::clear();
        Osp::Core::AudioBackend::install(&fake);
        TfMidlet::static_ctors(AUDIO_CLASSES);
        eventType = new String("EndOfMedia");
    }
    // The classes shut down while the fake is still installed, since a failed test may leave a
    // recorder or player open on it. eventType goes after them, as pending events may point to it.
    void TearDown() override {
        TfMidlet::static_dtors(AUDIO_CLASSES);
        Osp::App::CallbackQueue::clear();
        Osp::Core::AudioBackend::install(nullptr);
        Osp::System::SystemTime::UseRealClock();
        delete eventType;
        HomeDir::TearDown();
    }

    bool prepareAndStart() {
        String path("/Home/Parlomat/PlmLastRec.wav");
        return AudioDev::initRec(&path) && AudioDev::startRec();
    }
    // Feeds bytes in device-sized chunks and lets the application thread take them.
    void feed(const std::vector<std::uint8_t>& bytes, std::size_t chunk = 2048) {
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            fake.feedCapture(bytes.data() + at, std::min(chunk, bytes.size() - at));
        // One dispatch follows all the chunks, so the buffers filled by a single call wait
        // together and are taken in one go.
        Osp::App::DispatchPendingCallbacks();
    }
    std::vector<std::uint8_t> recFile() { return readFile(home + "/Parlomat/PlmLastRec.wav"); }
    bool startPlayOf(const std::vector<std::uint8_t>& fileBytes) {
        writeFile(home + "/Parlomat/PlmLastProc.wav", fileBytes);
        String path("/Home/Parlomat/PlmLastProc.wav");
        return AudioDev::startPlay(&path, eventType);
    }
    // Counts pending events of the end-of-media type.
    int endEvents() {
        // Walks Tf's linked list without removing anything, so repeated calls see the same events.
        // The type is matched by the pointer handed to startPlay, not by its text.
        int n = 0;
        for (Event* e = Tf::firstEvent; e; e = e->next) n += e->type == eventType;
        return n;
    }

    FakeAudioBackend fake;
    String* eventType = nullptr;
};

// Goes once round the states and tries calls that do not fit the current one. A refusal must leave
// the state alone, or the next allowed step would fail.
TEST_F(AudioDevTest, CallsOutsideTheirStatesAreRefusedWithoutChange) {
    String rec("/Home/Parlomat/PlmLastRec.wav");
    // READY
    EXPECT_FALSE(AudioDev::startRec());
    EXPECT_FALSE(AudioDev::stopPlay());
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
    // REC_PREPARED
    ASSERT_TRUE(AudioDev::initRec(&rec));
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_REC_PREPARED);
    EXPECT_FALSE(AudioDev::initRec(&rec));
    EXPECT_FALSE(AudioDev::stopPlay());
    EXPECT_FALSE(startPlayOf(wav(pattern(100), 8000)));
    EXPECT_EQ(*AudioDev::msg, String("NOT_STATE_READY"));
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_REC_PREPARED);
    // RECORDING
    ASSERT_TRUE(AudioDev::startRec());
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_RECORDING);
    EXPECT_FALSE(AudioDev::startRec());
    EXPECT_FALSE(AudioDev::initRec(&rec));
    *AudioDev::msg = String();
    // The message was blanked just above, so the text found afterwards comes from this refusal and
    // not from the earlier one.
    EXPECT_FALSE(startPlayOf(wav(pattern(100), 8000)));
    EXPECT_EQ(*AudioDev::msg, String("NOT_STATE_READY"));
    EXPECT_EQ(AudioDev::pPlayer, nullptr); // no player made
    EXPECT_FALSE(fake.playbackOpen());
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_RECORDING);
    ASSERT_TRUE(AudioDev::stopRec());
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
    EXPECT_FALSE(AudioDev::stopRec());
    // PLAYING
    ASSERT_TRUE(startPlayOf(wav(pattern(100), 8000)));
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_PLAYING);
    EXPECT_FALSE(AudioDev::initRec(&rec));
    EXPECT_FALSE(AudioDev::startRec());
    EXPECT_FALSE(AudioDev::stopRec());
    EXPECT_FALSE(startPlayOf(wav(pattern(100), 8000)));
    EXPECT_TRUE(AudioDev::stopPlay());
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
}

TEST_F(AudioDevTest, StopRecWithoutRecorderOnlyResetsTheState) {
    AudioDev::state = AudioDev::STATE_RECORDING; // as after a start with no recorder object
    EXPECT_TRUE(AudioDev::stopRec());
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
    EXPECT_FALSE(std::filesystem::exists(home + "/Parlomat/PlmLastRec.wav"));
}

TEST_F(AudioDevTest, ThreeBuffersMakeAFileWithTheirHeader) {
    ASSERT_TRUE(prepareAndStart());
    EXPECT_EQ(fake.lastCaptureFormat().sampleRate, 16000);
    EXPECT_EQ(fake.lastCaptureFormat().channels, 1);
    EXPECT_EQ(recFile().size(), 44u); // room for the header, zeroed
    std::vector<std::uint8_t> fed = pattern(72000);
    // Uneven chunks: buffers fill across chunk borders.
    feed(std::vector<std::uint8_t>(fed.begin(), fed.begin() + 30001), 777);
    // Of the 30001 bytes, 24000 fill one buffer and are counted; 6001 wait in the next. The odd
    // split falls inside a sample, so the second feed must carry on at the exact byte.
    EXPECT_EQ(AudioDev::recordLength, 24000);
    feed(std::vector<std::uint8_t>(fed.begin() + 30001, fed.end()), 1500);
    EXPECT_EQ(AudioDev::recordLength, 72000);
    ASSERT_TRUE(AudioDev::stopRec());
    EXPECT_FALSE(fake.captureOpen());
    EXPECT_EQ(AudioDev::pRecorder, nullptr);
    EXPECT_EQ(AudioDev::record, nullptr);

    std::vector<std::uint8_t> file = recFile();
    ASSERT_EQ(file.size(), 44u + 72000u);
    // Only numSamples is set, 72000 bytes / 2, so the comparison also ties the defaults of
    // WavProps to the format the recorder uses.
    WavProps expected;
    expected.numSamples = 36000;
    signed char* hdr = expected.toByteArray();
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 44, reinterpret_cast<std::uint8_t*>(hdr)));
    // The array from toByteArray belongs to the caller.
    deleteArrFunc(hdr);
    EXPECT_EQ(le32(file, 24), 16000u);                                   // sample rate
    EXPECT_EQ(le32(file, 40), 72000u);                                   // data bytes
    EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), fed.begin())); // exactly the fed samples
}

TEST_F(AudioDevTest, BuffersComeBackInQueueOrderAndOnlyWhenDispatched) {
    ASSERT_TRUE(prepareAndStart());
    std::vector<std::uint8_t> fed = pattern(24000 * 5);
    // Goes past the feed helper, which would dispatch. Six chunks of 4000 fill one buffer, so five
    // are complete when the loop ends.
    for (std::size_t at = 0; at < fed.size(); at += 4000) fake.feedCapture(fed.data() + at, 4000);
    EXPECT_EQ(AudioDev::recordLength, 0); // nothing of the application ran on the feeding thread
    EXPECT_TRUE(Osp::App::CallbackQueue::hasPending());
    Osp::App::DispatchPendingCallbacks();
    // Five buffers through three queued ones: each was handed back and queued again.
    EXPECT_EQ(AudioDev::recordLength, 120000);
    ASSERT_TRUE(AudioDev::stopRec());
    std::vector<std::uint8_t> file = recFile();
    ASSERT_EQ(file.size(), 44u + 120000u);
    EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), fed.begin()));
}

// The cases put the stop at different points of the buffer cycle. 20 seconds are 640000 bytes: 26
// full buffers and 16000 bytes of the next. With 10000 of 30000 bytes dispatched, no buffer was
// full at that time, so at the stop one full buffer and 6000 more bytes are outstanding. An empty
// take must still get its header, with 0 at offset 40 and 36 at offset 4.
TEST_F(AudioDevTest, NSecondsRecordedGiveNSeconds) {
    // Bytes of 16 kHz mono sound, and how many of them the application thread has taken before
    // the stop (the rest still waits for it).
    struct Case {
        std::size_t bytes, dispatched;
    };
    for (const Case& c : std::vector<Case>{{3 * 32000, 3 * 32000},
                                           {20 * 32000, 20 * 32000},
                                           {30000, 30000},
                                           {30000, 10000},
                                           {3200, 0},
                                           {24000, 24000},
                                           {0, 0}}) {
        ASSERT_TRUE(prepareAndStart());
        std::vector<std::uint8_t> fed = pattern(c.bytes);
        for (std::size_t at = 0; at < c.dispatched; at += 32000) // the application thread takes each second
            feed(std::vector<std::uint8_t>(fed.begin() + static_cast<std::ptrdiff_t>(at),
                                           fed.begin() +
                                               static_cast<std::ptrdiff_t>(std::min(at + 32000, c.dispatched))));
        for (std::size_t at = c.dispatched; at < fed.size(); at += 2000)
            fake.feedCapture(fed.data() + at, std::min<std::size_t>(2000, fed.size() - at));
        // stopRec has to collect the waiting full buffers and the partly filled one itself. If it
        // left them to a later dispatch, the 3200-byte case would have no sound in its file.
        ASSERT_TRUE(AudioDev::stopRec());
        Osp::App::DispatchPendingCallbacks(); // a pump left over finds nothing
        std::vector<std::uint8_t> file = recFile();
        ASSERT_EQ(file.size(), 44u + c.bytes) << c.bytes << " bytes";
        EXPECT_EQ(le32(file, 40), c.bytes) << c.bytes << " bytes";
        EXPECT_EQ(le32(file, 4), 36u + c.bytes) << c.bytes << " bytes";
        EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), fed.begin())) << c.bytes << " bytes";
    }
}

// Only the recorder object is stopped; AudioDev has not been told and its file is still open. One
// more buffer must bring the data size to 24000 + 100 = 24100, with 24136 at offset 4.
TEST_F(AudioDevTest, ABufferAfterTheRecorderStoppedRewritesTheHeader) {
    ASSERT_TRUE(prepareAndStart());
    feed(pattern(24000));
    ASSERT_EQ(AudioDev::pRecorder->Stop(), Osp::Base::E_SUCCESS);
    Osp::Base::ByteBuffer late;
    late.Construct(100);
    std::vector<std::uint8_t> tail = pattern(100, 7);
    late.SetArray(tail.data(), 0, 100);
    // SetArray leaves the position behind the copied bytes. Flip moves it back to 0 with the limit
    // at 100, so there are 100 bytes to read.
    late.Flip();
    AudioDev::ConsumeBuffer(&late);
    // The file is still open, so buffered writes are pushed out before the test reads it through a
    // separate stream.
    AudioDev::record->Flush();
    std::vector<std::uint8_t> file = recFile();
    ASSERT_EQ(file.size(), 44u + 24100u); // appended at the end
    EXPECT_EQ(le32(file, 40), 24100u);    // header counts it
    EXPECT_EQ(le32(file, 4), 36u + 24100u);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.end() - 100));
    EXPECT_TRUE(AudioDev::stopRec());
}

TEST_F(AudioDevTest, WhilePausedBuffersAreDroppedAndTheHeaderStaysEmpty) {
    ASSERT_TRUE(prepareAndStart());
    feed(pattern(24000));
    // The first buffer was dispatched before the pause and is already in the file. From here
    // buffers are not queued again, so capture runs out of room and counts the rest as dropped.
    Tf::paused = true;
    feed(pattern(24000 * 4)); // handed back, not kept and not queued again
    EXPECT_EQ(AudioDev::recordLength, 24000);
    EXPECT_GT(AudioDev::pRecorder->GetDroppedBytes(), 0);
    // A stop during the pause keeps the sound but leaves the 44 header bytes as the zeros written
    // at the start.
    ASSERT_TRUE(AudioDev::stopRec());
    Tf::paused = false;
    std::vector<std::uint8_t> file = recFile();
    ASSERT_EQ(file.size(), 44u + 24000u);
    EXPECT_TRUE(std::all_of(file.begin(), file.begin() + 44, [](std::uint8_t b) { return b == 0; }));
}

// Files may grow only to the given size while it lives, as on a disk that fills up: writes
// beyond it fail part-way instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    // The signal is ignored first, because a write past the limit would otherwise end the process.
    // Only the soft limit is lowered, so an ordinary process may raise it again. It holds for
    // every file the process writes, not just the recording.
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_;
        small.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { lift(); }
    // May be called early and then again by the destructor: the first call clears ok_, so the
    // second returns at once. The limit goes up before the old signal handler comes back.
    void lift() {
        if (!ok_) return;
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
        ok_ = false;
    }
    bool ok() const { return ok_; }

private:
    struct rlimit old_ {};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(AudioDevTest, ADiskThatFillsPartWayKeepsTheTakeUpToTheLastBufferWritten) {
    // Room for two buffers and part of a third; in the second case room comes back before the
    // fifth buffer, which is not appended all the same (it would follow the second with a gap).
    for (bool roomComesBack : {false, true}) {
        ASSERT_TRUE(prepareAndStart());
        std::vector<std::uint8_t> fed = pattern(24000 * 5);
        {
            // The limit is 53044 bytes: the header, two buffers and 5000 bytes of the third. The
            // next feed brings four buffers, so the third is cut short and recordLength stays at
            // 48000.
            FileSizeLimit limit(44 + 48000 + 5000);
            ASSERT_TRUE(limit.ok());
            feed(std::vector<std::uint8_t>(fed.begin(), fed.begin() + 96000));
            EXPECT_EQ(AudioDev::recordLength, 48000) << roomComesBack; // the failed appends do not count
            EXPECT_TRUE(AudioDev::writeFailed);
            if (roomComesBack) limit.lift();
            feed(std::vector<std::uint8_t>(fed.begin() + 96000, fed.end()));
            EXPECT_EQ(AudioDev::capturedLength, 120000);
            // The header lies at the start of the file, below the limit, so it can be rewritten
            // even while the limit holds.
            ASSERT_TRUE(AudioDev::stopRec());
        }
        std::vector<std::uint8_t> file = recFile();
        std::vector<std::uint8_t> kept(fed.begin(), fed.begin() + 48000);
        EXPECT_EQ(le32(file, 40), kept.size()) << roomComesBack;
        EXPECT_EQ(le32(file, 4), 36 + kept.size()) << roomComesBack;
        // Part of the third buffer may remain behind the kept sound, so the file can be longer
        // than its header says.
        ASSERT_GE(file.size(), 44 + kept.size()) << roomComesBack;
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), file.begin() + 44)) << roomComesBack;
        // The next recording starts afresh.
        ASSERT_TRUE(prepareAndStart());
        EXPECT_FALSE(AudioDev::writeFailed);
        EXPECT_EQ(AudioDev::capturedLength, 0);
        ASSERT_TRUE(AudioDev::stopRec());
    }
}

TEST_F(AudioDevTest, MissingOrRefusingDevicesFailWithoutChangingState) {
    String rec("/Home/Parlomat/PlmLastRec.wav");
    fake.hasCaptureDevice = false;
    EXPECT_FALSE(AudioDev::initRec(&rec));
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
    EXPECT_NE(AudioDev::pRecorder, nullptr); // kept until the next attempt or shut-down
    fake.hasCaptureDevice = true;

    fake.startFails = true;
    ASSERT_TRUE(AudioDev::initRec(&rec));
    EXPECT_FALSE(AudioDev::startRec());
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_REC_PREPARED);
    // stopRec is accepted in REC_PREPARED too and leads back to READY after a failed start.
    EXPECT_TRUE(AudioDev::stopRec());
    fake.startFails = false;

    fake.hasPlaybackDevice = false;
    EXPECT_FALSE(startPlayOf(wav(pattern(100), 8000)));
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
    fake.hasPlaybackDevice = true;

    Osp::Core::AudioBackend::install(nullptr); // no sound system at all
    EXPECT_FALSE(AudioDev::initRec(&rec));
    EXPECT_FALSE(startPlayOf(wav(pattern(100), 8000)));
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
}

// The fake backend works here, so the path alone makes initRec fail. The state stays READY, which
// lets the next path be tried.
TEST_F(AudioDevTest, RecordingFileThatCannotBeCreatedFailsAtOnce) {
    const char* paths[] = {"/Home/NoFolder/PlmLastRec.wav", "/Res/PlmLastRec.wav", "/etc/PlmLastRec.wav"};
    for (const char* p : paths) {
        String path(p);
        EXPECT_FALSE(AudioDev::initRec(&path)) << p;
        EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY) << p;
    }
}

// The clip is 2000 samples, a quarter of a second at 8000 Hz. Its end has three stages: the bytes
// are handed to the backend, further pulls stand for playing them out, and only then does a
// dispatch put the event in Tf's list.
TEST_F(AudioDevTest, PlaybackEndsWithTheEventOnlyAfterThePlayOut) {
    std::vector<std::uint8_t> pcm = pattern(4000);
    ASSERT_TRUE(startPlayOf(wav(pcm, 8000)));
    EXPECT_EQ(fake.lastPlaybackFormat().sampleRate, 8000);
    ASSERT_TRUE(fake.playbackRunning());
    std::vector<std::uint8_t> played = fake.pullPlayback(4096); // the whole clip and some silence
    EXPECT_TRUE(std::equal(played.begin(), played.begin() + 4000, scaled(pcm, 50).begin()));
    EXPECT_TRUE(std::all_of(played.begin() + 4000, played.end(), [](std::uint8_t b) { return b == 0; }));
    Osp::App::DispatchPendingCallbacks();
    EXPECT_EQ(endEvents(), 0); // handed over, not yet played out
    fake.pullPlayback(4096);
    fake.pullPlayback(4096);
    EXPECT_EQ(endEvents(), 0); // the end waits for the application thread
    Osp::App::DispatchPendingCallbacks();
    EXPECT_EQ(endEvents(), 1);
    EXPECT_EQ(Tf::firstEvent->subType, nullptr);
    EXPECT_EQ(Tf::firstEvent->data, nullptr);
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_PLAYING); // until the screen stops it
    // The player closes itself at the end of the clip, but the pointer and the PLAYING state
    // remain, so stopPlay must accept a closed player.
    EXPECT_EQ(AudioDev::pPlayer->GetState(), Osp::Media::PLAYER_STATE_CLOSED);
    EXPECT_FALSE(fake.playbackOpen());
    EXPECT_TRUE(AudioDev::stopPlay());
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
}

TEST_F(AudioDevTest, StopPlayReleasesARunningPlayer) {
    ASSERT_TRUE(startPlayOf(wav(pattern(16000), 16000)));
    fake.pullPlayback(1000);
    EXPECT_TRUE(AudioDev::stopPlay());
    EXPECT_EQ(AudioDev::pPlayer, nullptr);
    EXPECT_FALSE(fake.playbackOpen());
    Osp::App::DispatchPendingCallbacks();
    EXPECT_EQ(endEvents(), 0);
    // And again: a new clip after the first.
    ASSERT_TRUE(startPlayOf(wav(pattern(100), 8000)));
    EXPECT_TRUE(AudioDev::stopPlay());
}

// Each file fails for its own reason: header44 is all zeros and has no tags, eightBit gives 8 bits
// per sample at offset 34, and cut ends inside the format chunk.
TEST_F(AudioDevTest, FilesThatAreNotPlayableAreRefused) {
    std::vector<std::uint8_t> header44(44, 0); // a recording stopped while paused
    std::vector<std::uint8_t> eightBit = wav(pattern(100), 8000);
    eightBit[34] = 8;
    std::vector<std::uint8_t> cut = wav(pattern(100), 8000);
    cut.resize(30);
    const std::vector<std::uint8_t>* cases[] = {&header44, &eightBit, &cut};
    for (const auto* c : cases) {
        EXPECT_FALSE(startPlayOf(*c));
        EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
    }
    String missing("/Home/Parlomat/none.wav");
    EXPECT_FALSE(AudioDev::startPlay(&missing, eventType));
    // A data size beyond the file's end plays what is there.
    std::vector<std::uint8_t> longer = wav(pattern(400), 8000);
    // The two low bytes turn the data size from 400 (0x0190) into 65535, while only 400 bytes
    // follow the header.
    longer[40] = 0xFF;
    longer[41] = 0xFF;
    EXPECT_TRUE(startPlayOf(longer));
    EXPECT_TRUE(AudioDev::stopPlay());
}

// A step of 1 moves the level by 10 and stops at the ends. No player is open, so changeVolume must
// work without one.
TEST_F(AudioDevTest, VolumeStepsStayWithinZeroAndNinety) {
    struct Case {
        int d;
        int times;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {+1, 5, {60, 70, 80, 90, 90}},
        {-1, 6, {40, 30, 20, 10, 0, 0}},
    };
    for (const auto& c : cases) {
        AudioDev::volumeLevel = 50;
        std::vector<int> got;
        for (int i = 0; i < c.times; i++) {
            AudioDev::changeVolume(c.d);
            got.push_back(AudioDev::volumeLevel);
        }
        EXPECT_EQ(got, c.levels);
    }
    AudioDev::volumeLevel = 50;
    AudioDev::changeVolume(0); // zero counts as up
    EXPECT_EQ(AudioDev::volumeLevel, 60);
}

// volumeLevel moves with each step, while the player follows it only when isSilent is off. The
// level outlives stopPlay: the second clip begins at 60, and the step down gives 50.
TEST_F(AudioDevTest, VolumeReachesThePlayerUnlessSilent) {
    ASSERT_TRUE(startPlayOf(wav(pattern(8000), 8000)));
    EXPECT_EQ(AudioDev::pPlayer->GetVolume(), 50);
    AudioDev::changeVolume(1);
    EXPECT_EQ(AudioDev::pPlayer->GetVolume(), 60);
    std::vector<std::uint8_t> pcm = pattern(8000);
    std::vector<std::uint8_t> played = fake.pullPlayback(200);
    // The first sample of the pattern is -26343. At volume 60 it becomes -15805, as the division
    // by 100 drops the fraction.
    EXPECT_TRUE(std::equal(played.begin(), played.end(), scaled(pcm, 60).begin()));
    EXPECT_TRUE(AudioDev::stopPlay());

    AudioDev::isSilent = true;
    ASSERT_TRUE(startPlayOf(wav(pcm, 8000)));
    EXPECT_EQ(AudioDev::pPlayer->GetVolume(), 0);
    played = fake.pullPlayback(200);
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](std::uint8_t b) { return b == 0; }));
    AudioDev::changeVolume(-1);
    EXPECT_EQ(AudioDev::volumeLevel, 50);
    EXPECT_EQ(AudioDev::pPlayer->GetVolume(), 0); // untouched while silent
    EXPECT_TRUE(AudioDev::stopPlay());
}

TEST_F(AudioDevTest, MuteSilencesThePlayerAndKeepsTheLevel) {
    ASSERT_TRUE(startPlayOf(wav(pattern(8000), 8000)));
    AudioDev::toggleMute();
    EXPECT_EQ(AudioDev::pPlayer->GetVolume(), 0);
    EXPECT_EQ(AudioDev::volumeLevel, 50);
    AudioDev::toggleMute();
    EXPECT_EQ(AudioDev::pPlayer->GetVolume(), 50);
    EXPECT_TRUE(AudioDev::stopPlay());

    // A clip started while muted plays silently; a volume step ends the mute.
    AudioDev::toggleMute();
    ASSERT_TRUE(startPlayOf(wav(pattern(8000), 8000)));
    EXPECT_EQ(AudioDev::pPlayer->GetVolume(), 0);
    // The step counts from the kept level of 50, not from the silent 0, so the player goes
    // straight to 40. Under isSilent a step changes the level but not the player.
    AudioDev::changeVolume(-1);
    EXPECT_FALSE(AudioDev::muted);
    EXPECT_EQ(AudioDev::pPlayer->GetVolume(), 40);
    EXPECT_TRUE(AudioDev::stopPlay());
}

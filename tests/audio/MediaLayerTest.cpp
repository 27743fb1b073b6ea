// The platform's media layer below the audio device: the hand-over queue to the application
// thread, the recorder's buffer accounting and life time, the player's states and WAV reading.

#include "AudioTestUtil.h"

#include <atomic>
#include <thread>

#include "Osp/App/CallbackQueue.h"
#include "Osp/Base/ByteBuffer.h"
#include "Osp/Media/AudioIn.h"
#include "Osp/Media/Player.h"
#include "testhost/FakeAudioBackend.h"

using Osp::App::CallbackQueue;
using Osp::Base::ByteBuffer;
using Osp::Base::E_SUCCESS;
using Osp::Base::String;
using namespace Osp::Media;
using namespace audiotest;

// A post calls the wake hook just when it finds the queue empty, and a dispatch takes the waiting
// batch out before running it. The counts below follow from that: five posts from another thread
// give one wake, and a post made during the dispatch gives a second.
TEST(CallbackQueue, RunsInOrderOnTheCallingThreadAndWakesOncePerBatch) {
    CallbackQueue::clear();
    std::atomic<int> wakes{0};
    CallbackQueue::setWakeHook([&] { wakes++; });
    std::vector<int> ran;
    std::thread poster([&] {
        for (int i = 0; i < 5; i++) CallbackQueue::post([&ran, i] { ran.push_back(i); });
    });
    poster.join();
    EXPECT_EQ(wakes.load(), 1); // only the first post found the queue empty
    EXPECT_TRUE(ran.empty());
    // A callback that posts another: that one waits for the next dispatch.
    CallbackQueue::post([&] { CallbackQueue::post([&] { ran.push_back(99); }); });
    // Six is the five numbers plus the outer callback of the line above. The inner one it posts
    // finds the queue already emptied, so it raises the wake count to 2 and is left for the next
    // dispatch.
    EXPECT_EQ(Osp::App::DispatchPendingCallbacks(), 6);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_EQ(CallbackQueue::dispatch(), 1);
    EXPECT_EQ(ran.back(), 99);
    EXPECT_FALSE(CallbackQueue::hasPending());
    // The hook refers to the local counter wakes, so it has to be gone before this test returns; a
    // later post would otherwise write to a dead variable.
    CallbackQueue::setWakeHook(nullptr);
}

TEST(ByteBuffer, PositionLimitAndCopies) {
    ByteBuffer a, b;
    ASSERT_EQ(a.Construct(10), E_SUCCESS);
    EXPECT_NE(a.Construct(10), E_SUCCESS);
    ASSERT_EQ(b.Construct(4), E_SUCCESS);
    EXPECT_EQ(a.GetLimit(), 10);
    EXPECT_NE(a.SetPosition(11), E_SUCCESS);
    EXPECT_NE(a.SetLimit(-1), E_SUCCESS);
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    // SetArray moves the position behind the six bytes. Flip turns that position into the limit
    // and goes back to 0, so a then offers just the bytes written.
    ASSERT_EQ(a.SetArray(bytes, 0, 6), E_SUCCESS);
    a.Flip();
    EXPECT_EQ(a.GetLimit(), 6);
    EXPECT_EQ(b.CopyFrom(a), Osp::Base::E_OVERFLOW); // six do not fit into four: nothing copied
    EXPECT_EQ(a.GetPosition(), 0);
    // With the limit at 4 the remaining bytes of a just fit into b. CopyFrom takes the bytes from
    // position to limit and moves both positions by the count, here from 0 to 4.
    a.SetLimit(4);
    ASSERT_EQ(b.CopyFrom(a), E_SUCCESS);
    EXPECT_EQ(a.GetPosition(), 4);
    EXPECT_EQ(b.GetPosition(), 4);
    EXPECT_EQ(b.GetPointer()[3], 4);
    b.Clear();
    EXPECT_EQ(b.GetPosition(), 0);
    EXPECT_EQ(b.GetLimit(), 4);
}

namespace {

// Records which buffer came back and on which thread, then lets the test react. The record is made
// first, so a buffer is counted even when onFilled destroys the recorder that is calling.
struct InListener : IAudioInEventListener {
    void OnAudioInBufferIsFilled(ByteBuffer* b) override {
        filled.push_back(b);
        threads.push_back(std::this_thread::get_id());
        if (onFilled) onFilled(b);
    }
    void OnAudioInInterrupted() override {}
    void OnAudioInReleased() override {}
    std::vector<ByteBuffer*> filled;
    std::vector<std::thread::id> threads;
    std::function<void(ByteBuffer*)> onFilled;
};

} // namespace

class MediaLayerTest : public HomeDir {
protected:
    void SetUp() override {
        HomeDir::SetUp();
        CallbackQueue::clear();
        Osp::Core::AudioBackend::install(&fake);
    }
    // Runs after the recorders and players local to the test body are destroyed. What they left in
    // the queue is dropped unrun, and the backend pointer is taken back before the member fake
    // dies.
    void TearDown() override {
        CallbackQueue::clear();
        Osp::Core::AudioBackend::install(nullptr);
        HomeDir::TearDown();
    }
    // Prepares the recorder for 16 kHz mono with two buffers of 1000 bytes queued.
    void prepareWithTwoBuffers(AudioIn& in, InListener& l, ByteBuffer& b1, ByteBuffer& b2) {
        ASSERT_EQ(in.Construct(l), E_SUCCESS);
        ASSERT_EQ(in.Prepare(AUDIO_INPUT_DEVICE_MIC, AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, 16000), E_SUCCESS);
        b1.Construct(1000);
        b2.Construct(1000);
        in.AddBuffer(&b1);
        in.AddBuffer(&b2);
    }
    Osp::Testhost::FakeAudioBackend fake;
};

TEST_F(MediaLayerTest, RecorderStatesAndArguments) {
    InListener l;
    AudioIn in;
    EXPECT_NE(in.Prepare(AUDIO_INPUT_DEVICE_MIC, AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, 16000), E_SUCCESS);
    ASSERT_EQ(in.Construct(l), E_SUCCESS);
    struct Bad {
        AudioSampleType type;
        AudioChannelType ch;
        int rate;
    };
    // Each row has one wrong value beside good ones: the sample type, the channel type, then a
    // rate below and one above the accepted range. A refused Prepare leaves the recorder
    // unprepared, which the checks after the loop depend on.
    const Bad bad[] = {{AUDIO_TYPE_PCM_U8, AUDIO_CHANNEL_TYPE_MONO, 16000},
                       {AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_NONE, 16000},
                       {AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, 100},
                       {AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, 96000}};
    for (const auto& b : bad)
        EXPECT_EQ(in.Prepare(AUDIO_INPUT_DEVICE_MIC, b.type, b.ch, b.rate), Osp::Base::E_INVALID_ARG);
    ByteBuffer buf;
    buf.Construct(100);
    EXPECT_NE(in.AddBuffer(&buf), E_SUCCESS); // not prepared
    EXPECT_NE(in.Start(), E_SUCCESS);
    ASSERT_EQ(in.Prepare(AUDIO_INPUT_DEVICE_MIC, AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, 16000), E_SUCCESS);
    EXPECT_EQ(in.GetState(), AUDIOIN_STATE_PREPARED);
    EXPECT_NE(in.Prepare(AUDIO_INPUT_DEVICE_MIC, AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, 16000), E_SUCCESS);
    EXPECT_EQ(in.AddBuffer(&buf), E_SUCCESS);
    EXPECT_NE(in.AddBuffer(&buf), E_SUCCESS); // already queued
    EXPECT_NE(in.AddBuffer(nullptr), E_SUCCESS);
    EXPECT_NE(in.Stop(), E_SUCCESS);
    ASSERT_EQ(in.Start(), E_SUCCESS);
    EXPECT_EQ(in.GetState(), AUDIOIN_STATE_RECORDING);
    EXPECT_TRUE(fake.captureRunning());
    ASSERT_EQ(in.Stop(), E_SUCCESS);
    EXPECT_EQ(in.GetState(), AUDIOIN_STATE_STOPPED);
    EXPECT_FALSE(fake.feedCapture("ab", 2));
    // Start works from the stopped state without a new Prepare, and Unprepare may come straight
    // from recording: it closes the device by itself.
    ASSERT_EQ(in.Start(), E_SUCCESS);
    ASSERT_EQ(in.Unprepare(), E_SUCCESS);
    EXPECT_EQ(in.GetState(), AUDIOIN_STATE_UNPREPARED);
    EXPECT_FALSE(fake.captureOpen());
    EXPECT_EQ(in.Prepare(AUDIO_INPUT_DEVICE_MIC, AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_STEREO, 44100), E_SUCCESS);
    EXPECT_EQ(fake.lastCaptureFormat().channels, 2);
}

// A second thread feeds the sound in full before the application thread dispatches once, so the
// recorder must hold 5500 bytes meanwhile and hand them out in 1000-byte pieces when the callbacks
// run.
TEST_F(MediaLayerTest, CapturedSoundFromAnotherThreadFillsBuffersOnTheApplicationThread) {
    InListener l;
    AudioIn in;
    ByteBuffer b1, b2;
    prepareWithTwoBuffers(in, l, b1, b2);
    l.onFilled = [&](ByteBuffer* b) {
        b->Clear();
        in.AddBuffer(b);
    };
    ASSERT_EQ(in.Start(), E_SUCCESS);
    std::vector<std::uint8_t> fed = pattern(5500);
    std::vector<std::uint8_t> got;
    l.onFilled = [&](ByteBuffer* b) {
        got.insert(got.end(), b->GetPointer(), b->GetPointer() + b->GetLimit());
        b->Clear();
        in.AddBuffer(b);
    };
    // Pieces of 300 bytes do not divide 1000, so the fourth one straddles two buffers: 100 bytes
    // finish the first and 200 begin the next.
    std::thread device([&] {
        for (std::size_t at = 0; at < fed.size(); at += 300)
            fake.feedCapture(fed.data() + at, std::min<std::size_t>(300, fed.size() - at));
    });
    device.join();
    CallbackQueue::dispatch();
    ASSERT_EQ(l.filled.size(), 5u); // 5500 bytes: five full buffers, the rest waits
    EXPECT_EQ(l.filled[0], &b1);
    EXPECT_EQ(l.filled[1], &b2);
    EXPECT_EQ(l.filled[2], &b1);
    for (auto id : l.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), fed.begin()));
    EXPECT_EQ(in.GetDroppedBytes(), 0);

    // With no buffer queued, sound is dropped and counted.
    l.onFilled = nullptr;
    // The 500 waiting bytes and these 2000 make 2500. The two queued buffers take 2000 of them and
    // are not added again, so 500 find no place.
    fake.feedCapture(fed.data(), 2000);
    CallbackQueue::dispatch();
    EXPECT_EQ(l.filled.size(), 7u);
    EXPECT_EQ(in.GetDroppedBytes(), 500);
    // Reset forgets the queue.
    in.AddBuffer(&b1);
    // Reset is accepted while recording and leaves a state from which Start works. b1, queued just
    // before, is forgotten, so the 1000 bytes fed next bring no callback and the count stays 7.
    ASSERT_EQ(in.Reset(), E_SUCCESS);
    ASSERT_EQ(in.Start(), E_SUCCESS);
    fake.feedCapture(fed.data(), 1000);
    CallbackQueue::dispatch();
    EXPECT_EQ(l.filled.size(), 7u);
}

// Stop delivers synchronously: it calls the listener itself for sound still waiting and for the
// partly filled buffer, instead of leaving them to a later dispatch.
TEST_F(MediaLayerTest, StopHandsBackEverythingCapturedBeforeItReturns) {
    InListener l;
    AudioIn in;
    ByteBuffer b1, b2;
    prepareWithTwoBuffers(in, l, b1, b2);
    std::vector<std::uint8_t> got;
    std::vector<AudioInState> states;
    l.onFilled = [&](ByteBuffer* b) {
        got.insert(got.end(), b->GetPointer(), b->GetPointer() + b->GetLimit());
        states.push_back(in.GetState());
        b->Clear();
        in.AddBuffer(b);
    };
    ASSERT_EQ(in.Start(), E_SUCCESS);
    std::vector<std::uint8_t> fed = pattern(2700);
    fake.feedCapture(fed.data(), 1300);
    CallbackQueue::dispatch();                 // one full buffer, 300 bytes in the next
    fake.feedCapture(fed.data() + 1300, 1400); // still waiting for the application thread
    ASSERT_EQ(l.filled.size(), 1u);
    // Of the 1400 bytes now waiting, 700 complete b2, which has 300 coming to it already, and 700
    // go into b1, which the listener added again. Stop hands back b2 full and b1 with its limit at
    // 700.
    ASSERT_EQ(in.Stop(), E_SUCCESS);
    ASSERT_EQ(l.filled.size(), 3u);
    EXPECT_EQ(l.filled[1], &b2);
    EXPECT_EQ(l.filled[2], &b1);
    EXPECT_EQ(got, fed); // the last buffer came back with its 700 bytes
    EXPECT_EQ(states,
              (std::vector<AudioInState>{AUDIOIN_STATE_RECORDING, AUDIOIN_STATE_STOPPED, AUDIOIN_STATE_STOPPED}));
    CallbackQueue::dispatch();
    // A callback still queued from before the stop must find nothing left to deliver. The buffers
    // the listener added during the stop are not returned empty either; they stay queued.
    EXPECT_EQ(l.filled.size(), 3u);
    EXPECT_EQ(in.GetDroppedBytes(), 0);

    // Captured sound with no buffer queued at the stop is counted as dropped.
    ASSERT_EQ(in.Start(), E_SUCCESS);
    l.onFilled = nullptr;
    // Both buffers added during the last stop take 2000 of these bytes, so the hand-backs rise
    // from 3 to 5.
    fake.feedCapture(fed.data(), 2500);
    ASSERT_EQ(in.Stop(), E_SUCCESS);
    EXPECT_EQ(l.filled.size(), 5u);
    EXPECT_EQ(in.GetDroppedBytes(), 500);
}

// A queued callback can outlive the object that posted it, so it must find out whether that object
// still exists before it touches the object or its listener.
TEST_F(MediaLayerTest, CallbacksPendingForAGoneRecorderOrPlayerDoNothing) {
    InListener l;
    ByteBuffer b;
    b.Construct(10);
    {
        AudioIn in;
        in.Construct(l);
        in.Prepare(AUDIO_INPUT_DEVICE_MIC, AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, 16000);
        in.AddBuffer(&b);
        in.Start();
        fake.feedCapture("0123456789", 10);
        EXPECT_TRUE(CallbackQueue::hasPending());
    }
    CallbackQueue::dispatch();
    EXPECT_TRUE(l.filled.empty());

    // A recorder released by its own listener in the middle of a hand-back.
    auto in = std::make_unique<AudioIn>();
    ByteBuffer c;
    c.Construct(10);
    in->Construct(l);
    in->Prepare(AUDIO_INPUT_DEVICE_MIC, AUDIO_TYPE_PCM_S16_LE, AUDIO_CHANNEL_TYPE_MONO, 16000);
    in->AddBuffer(&b);
    in->AddBuffer(&c);
    in->Start();
    // The listener destroys the recorder while it is handing back two full buffers. Once this call
    // returns, the recorder's code may use none of its members, so c is not delivered and the
    // count stays 1.
    l.onFilled = [&](ByteBuffer*) { in.reset(); };
    fake.feedCapture("01234567890123456789", 20);
    CallbackQueue::dispatch();
    EXPECT_EQ(l.filled.size(), 1u);
}

namespace {

struct PlayListener : IPlayerEventListener {
    void OnPlayerOpened(unsigned long r) override { opened.push_back(static_cast<long>(r)); }
    void OnPlayerEndOfClip() override { ends++; }
    void OnPlayerBuffering(int) override {}
    void OnPlayerErrorOccurred(PlayerErrorReason) override {}
    void OnPlayerInterrupted() override {}
    void OnPlayerReleased() override {}
    std::vector<long> opened;
    int ends = 0;
};

} // namespace

TEST_F(MediaLayerTest, PlayerStatesRestartsAndStaleEnds) {
    PlayListener l;
    std::vector<std::uint8_t> pcm = pattern(1000);
    writeFile(home + "/a.wav", wav(pcm, 8000));
    Player p;
    EXPECT_NE(p.OpenFile(String("/Home/a.wav")), E_SUCCESS); // not constructed
    int dummy = 0;
    EXPECT_NE(p.Construct(l, &dummy), E_SUCCESS); // no video
    ASSERT_EQ(p.Construct(l), E_SUCCESS);
    EXPECT_NE(p.Play(), E_SUCCESS);
    ASSERT_EQ(p.OpenFile(String("/Home/a.wav"), true), E_SUCCESS);
    CallbackQueue::dispatch();
    EXPECT_EQ(l.opened, (std::vector<long>{0}));
    EXPECT_EQ(p.GetState(), PLAYER_STATE_OPENED);
    // 1000 bytes are 500 mono samples; at 8000 Hz that is 62.5 ms, cut to whole milliseconds.
    EXPECT_EQ(p.GetDuration(), 62);
    EXPECT_NE(p.SetVolume(101), E_SUCCESS);
    EXPECT_NE(p.SetVolume(-1), E_SUCCESS);
    ASSERT_EQ(p.Play(), E_SUCCESS);
    std::vector<std::uint8_t> first = fake.pullPlayback(400);
    ASSERT_EQ(p.Pause(), E_SUCCESS);
    EXPECT_EQ(p.GetState(), PLAYER_STATE_PAUSED);
    EXPECT_TRUE(fake.pullPlayback(400).empty()); // a paused device takes nothing
    ASSERT_EQ(p.Play(), E_SUCCESS);
    std::vector<std::uint8_t> second = fake.pullPlayback(400);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), pcm.begin() + 400)); // resumed where it was

    // The end of a play that was then stopped is ignored by the next play.
    fake.pullPlayback(400);
    fake.pullPlayback(400);
    fake.pullPlayback(400); // drained: an end is on its way
    ASSERT_EQ(p.Stop(), E_SUCCESS);
    // The end of the first play is still undelivered here. It has to be matched to the play it
    // came from; taken as the end of this one, it would finish a clip that has just begun.
    ASSERT_EQ(p.Play(), E_SUCCESS);
    CallbackQueue::dispatch();
    EXPECT_EQ(l.ends, 0);
    EXPECT_EQ(p.GetState(), PLAYER_STATE_PLAYING);
    std::vector<std::uint8_t> again = fake.pullPlayback(400);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), pcm.begin())); // from the start
    // 600 bytes are left, so this pull empties the clip, and the two short ones let the end be
    // reported for the running play.
    fake.pullPlayback(1000);
    fake.pullPlayback(10);
    fake.pullPlayback(10);
    CallbackQueue::dispatch();
    EXPECT_EQ(l.ends, 1);
    EXPECT_EQ(p.GetState(), PLAYER_STATE_ENDOFCLIP);
    EXPECT_FALSE(fake.playbackRunning());
    ASSERT_EQ(p.Close(), E_SUCCESS);
    EXPECT_NE(p.Close(), E_SUCCESS);
    EXPECT_NE(p.Play(), E_SUCCESS);
    ASSERT_EQ(p.OpenFile(String("/Home/a.wav")), E_SUCCESS); // open again after close
}

TEST_F(MediaLayerTest, PlayerGoneBeforeItsEndIsDelivered) {
    PlayListener l;
    writeFile(home + "/a.wav", wav(pattern(10), 8000));
    {
        Player p;
        p.Construct(l);
        ASSERT_EQ(p.OpenFile(String("/Home/a.wav")), E_SUCCESS);
        p.Play();
        fake.pullPlayback(100);
        fake.pullPlayback(100);
        fake.pullPlayback(100);
        EXPECT_TRUE(CallbackQueue::hasPending());
    }
    CallbackQueue::dispatch();
    EXPECT_EQ(l.ends, 0);
}

TEST_F(MediaLayerTest, WavFilesThePlayerReadsOrRefuses) {
    std::vector<std::uint8_t> pcm = pattern(64);
    auto withList = [&] { // a LIST chunk of odd size (padded) before the data
        std::vector<std::uint8_t> w = wav(pcm, 8000);
        // Byte 36 is where the data chunk header starts. The size field says 3, but RIFF pads
        // chunks to even length, so a reader has to skip four bytes to find the data.
        std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
        w.insert(w.begin() + 36, list.begin(), list.end());
        return w;
    };
    auto patch = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> w = wav(pcm, 8000);
        w[at] = v;
        return w;
    };
    auto cut = [&](std::size_t n) {
        std::vector<std::uint8_t> w = wav(pcm, 8000);
        w.resize(n);
        return w;
    };
    auto oddData = [&] { // 63 data bytes (the 64th is the pad byte), then another chunk
        // Byte 40 is the low byte of the data size. 63 bytes hold 31 whole 16-bit samples, hence
        // 62 played; the 0x7F filler would show up if reading ran on into the next chunk.
        std::vector<std::uint8_t> w = patch(40, 63);
        std::vector<std::uint8_t> junk = {'j', 'u', 'n', 'k', 4, 0, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
        w.insert(w.end(), junk.begin(), junk.end());
        return w;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool ok;
        int channels;
        std::size_t played = 64;
    };
    const Case cases[] = {
        {"plain mono", wav(pcm, 8000), true, 1},
        {"stereo 44.1 kHz", wav(pcm, 44100, 2), true, 2},
        {"extra chunk", withList(), true, 1},
        {"odd data size", oddData(), true, 1, 62}, // whole samples only, nothing of the next chunk
        {"no RIFF", patch(0, 'X'), false, 0},
        {"not WAVE", patch(8, 'X'), false, 0},
        {"8-bit", patch(34, 8), false, 0},
        {"not PCM", patch(20, 3), false, 0},
        {"three channels", patch(22, 3), false, 0},
        {"no data chunk", cut(36), false, 0},
        {"cut inside fmt", cut(30), false, 0},
        {"empty file", {}, false, 0},
    };
    for (const auto& c : cases) {
        writeFile(home + "/t.wav", c.bytes);
        PlayListener l;
        Player p;
        p.Construct(l);
        Osp::Base::result r = p.OpenFile(String("/Home/t.wav"));
        EXPECT_EQ(r == E_SUCCESS, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(fake.lastPlaybackFormat().channels, c.channels) << c.what;
            p.Play();
            std::vector<std::uint8_t> out = fake.pullPlayback(64);
            auto played = out.begin() + static_cast<std::ptrdiff_t>(c.played);
            EXPECT_TRUE(std::equal(out.begin(), played, pcm.begin())) << c.what;
            EXPECT_TRUE(std::all_of(played, out.end(), [](std::uint8_t b) { return b == 0; })) << c.what;
        } else {
            // One code covers files that exist but cannot be played, even an empty one; a path
            // that leads to no file gives another.
            EXPECT_EQ(r, Osp::Base::E_UNSUPPORTED_FORMAT) << c.what;
        }
    }
    PlayListener l;
    Player p;
    p.Construct(l);
    EXPECT_EQ(p.OpenFile(String("/Home/none.wav")), Osp::Base::E_FILE_NOT_FOUND);
    EXPECT_EQ(p.OpenFile(String("/etc/passwd")), Osp::Base::E_FILE_NOT_FOUND);
}

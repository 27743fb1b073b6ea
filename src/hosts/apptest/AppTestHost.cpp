/*
 * Runs the application one loop iteration at a time against fake audio and a clock that moves only
 * when told to. Input methods pass their events to the GameInterface and then call settle, which
 * repeats iterate until nothing is due; advance also moves the clock and the sound. The
 * application can end inside any iteration, so gi_ may become null during settle and has to be
 * checked again afterwards. File roots, clock, audio backend and live session are set
 * process-wide, so two hosts must not overlap in time.
 */
#include "AppTestHost.h"

#include <filesystem>

#include "Osp/App/AppRegistry.h"
#include "Osp/App/CallbackQueue.h"
#include "Osp/Io/FileRoots.h"
#include "Osp/System/SystemTime.h"
#include "core/AudioBackend.h"
#include "core/LiveSession.h"
#include "events/State.h"
#include "screens/GameInterface.h"

namespace Osp::Testhost {

namespace {
// More iterations than any job needs between two clock steps (a 20 s recording through the
// slowest effect takes a few thousand).
constexpr std::int32_t SETTLE_BOUND = 2000000;
} // namespace

// The installed backends are pointers to this object's own members, so they must be uninstalled
// before the host goes away.
AppTestHost::AppTestHost(const std::string& homeDir) : home_(homeDir) {
    std::filesystem::create_directories(home_);
    Osp::Io::FileRoots::setHomeRoot(home_);
    Osp::App::AppRegistry::SetFolder(home_);
    Osp::System::SystemTime::SetTestClock(1000);
    Osp::App::CallbackQueue::clear();
    Osp::Core::AudioBackend::install(&audio_);
    Osp::Core::LiveSession::install(&live_);
}

AppTestHost::~AppTestHost() {
    // The application quits first, while its folder, test clock and fake devices are still in
    // place for AppQuit.
    quit();
    Osp::App::CallbackQueue::clear();
    Osp::Core::AudioBackend::install(nullptr);
    Osp::Core::LiveSession::install(nullptr);
    Osp::App::AppRegistry::SetFolder(std::string());
    Osp::Io::FileRoots::setHomeRoot(std::string());
    Osp::System::SystemTime::UseRealClock();
}

void AppTestHost::start() {
    if (gi_) return;
    gi_ = std::make_unique<GameInterface>();
    // Without any device the application says so at start.
    gi_->setSoundDevice(audio_.hasCaptureDevice || audio_.hasPlaybackDevice);
    gi_->AppInit();
    iterate();
}

void AppTestHost::quit() {
    if (!gi_) return;
    gi_->AppQuit();
    gi_.reset();
    // Callbacks still queued here belong to the ended application and must not reach the next one
    // started.
    Osp::App::CallbackQueue::clear();
}

void AppTestHost::iterate() {
    if (!gi_) return;
    Osp::App::DispatchPendingCallbacks();
    gi_->AppPaint();
    if (logFrames_) showFrame();
    // Checked after painting, so the last picture can still be logged before the application is
    // destroyed.
    if (!GameInterface::Active) quit();
}

void AppTestHost::showFrame() {
    if (gi_ && !gi_->takeChanges().empty()) frames_.push_back(picture());
}

void AppTestHost::logFrames(bool on) {
    logFrames_ = on;
    frames_.clear();
    if (!gi_) return;
    if (on) {
        gi_->takeChanges(); // what is on the display now
        gi_->setFramePresenter([this] { showFrame(); });
    } else {
        gi_->setFramePresenter(nullptr);
    }
}

// An application that has ended counts as settled.
bool AppTestHost::settle() {
    for (std::int32_t i = 0; i < SETTLE_BOUND; i++) {
        if (!gi_) return true;
        if (gi_->msUntilDue() != 0 && !Osp::App::CallbackQueue::hasPending()) {
            // One more iteration paints what the last event drew.
            iterate();
            return true;
        }
        iterate();
    }
    return false;
}

void AppTestHost::advance(std::int32_t ms, std::int32_t stepMs) {
    // The last step is shortened to fit: 25 ms in steps of 10 gives 10, 10 and 5. stepMs must be
    // above zero, as done grows by it.
    for (std::int32_t done = 0; done < ms && gi_; done += stepMs) {
        std::int32_t d = ms - done < stepMs ? ms - done : stepMs;
        Osp::System::SystemTime::AdvanceTestClock(d);
        feedMicrophone(d);
        drainSpeaker(d);
        settle();
    }
}

void AppTestHost::feedMicrophone(std::int32_t ms) {
    if (!audio_.captureRunning()) {
        micWasRunning_ = false;
        return;
    }
    // The first feed after capture was seen stopped starts the recording again from its beginning.
    if (!micWasRunning_) {
        micWasRunning_ = true;
        micPos_ = 0;
    }
    // At 16000 Hz, 10 ms gives 160 samples; a fraction of a sample is dropped.
    std::size_t n =
        static_cast<std::size_t>(audio_.lastCaptureFormat().sampleRate) * static_cast<std::size_t>(ms) / 1000;
    std::vector<std::int16_t> chunk(n, 0);
    for (std::size_t i = 0; i < n && micPos_ < mic_.size(); i++) chunk[i] = mic_[micPos_++];
    audio_.feedCapture(chunk.data(), chunk.size() * sizeof(std::int16_t));
}

void AppTestHost::drainSpeaker(std::int32_t ms) {
    if (!audio_.playbackRunning()) return;
    std::size_t n =
        static_cast<std::size_t>(audio_.lastPlaybackFormat().sampleRate) * static_cast<std::size_t>(ms) / 1000;
    std::vector<std::uint8_t> bytes =
        audio_.pullPlayback(n * 2 * static_cast<std::size_t>(audio_.lastPlaybackFormat().channels));
    // Joins little-endian byte pairs, so FF FF becomes -1; channels stay interleaved.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        played_.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
}

void AppTestHost::tap(std::int32_t x, std::int32_t y) {
    if (!gi_) return;
    gi_->pointerPressed(x, y);
    gi_->pointerReleased(x, y);
    settle();
}

void AppTestHost::drag(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t steps) {
    if (!gi_) return;
    gi_->pointerPressed(x1, y1);
    // Starts at 1 and ends exactly on the target: 0 to 10 in 4 steps gives 2, 5, 7, 10. No
    // iteration runs between the moves.
    for (std::int32_t i = 1; i <= steps; i++)
        gi_->pointerDragged(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    gi_->pointerReleased(x2, y2);
    settle();
}

void AppTestHost::tapDevice(std::int32_t x, std::int32_t y) {
    if (!gi_) return;
    gi_->devicePointerPressed(x, y);
    gi_->devicePointerReleased(x, y);
    settle();
}

void AppTestHost::key(std::int32_t code) {
    if (!gi_) return;
    gi_->keyPressed(code);
    gi_->keyReleased(code);
    settle();
}

void AppTestHost::pause() {
    if (!gi_) return;
    gi_->AppPause();
    settle();
}

void AppTestHost::resume() {
    if (!gi_) return;
    gi_->AppResume();
    settle();
}

void AppTestHost::close() {
    if (!gi_) return;
    if (gi_->requestQuit()) {
        quit();
        return;
    }
    settle();
}

void AppTestHost::setMicrophone(std::vector<std::int16_t> samples16k) {
    mic_ = std::move(samples16k);
    micPos_ = 0;
}

// currState is static, so it is read only while an application exists.
State* AppTestHost::current() const { return gi_ ? State::currState : nullptr; }

std::vector<std::uint32_t> AppTestHost::picture() const {
    std::vector<std::uint32_t> out;
    if (!gi_) return out;
    const std::uint16_t* p = gi_->picture();
    out.resize(GameInterface::PIC_W * GameInterface::PIC_H);
    for (std::size_t i = 0; i < out.size(); i++) {
        std::uint32_t v = p[i];
        std::uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
        // Repeats each channel's top bits in its low bits, so that full scale stays full: red 0x1F
        // becomes 0xFF, and 0x10 becomes 0x84.
        out[i] = ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
    }
    return out;
}

std::string AppTestHost::appFile(const std::string& name) const { return home_ + "/Parlomat/" + name; }

} // namespace Osp::Testhost

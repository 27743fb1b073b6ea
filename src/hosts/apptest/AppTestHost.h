#pragma once
// A headless host for the whole application, for tests: it drives the application exactly as a
// window host does, only through GameInterface, on the virtual clock. The fake microphone
// delivers a given 16 kHz recording as the recorder asks for it (in real-time portions as the
// virtual clock moves), the fake speaker takes played sound at its rate and ends a clip after
// its length. Nothing sleeps: advance(ms) moves the clock in small steps and runs every
// iteration that has work.
//
// The host uses a data folder of its own (settings included) and a fake live session, and
// restores the process's file roots, clock, audio backend and live session when it is destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testhost/FakeAudioBackend.h"
#include "testhost/FakeLiveSession.h"

class GameInterface;
class State;

namespace Osp::Testhost {

class AppTestHost {
public:
    // homeDir: the data folder (created, not emptied).
    explicit AppTestHost(const std::string& homeDir);
    ~AppTestHost();
    AppTestHost(const AppTestHost&) = delete;
    AppTestHost& operator=(const AppTestHost&) = delete;

    // Makes the application (every class initialiser), then AppInit() and one iteration.
    void start();
    // AppQuit() (temporary files deleted, class finalisers); later calls do nothing.
    void quit();
    bool running() const { return gi_ != nullptr; }

    // One loop iteration: pending platform callbacks, one dispatch step, the picture. When a
    // screen has ended the application, the host quits after the iteration.
    void iterate();
    // Runs iterations while an event is due (bounded; false when the bound was hit).
    bool settle();
    // Moves the virtual clock on by ms in steps of stepMs, feeding the microphone, draining the
    // speaker and settling after each step.
    void advance(std::int32_t ms, std::int32_t stepMs = 10);

    // Input, logical coordinates; each is followed by settle().
    void tap(std::int32_t x, std::int32_t y);
    void drag(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t steps = 4);
    // Device pixels of the phone display.
    void tapDevice(std::int32_t x, std::int32_t y);
    // Game keys (GameInterface::KEY_*): press and release.
    void key(std::int32_t code);
    void pause();
    void resume();
    // As closing the window: the application ends at once unless it asks first
    // (GameInterface::requestQuit); then the loop settles.
    void close();

    // The sound the microphone will deliver: 16 kHz mono samples (after them, silence).
    void setMicrophone(std::vector<std::int16_t> samples16k);
    // What the speaker has taken so far (16-bit samples at the playback rate).
    const std::vector<std::int16_t>& played() const { return played_; }
    FakeAudioBackend& audio() { return audio_; }
    // The live session the application finds installed (a test may install none instead).
    FakeLiveSession& live() { return live_; }

    State* current() const;
    GameInterface* game() const { return gi_.get(); }
    // The 240 x 320 picture as 0xRRGGBB (expanded from RGB565).
    std::vector<std::uint32_t> picture() const;

    // Frames shown, while on: the picture after every iteration that changed it, and every
    // frame a screen flushed in the middle of an event and then painted over (as a window
    // host shows them), in order, as picture() gives them. Off at start; turning it on clears
    // the list.
    void logFrames(bool on);
    const std::vector<std::vector<std::uint32_t>>& frames() const { return frames_; }

    const std::string& home() const { return home_; }
    // The native path of a file in the application folder (<home>/Parlomat/name).
    std::string appFile(const std::string& name) const;

private:
    void feedMicrophone(std::int32_t ms);
    void showFrame();
    void drainSpeaker(std::int32_t ms);

    std::string home_;
    FakeAudioBackend audio_;
    FakeLiveSession live_;
    std::unique_ptr<GameInterface> gi_;
    std::vector<std::int16_t> mic_;
    std::size_t micPos_ = 0;
    bool micWasRunning_ = false;
    std::vector<std::int16_t> played_;
    bool logFrames_ = false;
    std::vector<std::vector<std::uint32_t>> frames_;
};

} // namespace Osp::Testhost

#pragma once
// A live session for tests: nothing real-time, nothing audible. start() prepares the processor
// at 48000 Hz and remembers the settings; feed() runs the processor on the calling thread, as the
// real-time thread would; the linked applications and the counters are whatever the test sets.
// startError makes start() fail with that reason.

#include <optional>
#include <string>
#include <vector>

#include "core/LiveSession.h"

namespace Osp::Testhost {

class FakeLiveSession final : public Osp::Core::LiveSession {
public:
    static constexpr std::int32_t kRate = 48000;

    bool start(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
               std::string& error) override;
    // With startsInBackground, returns at once with the status STARTING until finishStart();
    // else as start().
    bool begin(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
               std::string& error) override;
    // The start begun in the background completes now (as start() would have: startError fails
    // it); false when none was waiting.
    bool finishStart();
    void stop() override;
    bool running() const override { return processor_ != nullptr; }
    bool setMonitor(bool on) override;
    bool monitor() const override { return monitor_; }
    void setMonitorLevel(float level) override { monitorLevel_ = level; }
    float monitorLevel() const override { return monitorLevel_; }
    std::int32_t linkedApplications() const override { return running() ? linkedApps : 0; }
    Osp::Core::LiveCounters counters() const override { return counters_; }
    // RUNNING while running, FAILED with the reason after a refused start, else STOPPED; or
    // forcedStatus while the test sets one.
    Osp::Core::LiveStatus status() const override;

    // Runs the processor over in (nothing when stopped); what it gave.
    std::vector<float> feed(const std::vector<float>& in);

    const Osp::Core::LiveSettings& settings() const { return settings_; }
    int starts() const { return starts_; }

    std::string startError; // non-empty: start() fails with it
    std::optional<Osp::Core::LiveStatus> forcedStatus;
    bool startsInBackground = false;
    bool monitorFails = false;       // setMonitor(true) fails
    std::int32_t linkedApps = 0;     // while running
    std::int32_t bufferedFrames = 0; // reported in the counters

private:
    Osp::Core::LiveProcessor* processor_ = nullptr;
    Osp::Core::LiveSettings settings_;
    Osp::Core::LiveCounters counters_;
    bool monitor_ = false;
    float monitorLevel_ = 1.0f;
    std::string lastError_;
    Osp::Core::LiveProcessor* waiting_ = nullptr; // begun in the background, not started yet
    int starts_ = 0;
};

} // namespace Osp::Testhost

/*
 * Runs a live processor without a real-time thread: a start prepares it and keeps the pointer, and
 * feed() then calls it directly. A non-null processor_ means running and a non-null waiting_ means
 * a start is pending. The processor is not owned, so it must stay valid until stop() or the next
 * start.
 */
#include "testhost/FakeLiveSession.h"

namespace Osp::Testhost {

bool FakeLiveSession::start(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
                            std::string& error) {
    // Stopping first means a refused start leaves the session stopped, even if it was running
    // before.
    stop();
    lastError_.clear();
    if (!startError.empty()) {
        error = lastError_ = startError;
        return false;
    }
    if (processor == nullptr || !processor->prepare(kRate, 8192)) {
        error = lastError_ = "the processor refused";
        return false;
    }
    processor_ = processor;
    settings_ = settings;
    counters_ = Osp::Core::LiveCounters();
    counters_.rate = kRate;
    counters_.quantum = settings.quantum;
    // Copied once per successful start, so a later change to bufferedFrames shows only after the
    // next one.
    counters_.bufferedFrames = bufferedFrames;
    starts_++;
    return true;
}

bool FakeLiveSession::begin(Osp::Core::LiveProcessor* processor, const Osp::Core::LiveSettings& settings,
                            std::string& error) {
    if (!startsInBackground) return start(processor, settings, error);
    stop();
    lastError_.clear();
    waiting_ = processor;
    settings_ = settings;
    return true;
}

bool FakeLiveSession::finishStart() {
    if (waiting_ == nullptr) return false;
    Osp::Core::LiveProcessor* p = waiting_;
    const Osp::Core::LiveSettings st = settings_;
    std::string error;
    // The result is dropped: true means only that a start was waiting, and a refusal shows up
    // through status().
    start(p, st, error);
    return true;
}

void FakeLiveSession::stop() {
    processor_ = nullptr;
    waiting_ = nullptr;
}

Osp::Core::LiveStatus FakeLiveSession::status() const {
    if (forcedStatus) return *forcedStatus;
    Osp::Core::LiveStatus st;
    if (waiting_ != nullptr) {
        st.state = Osp::Core::LiveState::STARTING;
        st.message = "Starting...";
    } else if (running()) {
        st.state = Osp::Core::LiveState::RUNNING;
    } else if (!lastError_.empty()) {
        // stop() keeps lastError_, so a refused start still reads as FAILED after it, until the
        // next start() or begin().
        st.state = Osp::Core::LiveState::FAILED;
        st.message = lastError_;
    }
    return st;
}

bool FakeLiveSession::setMonitor(bool on) {
    if (on && monitorFails) {
        monitor_ = false;
        return false;
    }
    monitor_ = on;
    return true;
}

std::vector<float> FakeLiveSession::feed(const std::vector<float>& in) {
    std::vector<float> out(in.size(), 0.0f);
    if (processor_ == nullptr || in.empty()) return out;
    processor_->process(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
    counters_.frames += in.size();
    return out;
}

} // namespace Osp::Testhost

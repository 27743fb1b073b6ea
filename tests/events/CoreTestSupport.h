#pragma once
// Listeners and states that record what reaches them, for the scheduler and state tests.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Osp/System/SystemTime.h"
#include "events/Event.h"
#include "events/Listener.h"
#include "events/State.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "fmk/System.h"
#include "fmk/Vector.h"
#include "screens/TfMidlet.h"

using Osp::Base::String;

// One delivered event as a line of text: "who:Type" or "who:Type/SubType", plus "#n" for a
// non-null payload (a tag) and "@x,y" for a pointer release.
inline std::string describe(const std::string& who, Event* ev) {
    std::string s = who;
    s.append(1, ':').append(ev->type->ToUtf8());
    if (ev->subType) s.append(1, '/').append(ev->subType->ToUtf8());
    if (ev->data) s.append(1, '#').append(std::to_string(reinterpret_cast<std::uintptr_t>(ev->data)));
    if (ev->type == Tf::EV_T_POINTER_RELEASE)
        s.append(1, '@').append(std::to_string(ev->packedX())).append(1, ',').append(std::to_string(ev->packedY()));
    return s;
}

// A subscription array made the way the application makes them.
inline String** makeKeys(std::initializer_list<String*> keys) {
    String** arr = newArr<String*>(static_cast<std::int32_t>(keys.size()));
    std::int32_t i = 0;
    for (String* k : keys) arr[i++] = k;
    return arr;
}

class RecordingListener : public Listener {
public:
    RecordingListener(std::string name, String** subs, std::vector<std::string>* log)
        : name_(std::move(name)), subs_(subs), log_(log) {}
    ~RecordingListener() override { deleteArrFunc(subs_); }

    void onEvent(Event* ev) override {
        log_->push_back(describe(name_, ev));
        if (onEventHook) onEventHook(ev);
    }
    String** getSubscriptions() override { return subs_; }

    std::function<void(Event*)> onEventHook;

private:
    std::string name_;
    String** subs_;
    std::vector<std::string>* log_;
};

class RecordingState : public State {
public:
    RecordingState(std::string name, String** subs, std::vector<std::string>* log)
        : name_(std::move(name)), subs_(subs), log_(log) {}
    ~RecordingState() override { deleteArrFunc(subs_); }

    void onEvent(Event* ev) override {
        log_->push_back(describe(name_, ev));
        if (onEventHook) onEventHook(ev);
    }
    String** getSubscriptions() override { return subs_; }
    void onEnter() override {
        enterCount++;
        log_->push_back(name_ + ".enter");
        if (onEnterHook) onEnterHook();
    }
    void onExit() override {
        log_->push_back(name_ + ".exit");
        if (onExitHook) onExitHook();
    }

    std::function<void(Event*)> onEventHook;
    std::function<void()> onEnterHook;
    std::function<void()> onExitHook;
    int enterCount = 0;

private:
    std::string name_;
    String** subs_;
    std::vector<std::string>* log_;
};

// Brings the scheduler and the state machine up on a virtual clock and down again afterwards.
class CoreFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t START_MS = 100000;

    void SetUp() override {
        Osp::System::SystemTime::SetTestClock(START_MS);
        TfMidlet::static_ctors({"Tf", "State"});
    }
    void TearDown() override {
        TfMidlet::static_dtors({"Tf", "State"});
        Osp::System::SystemTime::UseRealClock();
    }

    static void advance(std::int64_t ms) { Osp::System::SystemTime::AdvanceTestClock(ms); }
    static void steps(int n) {
        for (int i = 0; i < n; i++) Tf::dispatchStep();
    }
    // Number of pending events, checking on the way that the links agree in both directions and
    // that the due times never decrease.
    static int pendingChecked() {
        int n = 0;
        Event* prev = nullptr;
        for (Event* ev = Tf::firstEvent; ev; ev = ev->next) {
            EXPECT_EQ(ev->prev, prev);
            if (prev) {
                EXPECT_LE(prev->time, ev->time);
            }
            prev = ev;
            n++;
        }
        return n;
    }
    // A payload that tells events apart (never dereferenced).
    static GnoObject* tag(std::uintptr_t n) { return reinterpret_cast<GnoObject*>(n); }

    std::vector<std::string> log;
};

// The state machine: the setState protocol, what the current state receives, and transitions
// from inside delivery, entry actions and pause handlers.

#include "CoreTestSupport.h"
#include "screens/GameInterface.h"

namespace {

using Strings = std::vector<std::string>;

// Fixture that owns the states a test switches between, plus two event types outside Tf's standard
// set. The recording states write to the inherited log, so one comparison covers a whole sequence
// of exits, entries and deliveries.
class StateTest : public CoreFixture {
protected:
    // The base runs first, so that Tf and State are up before a test builds a state from Tf's
    // keys. Events are matched by key object, so a test must schedule with the same timeOut
    // pointer it put in the subscription array.
    void SetUp() override {
        CoreFixture::SetUp();
        timeOut = new String("TimeOut");
        endOfMedia = new String("EndOfMedia");
    }
    void TearDown() override {
        // The current state is freed here while State::currState may still point to it. The class
        // finalisers that run next must therefore not call its exit action, which
        // ClassFinaliserForgetsTheStateWithoutExit checks.
        states.clear();
        CoreFixture::TearDown();
        // Deleted after the scheduler is down, because events still pending may hold these
        // pointers as their type.
        delete timeOut;
        delete endOfMedia;
        // A test that ends the application clears this global; without the reset, later tests in
        // the same process would start with it false.
        GameInterface::Active = true;
    }
    // Builds a fresh array on every call, with the extra keys after the seven standard ones. The
    // array passes to the RecordingState that receives it, whose destructor releases it, so two
    // states must not share one.
    String** allStd(std::initializer_list<String*> extra = {}) {
        std::vector<String*> keys{Tf::EV_T_SYS_PAUSE, Tf::EV_T_SYS_RESUME,  Tf::EV_T_SYS_DISPOSE,
                                  Tf::EV_T_KEY_PRESS, Tf::EV_T_KEY_RELEASE, Tf::EV_T_POINTER_RELEASE,
                                  Tf::EV_T_UPDATE};
        keys.insert(keys.end(), extra);
        String** arr = newArr<String*>(static_cast<std::int32_t>(keys.size()));
        for (std::size_t i = 0; i < keys.size(); i++) arr[i] = keys[i];
        return arr;
    }
    // Null subs means the full standard set here, unlike in the scheduler tests, where it means no
    // subscription. The returned pointer stays valid until TearDown: when the vector grows it
    // moves the unique_ptrs, not the states.
    RecordingState* make(const std::string& name, String** subs = nullptr) {
        states.emplace_back(new RecordingState(name, subs ? subs : allStd(), &log));
        return states.back().get();
    }

    String* timeOut = nullptr;
    String* endOfMedia = nullptr;
    std::vector<std::unique_ptr<RecordingState>> states;
};

TEST_F(StateTest, FirstSwitchOnlyEnters) {
    RecordingState* a = make("A");
    // The two flags ask for pending key events and pending Update events to be dropped, in that
    // order.
    State::setState(a, true, true);
    EXPECT_EQ(log, (Strings{"A.enter"}));
    EXPECT_EQ(State::currState, a);
    ASSERT_EQ(Tf::listeners->size(), 1);
    EXPECT_EQ(Tf::listeners->elementAt(0), a);
}

TEST_F(StateTest, SwitchExitsOldStateBeforeEnteringNew) {
    RecordingState* a = make("A");
    RecordingState* b = make("B");
    State::setState(a, true, true);
    // The old state is no longer registered when its exit action runs, and the new one is
    // registered and current when its entry action runs.
    a->onExitHook = [&] {
        EXPECT_FALSE(Tf::listeners->contains(a));
        // The current state changes between the two actions: an exit action still sees its own
        // state, an entry action sees the new one.
        EXPECT_EQ(State::currState, a);
    };
    b->onEnterHook = [&] {
        EXPECT_EQ(State::currState, b);
        EXPECT_TRUE(Tf::listeners->contains(b));
    };
    State::setState(b, true, true);
    EXPECT_EQ(log, (Strings{"A.enter", "A.exit", "B.enter"}));
    ASSERT_EQ(Tf::listeners->size(), 1);
    EXPECT_EQ(Tf::listeners->elementAt(0), b);
}

struct DropCase {
    const char* name;
    bool dropKeys;
    bool dropUpdates;
    Strings delivered; // to the new state, in order
};

class StateDropTest : public StateTest, public ::testing::WithParamInterface<DropCase> {};

// Five events are due at once when the switch happens, and the flags decide which of them reach B.
// With dropKeys alone the press and the release go, leaving Update, TimeOut and PointerRelease in
// their scheduling order.
TEST_P(StateDropTest, DropsPendingInputAndTimersAsAsked) {
    const DropCase& c = GetParam();
    RecordingState* a = make("A");
    // B subscribes to timeOut so that its survival shows in the log; an event nobody subscribes to
    // would vanish without a trace.
    RecordingState* b = make("B", allStd({timeOut}));
    State::setState(a, true, true);
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_LEFT, nullptr, 0);
    Tf::schedEvent(Tf::EV_T_KEY_RELEASE, Tf::EV_ST_KEY_LEFT, nullptr, 0);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::schedEvent(timeOut, nullptr, nullptr, 0);
    Tf::schedPointer(Tf::EV_T_POINTER_RELEASE, 1, 2, 0);
    State::setState(b, c.dropKeys, c.dropUpdates);
    log.clear();
    // One step more than the five events, to show that nothing follows the expected lines.
    steps(6);
    EXPECT_EQ(log, c.delivered);
}

// TimeOut and PointerRelease stand in all four rows: neither flag touches custom timers or touch
// input.
INSTANTIATE_TEST_SUITE_P(
    Flags, StateDropTest,
    ::testing::Values(DropCase{"Both", true, true, {"B:TimeOut", "B:PointerRelease@1,2"}},
                      DropCase{"KeysOnly", true, false, {"B:Update", "B:TimeOut", "B:PointerRelease@1,2"}},
                      DropCase{"UpdatesOnly",
                               false,
                               true,
                               {"B:KeyPress/KeyLeft", "B:KeyRelease/KeyLeft", "B:TimeOut", "B:PointerRelease@1,2"}},
                      DropCase{"Neither",
                               false,
                               false,
                               {"B:KeyPress/KeyLeft", "B:KeyRelease/KeyLeft", "B:Update", "B:TimeOut",
                                "B:PointerRelease@1,2"}}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(StateTest, OnlyTheCurrentStateReceivesAndOnlyWhatItSubscribes) {
    RecordingState* a = make("A");
    RecordingState* b = make("B");
    State::setState(a, true, true);
    State::setState(b, true, true);
    log.clear();
    Tf::schedEvent(timeOut, nullptr, nullptr, 0);
    Tf::schedEvent(endOfMedia, nullptr, nullptr, 0);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    // An event without a subscriber still uses up its step, so the Update behind the two custom
    // events is reached at the third.
    steps(3);
    EXPECT_EQ(log, (Strings{"B:Update"}));
    EXPECT_EQ(Tf::firstEvent, nullptr);
}

// A switches to B while it is handling a key press. B is registered by then and subscribes to
// KeyPress, yet does not get that press, because the delivery under way is not widened to new
// listeners.
TEST_F(StateTest, SwitchFromInsideDeliveryReachesOnlyTheOldState) {
    RecordingState* a = make("A");
    RecordingState* b = make("B");
    a->onEventHook = [&](Event* ev) {
        if (ev->type == Tf::EV_T_KEY_PRESS) State::setState(b, true, true);
    };
    // Scheduled from the entry action, this timer outlives the switch although dropUpdates is
    // true: pending events are dropped before the entry action runs. Tags 1 and 2 tell A's timer
    // from B's in the log.
    b->onEnterHook = [] { Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(2), 10); };
    State::setState(a, true, true);
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_MSK, nullptr, 0);
    Tf::schedEvent(Tf::EV_T_KEY_RELEASE, Tf::EV_ST_KEY_MSK, nullptr, 0); // queued for A
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(1), 0);                 // A's timer
    Tf::dispatchStep();
    advance(10);
    steps(3);
    EXPECT_EQ(log, (Strings{"A.enter", "A:KeyPress/KeyMsk", "A.exit", "B.enter", "B:Update#2"}));
}

TEST_F(StateTest, EntryActionMaySwitchAtOnce) {
    // An entry action that fails switches straight to an error screen.
    RecordingState* a = make("A");
    RecordingState* b = make("B");
    RecordingState* err = make("Err");
    State::setState(a, true, true);
    // The inner switch runs to its end inside the outer one. The outer call must not touch the
    // current state after the entry action, or Err would be replaced by B.
    b->onEnterHook = [&] { State::setState(err, true, true); };
    State::setState(b, true, true);
    EXPECT_EQ(log, (Strings{"A.enter", "A.exit", "B.enter", "B.exit", "Err.enter"}));
    EXPECT_EQ(State::currState, err);
    ASSERT_EQ(Tf::listeners->size(), 1);
    EXPECT_EQ(Tf::listeners->elementAt(0), err);
}

TEST_F(StateTest, PauseHandlerSwitchesDuringThePause) {
    RecordingState* rec = make("Rec", allStd({timeOut}));
    RecordingState* opt = make("Opt");
    rec->onEventHook = [&](Event* ev) {
        // SysPause is delivered from within setPaused, so the switch is complete when that call
        // returns; the pause itself stays in force.
        if (ev->type == Tf::EV_T_SYS_PAUSE) State::setState(opt, true, true);
    };
    State::setState(rec, true, true);
    Tf::schedEvent(timeOut, nullptr, nullptr, 20000); // not dropped by the switch
    Tf::setPaused(true);
    EXPECT_EQ(State::currState, opt);
    EXPECT_TRUE(Tf::isPaused());
    Tf::dispatchStep();
    // SysResume goes to whoever is registered now, so Opt gets it without having seen the
    // SysPause.
    Tf::setPaused(false);
    // The clock stood still during the pause, so the TimeOut is due exactly 20000 ms after it was
    // scheduled.
    advance(20000);
    Tf::dispatchStep(); // Opt does not subscribe to TimeOut: dropped
    EXPECT_EQ(log, (Strings{"Rec.enter", "Rec:SysPause", "Rec.exit", "Opt.enter", "Opt:SysResume"}));
    EXPECT_EQ(Tf::firstEvent, nullptr);
}

TEST_F(StateTest, ReenteringKeepsTheSameObject) {
    RecordingState* opt = make("Opt");
    RecordingState* play = make("Play");
    State::setState(opt, true, true);
    State::setState(play, true, true);
    State::setState(opt, true, true);
    // Switching away leaves the state object alive, so its members, such as this count, carry over
    // to the next entry.
    EXPECT_EQ(opt->enterCount, 2);
    EXPECT_EQ(State::currState, opt);
    EXPECT_EQ(Tf::listeners->size(), 1);
}

// A switch to the same state is not skipped: the exit action runs, then the entry action, and the
// state ends up registered once.
TEST_F(StateTest, SwitchToTheCurrentStateExitsAndEntersIt) {
    RecordingState* a = make("A");
    State::setState(a, true, true);
    State::setState(a, true, true);
    EXPECT_EQ(log, (Strings{"A.enter", "A.exit", "A.enter"}));
    EXPECT_EQ(Tf::listeners->size(), 1);
}

TEST_F(StateTest, EndingTheApplicationTurnsEveryStepIntoSysDispose) {
    RecordingState* a = make("A");
    a->onEventHook = [](Event* ev) {
        if (ev->subType == Tf::EV_ST_KEY_RSK) {
            GameInterface::Active = false;
            Tf::dispose();
        }
    };
    State::setState(a, true, true);
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_RSK, nullptr, 0);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    // The first step delivers the key press, whose handler disposes. The other two deliver
    // SysDispose, and the pending Update is not served although it is due.
    steps(3);
    EXPECT_FALSE(GameInterface::Active);
    EXPECT_EQ(log, (Strings{"A.enter", "A:KeyPress/KeyRsk", "A:SysDispose", "A:SysDispose"}));
}

TEST_F(StateTest, ClassFinaliserForgetsTheStateWithoutExit) {
    RecordingState* a = make("A");
    State::setState(a, true, true);
    State::static_dtor();
    EXPECT_EQ(State::currState, nullptr);
    EXPECT_EQ(log, (Strings{"A.enter"}));
}

} // namespace

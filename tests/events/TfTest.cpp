// The event scheduler: ordering, one event per dispatch step, delivery by subscription, pause,
// dispose and the live receiver list.

#include <climits>

#include "CoreTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Fixture whose listeners are registered with Tf as they are made and write to the shared log. The
// order in which a test makes them is therefore the order in which they receive.
class TfTest : public CoreFixture {
protected:
    // A listener of every standard type, registered.
    RecordingListener* makeAll(const std::string& name) {
        auto* l = new RecordingListener(
            name,
            makeKeys({Tf::EV_T_SYS_PAUSE, Tf::EV_T_SYS_RESUME, Tf::EV_T_SYS_DISPOSE, Tf::EV_T_KEY_PRESS,
                      Tf::EV_T_KEY_RELEASE, Tf::EV_T_POINTER_RELEASE, Tf::EV_T_UPDATE}),
            &log);
        // The fixture keeps ownership and Tf::listeners holds the bare pointer, so unregistering a
        // listener does not free it.
        owned.emplace_back(l);
        Tf::registerListener(l);
        return l;
    }
    // Takes over subs, which the listener's destructor releases. Null is allowed and means that
    // the listener receives nothing.
    RecordingListener* make(const std::string& name, String** subs) {
        auto* l = new RecordingListener(name, subs, &log);
        owned.emplace_back(l);
        Tf::registerListener(l);
        return l;
    }
    // Freed with the fixture object, after TearDown, so the listeners still exist while the
    // scheduler shuts down.
    std::vector<std::unique_ptr<RecordingListener>> owned;
};

struct OrderCase {
    const char* name;
    // Milliseconds from the moment of scheduling; a negative value gives a due time in the past.
    // Tags count from 1, since a tag of 0 would be a null payload and would not show in the log.
    std::vector<std::int32_t> delays; // event i carries the tag i
    Strings expected;
};

class TfOrderTest : public TfTest, public ::testing::WithParamInterface<OrderCase> {};

// The pending list is kept sorted by due time, and a new event goes behind those with the same
// time. For delays 50, 10, 50, 10, 30 the order is events 2 and 4 (10 ms), 5 (30 ms), then 1 and 3
// (50 ms).
TEST_P(TfOrderTest, DeliversByDueTimeThenSchedulingOrder) {
    makeAll("L");
    const OrderCase& c = GetParam();
    for (std::size_t i = 0; i < c.delays.size(); i++)
        Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(static_cast<std::uint32_t>(i + 1)), c.delays[i]);
    EXPECT_EQ(pendingChecked(), static_cast<int>(c.delays.size()));
    // Far beyond the longest delay in the table, so every event is due and the order comes from
    // the list alone.
    advance(10000);
    // Two steps more than there are events, so that a second delivery of one of them would show in
    // the log.
    steps(static_cast<int>(c.delays.size()) + 2);
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(Tf::firstEvent, nullptr);
}

// In NegativeDelayFirst the clock stands at 100000, so the third event is due at 99900 and goes
// ahead of those due at 100000 and 100005. NewHeadThenTail inserts before the head, at the tail
// and before the head again.
INSTANTIATE_TEST_SUITE_P(
    Cases, TfOrderTest,
    ::testing::Values(
        OrderCase{"EqualDueTimesFifo", {0, 0, 0}, {"L:Update#1", "L:Update#2", "L:Update#3"}},
        OrderCase{"Ascending", {10, 20, 30}, {"L:Update#1", "L:Update#2", "L:Update#3"}},
        OrderCase{"Descending", {30, 20, 10}, {"L:Update#3", "L:Update#2", "L:Update#1"}},
        OrderCase{"EqualAmongOthers",
                  {50, 10, 50, 10, 30},
                  {"L:Update#2", "L:Update#4", "L:Update#5", "L:Update#1", "L:Update#3"}},
        OrderCase{"NegativeDelayFirst", {0, 5, -100}, {"L:Update#3", "L:Update#1", "L:Update#2"}},
        OrderCase{"NewHeadThenTail", {20, 10, 30, 5}, {"L:Update#4", "L:Update#2", "L:Update#1", "L:Update#3"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// All three events are due at once, yet a step serves one and leaves the rest, so the pending
// count goes 2, 1, 0. The further step on the empty list does nothing.
TEST_F(TfTest, HandsOutOneDueEventPerStep) {
    makeAll("L");
    for (int i = 1; i <= 3; i++) Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(i), 0);
    for (int i = 1; i <= 3; i++) {
        Tf::dispatchStep();
        ASSERT_EQ(log.size(), static_cast<std::size_t>(i));
        EXPECT_EQ(pendingChecked(), 3 - i);
    }
    Tf::dispatchStep();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TfTest, HeadThatIsNotDueStays) {
    makeAll("L");
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 100);
    // One millisecond short of the due time: repeated steps neither serve the event nor remove it.
    advance(99);
    steps(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pendingChecked(), 1);
    // An event is due as soon as the clock equals its time; it need not be past it.
    advance(1);
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"L:Update"}));
}

TEST_F(TfTest, EventOfUnsubscribedTypeIsDroppedWithoutDelivery) {
    make("K", makeKeys({Tf::EV_T_KEY_PRESS}));
    make("N", nullptr); // subscribes to nothing
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_LEFT, nullptr, 0);
    // The Update has no receiver but still takes up this step; the scheduler does not go on to the
    // KeyPress that is also due.
    Tf::dispatchStep();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pendingChecked(), 1); // the Update is gone
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"K:KeyPress/KeyLeft"}));
}

// Receivers are picked by walking the listeners in registration order. The order of keys inside a
// subscription array has no effect: A names KeyPress before Update and still comes last both
// times.
TEST_F(TfTest, DeliversToSubscribersInRegistrationOrder) {
    make("B", makeKeys({Tf::EV_T_UPDATE, Tf::EV_T_KEY_PRESS}));
    make("K", makeKeys({Tf::EV_T_KEY_PRESS}));
    make("A", makeKeys({Tf::EV_T_KEY_PRESS, Tf::EV_T_UPDATE}));
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, nullptr, nullptr, 0);
    steps(2);
    EXPECT_EQ(log, (Strings{"B:Update", "A:Update", "B:KeyPress", "K:KeyPress", "A:KeyPress"}));
}

TEST_F(TfTest, KeysMatchByIdentityNotText) {
    // Same text as Tf's key but another object. Subscriptions must hold the very pointer that the
    // event is scheduled with.
    String lookalike("Update");
    make("L", makeKeys({&lookalike}));
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::dispatchStep();
    EXPECT_TRUE(log.empty());
}

TEST_F(TfTest, RegistrationHasNoDuplicatesAndReportsUnknownListeners) {
    RecordingListener* a = makeAll("A");
    // Not registered, so asking to unregister it must return false and leave the list as it was.
    RecordingListener stranger("S", nullptr, &log);
    // Registering twice keeps a single entry; a second one would make the listener receive each
    // event twice.
    Tf::registerListener(a);
    EXPECT_EQ(Tf::listeners->size(), 1);
    EXPECT_FALSE(Tf::unregisterListener(&stranger));
    EXPECT_EQ(Tf::listeners->size(), 1);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"A:Update"})); // delivered once
    EXPECT_TRUE(Tf::unregisterListener(a));
    EXPECT_FALSE(Tf::unregisterListener(a));
    EXPECT_EQ(Tf::listeners->size(), 0);
}

// One call to unschedule and the events that should survive it. The numbers in remaining are the
// tags given in the test body.
struct UnscheduleCase {
    const char* name;
    bool useKeyPress;  // unschedule KeyPress (else Update)
    int subType;       // 0: null, 1: KeyLeft, 2: a different object with the text "KeyLeft"
    Strings remaining; // what is delivered afterwards
};

class TfUnscheduleTest : public TfTest, public ::testing::WithParamInterface<UnscheduleCase> {};

// The KeyLeft presses sit at the head and the tail and another press in the middle, so removal has
// to mend the links at each kind of position.
TEST_P(TfUnscheduleTest, RemovesMatchingEventsOnly) {
    makeAll("L");
    const UnscheduleCase& c = GetParam();
    String otherLeft("KeyLeft");
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_LEFT, tag(1), 0); // head
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(2), 0);
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_RIGHT, tag(3), 0); // middle
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, nullptr, tag(4), 0);
    Tf::schedEvent(Tf::EV_T_KEY_RELEASE, Tf::EV_ST_KEY_LEFT, tag(5), 0);
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_LEFT, tag(6), 0); // tail
    // As an argument, a null subtype matches any subtype of the given type. Otherwise the subtype
    // is compared by object, so otherLeft matches no event in spite of its text.
    String* sub = c.subType == 0 ? nullptr : c.subType == 1 ? Tf::EV_ST_KEY_LEFT : &otherLeft;
    Tf::unschedule(c.useKeyPress ? Tf::EV_T_KEY_PRESS : Tf::EV_T_UPDATE, sub);
    // Walks the list in both directions before anything is served, so a link left wrong by the
    // removal is found here and not through a later delivery.
    EXPECT_EQ(pendingChecked(), static_cast<int>(c.remaining.size()));
    steps(8);
    EXPECT_EQ(log, c.remaining);
}

// KeyPressAnySubType removes events 1, 3, 4 and 6. KeyPressLeftOnly removes 1 and 6 and keeps 4:
// an event with a null subtype does not match a request for a particular one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TfUnscheduleTest,
    ::testing::Values(UnscheduleCase{"KeyPressAnySubType", true, 0, {"L:Update#2", "L:KeyRelease/KeyLeft#5"}},
                      UnscheduleCase{"KeyPressLeftOnly",
                                     true,
                                     1,
                                     {"L:Update#2", "L:KeyPress/KeyRight#3", "L:KeyPress#4", "L:KeyRelease/KeyLeft#5"}},
                      UnscheduleCase{"SameTextOtherObject",
                                     true,
                                     2,
                                     {"L:KeyPress/KeyLeft#1", "L:Update#2", "L:KeyPress/KeyRight#3", "L:KeyPress#4",
                                      "L:KeyRelease/KeyLeft#5", "L:KeyPress/KeyLeft#6"}},
                      UnscheduleCase{"Update",
                                     false,
                                     0,
                                     {"L:KeyPress/KeyLeft#1", "L:KeyPress/KeyRight#3", "L:KeyPress#4",
                                      "L:KeyRelease/KeyLeft#5", "L:KeyPress/KeyLeft#6"}}),
    [](const ::testing::TestParamInfo<UnscheduleCase>& info) { return std::string(info.param.name); });

TEST_F(TfTest, UnscheduleOfEverythingEmptiesTheList) {
    // Due after 0, 10, 20 and 30 ms: unschedule also takes events whose time has not come.
    for (int i = 0; i < 4; i++) Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, i * 10);
    Tf::unschedule(Tf::EV_T_UPDATE, nullptr);
    EXPECT_EQ(Tf::firstEvent, nullptr);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0); // the list is usable again
    EXPECT_EQ(pendingChecked(), 1);
}

// Resuming moves pending events later by the length of the pause. 1000 of the 3000 ms pass before
// it, so 2000 remain after it, however long it lasts.
TEST_F(TfTest, PauseKeepsTheRemainingDelay) {
    makeAll("L");
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 3000);
    advance(1000);
    Tf::setPaused(true);
    advance(5000);
    steps(2); // paused: nothing is served even though 6000 ms have passed
    Tf::setPaused(false);
    EXPECT_EQ(log, (Strings{"L:SysPause", "L:SysResume"}));
    advance(1999); // 7999 ms after scheduling
    Tf::dispatchStep();
    EXPECT_EQ(log.size(), 2u);
    advance(1); // 8000 ms
    Tf::dispatchStep();
    EXPECT_EQ(log.back(), "L:Update");
}

// The shift is the whole pause even for an event scheduled in the middle of it. This one was asked
// for with 100 ms but comes 600 ms after the resume: the 500 ms of pause before it was scheduled,
// plus its delay.
TEST_F(TfTest, EventScheduledWhilePausedIsShiftedByTheWholePause) {
    makeAll("L");
    Tf::setPaused(true);
    advance(500);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 100); // due at pause start + 600
    advance(1500);
    Tf::setPaused(false); // the pause lasted 2000 ms: now due at pause start + 2600
    advance(599);
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"L:SysPause", "L:SysResume"}));
    advance(1);
    Tf::dispatchStep();
    EXPECT_EQ(log.back(), "L:Update");
}

// The events are delivered inside setPaused itself, without a dispatch step, and a call that does
// not change the pause state delivers nothing.
TEST_F(TfTest, PauseAndResumeAreDeliveredOncePerChange) {
    makeAll("L");
    Tf::setPaused(false); // running already: nothing
    EXPECT_TRUE(log.empty());
    Tf::setPaused(true);
    Tf::setPaused(true);
    EXPECT_TRUE(Tf::isPaused());
    EXPECT_EQ(log, (Strings{"L:SysPause"}));
    Tf::setPaused(false);
    Tf::setPaused(false);
    EXPECT_FALSE(Tf::isPaused());
    EXPECT_EQ(log, (Strings{"L:SysPause", "L:SysResume"}));
}

TEST_F(TfTest, PausedStepSelectsPauseReceiversAndDeliversNothing) {
    makeAll("A");
    make("U", makeKeys({Tf::EV_T_UPDATE}));
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::setPaused(true);
    // Removes the SysPause line that A got from setPaused, so the log shows just what the step
    // does.
    log.clear();
    Tf::dispatchStep();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pendingChecked(), 1);
    // A alone: U does not subscribe to SysPause, and the pending Update, for which U would
    // qualify, does not count while paused.
    ASSERT_EQ(Tf::receivers->size(), 1);
    EXPECT_EQ(Tf::receivers->elementAt(0), Tf::listeners->elementAt(0));
}

TEST_F(TfTest, DisposeResumesOnceThenDeliversSysDisposeAtEveryStep) {
    makeAll("L");
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, nullptr, nullptr, 50);
    Tf::setPaused(true);
    // Dispose ends the pause by itself and delivers the SysResume before it returns, so listeners
    // see the pause closed before the first SysDispose.
    Tf::dispose();
    EXPECT_TRUE(Tf::isDisposed);
    EXPECT_FALSE(Tf::isPaused());
    advance(1000);
    // Both pending events are due by now, yet each step delivers SysDispose instead and leaves
    // them in the list.
    steps(3);
    EXPECT_EQ(log, (Strings{"L:SysPause", "L:SysResume", "L:SysDispose", "L:SysDispose", "L:SysDispose"}));
    // The pending events are never served again; the class finaliser frees them.
    EXPECT_EQ(pendingChecked(), 2);
}

TEST_F(TfTest, DisposeWhileRunningDeliversNoResume) {
    makeAll("L");
    Tf::dispose();
    // Dispose outranks the pause: the next step delivers SysDispose although the scheduler is
    // paused.
    Tf::setPaused(true); // a pause after dispose is still reported, but serving stays off
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"L:SysPause", "L:SysDispose"}));
}

TEST_F(TfTest, ReceiverThatPausesChangesTheRestOfTheDelivery) {
    // A and C want Update and SysPause, B only Update. A pauses during the Update: the receiver
    // list is rebuilt for SysPause (A, C), so the Update delivery goes on at its second place with
    // C, and B never sees it.
    RecordingListener* a = make("A", makeKeys({Tf::EV_T_UPDATE, Tf::EV_T_SYS_PAUSE}));
    make("B", makeKeys({Tf::EV_T_UPDATE}));
    make("C", makeKeys({Tf::EV_T_SYS_PAUSE, Tf::EV_T_UPDATE}));
    // The pause is delivered in the middle of the Update, so C gets SysPause before the Update
    // that led to it. A handler that pauses can thus keep later listeners from seeing the event in
    // hand.
    a->onEventHook = [](Event* ev) {
        if (ev->type == Tf::EV_T_UPDATE) Tf::setPaused(true);
    };
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"A:Update", "A:SysPause", "C:SysPause", "C:Update"}));
}

TEST_F(TfTest, EventScheduledDuringDeliveryWaitsForTheNextStep) {
    RecordingListener* l = makeAll("L");
    l->onEventHook = [](Event* ev) {
        // The null test lets the untagged event alone schedule a follow-up. Without it, event 7
        // would schedule another of its kind at every step.
        if (ev->data == nullptr) Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(7), 0);
    };
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"L:Update"}));
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"L:Update", "L:Update#7"}));
}

TEST_F(TfTest, ListenerMayUnscheduleFromInsideDelivery) {
    RecordingListener* l = makeAll("L");
    // Runs while event 1 is being delivered and removes events 2 and 3, so the remaining two steps
    // find an empty list. Delivery must not rely on a neighbouring event still being there after a
    // handler returns.
    l->onEventHook = [](Event*) { Tf::unschedule(Tf::EV_T_UPDATE, nullptr); };
    for (int i = 1; i <= 3; i++) Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(i), 0);
    steps(3);
    EXPECT_EQ(log, (Strings{"L:Update#1"}));
    EXPECT_EQ(Tf::firstEvent, nullptr);
}

TEST_F(TfTest, DueTimesNearTheTopOfTheClockRange) {
    // About 24.8 days of uptime: the 32-bit clock is just short of its wrap.
    Osp::System::SystemTime::SetTestClock(INT32_MAX - 5000);
    makeAll("L");
    // Due at INT32_MAX - 3000, while the event scheduled next is due at INT32_MAX - 4000 and must
    // go in front of it. Both times still fit in 32 bits, so a plain comparison orders them.
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(2), 2000);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(1), 1000);
    advance(1000);
    Tf::dispatchStep();
    advance(1000);
    Tf::dispatchStep();
    EXPECT_EQ(log, (Strings{"L:Update#1", "L:Update#2"}));
}

TEST_F(TfTest, APointerEventCarriesItsPointWholeBesideThePayload) {
    // Off the screen on every side and beyond 16 bits: neither coordinate spills into the other.
    const std::int32_t points[][2] = {{239, 319}, {0, 0},    {50, -80},       {-1, -1},        {-80, 50},
                                      {239, -1},  {-1, 319}, {70000, -70000}, {-32769, 65536}, {INT32_MIN, INT32_MAX}};
    // With equal due times the events stay in scheduling order, so the walk below can compare them
    // with the table by index.
    for (const auto& p : points) Tf::schedPointer(Tf::EV_T_POINTER_RELEASE, p[0], p[1], 0);
    std::size_t i = 0;
    for (Event* ev = Tf::firstEvent; ev; ev = ev->next, i++) {
        // Stops before reading past the end of the table if the list holds more events than were
        // scheduled here.
        ASSERT_LT(i, std::size(points));
        EXPECT_EQ(ev->type, Tf::EV_T_POINTER_RELEASE);
        EXPECT_EQ(ev->subType, nullptr);
        EXPECT_EQ(ev->data, nullptr);
        EXPECT_EQ(ev->packedX(), points[i][0]) << i;
        EXPECT_EQ(ev->packedY(), points[i][1]) << i;
    }
    // The loop would also pass on a list that is too short, so the count is checked as well.
    EXPECT_EQ(i, std::size(points));
    // Every other event has no point.
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, tag(5), 0);
    // The tagged event has the same due time as the pointer events and was scheduled last, so it
    // is at the tail.
    Event* last = Tf::firstEvent;
    while (last->next) last = last->next;
    EXPECT_EQ(last->packedX(), 0);
    EXPECT_EQ(last->packedY(), 0);
}

// The list operations on bare events, without the scheduler. The events live on the stack, so
// detaching must change links and not free anything.
TEST(EventTest, LinkOperations) {
    Event a(nullptr, nullptr, nullptr, 1), b(nullptr, nullptr, nullptr, 2), c(nullptr, nullptr, nullptr, 3);
    a.insertAfterMe(&c);
    // Between a and c, which are linked already: both neighbours have to be redirected to b,
    // giving a, b, c.
    c.insertBeforeMe(&b);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.prev, &a);
    EXPECT_EQ(b.next, &c);
    EXPECT_EQ(c.prev, &b);
    // Joins the two neighbours and clears b's own links, so a detached event does not lead back
    // into the list.
    b.detachMe();
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.prev, &a);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(b.next, nullptr);
    a.detachMe(); // at the head: only the successor's link changes
    EXPECT_EQ(c.prev, nullptr);
    EXPECT_EQ(a.toString(), nullptr);
}

} // namespace

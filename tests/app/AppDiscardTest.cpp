// A take none of whose effects has been saved is never thrown away without asking: recording
// anew, quitting, closing the window and importing another file ask "Discard the recording?";
// No goes back with everything kept, Yes goes on with what was chosen.

#include <functional>

#include "AppTestSupport.h"

#include "screens/MessageAndQuit.h"
#include "screens/Process.h"

using namespace apptest;

namespace fs = std::filesystem;

namespace {

class AppDiscardTest : public AppTest {
public:
    // A fresh application on the play screen with a new take.
    void freshTake() {
        host.reset(); // one host at a time: it owns the process's file roots and clock
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        startToPlay();
    }
    bool importOther() {
        std::vector<std::int16_t> other = speech16k(1.0);
        return host->game()->importRecording(other.data(), static_cast<std::int32_t>(other.size()), 16000);
    }
    void save() {
        host->tap(LSK_X, SK_Y);
        activateRow(1, OPTIONS_ROWS_SAVE); // Save
        ASSERT_EQ(host->current(), G::stateSave);
        host->tap(MSK_X, SK_Y); // OK: the options
    }
};

struct Way {
    const char* what;
    State* (*from)(); // where the question is asked from, and No returns to
    std::function<void(AppDiscardTest&)> goTo;
    std::function<void(AppDiscardTest&)> choose;
    // What Yes leads to: a screen, or (null) the end of the application.
    State* (*then)();
};

State* options() { return G::stateOptions; }
State* play() { return G::statePlay; }
State* record() { return G::stateRecord; }
State* live() { return G::stateLive; }
State* none() { return nullptr; }

const Way ways[] = {
    {"Record in the options", options, [](AppDiscardTest& t) { t.host->tap(LSK_X, SK_Y); },
     [](AppDiscardTest& t) { t.activateRow(0, OPTIONS_ROWS_SAVE); }, record},
    {"Quit on the play screen", play, [](AppDiscardTest&) {}, [](AppDiscardTest& t) { t.host->tap(RSK_X, SK_Y); },
     none},
    {"closing the window on the play screen", play, [](AppDiscardTest&) {}, [](AppDiscardTest& t) { t.host->close(); },
     none},
    {"closing the window in the options", options, [](AppDiscardTest& t) { t.host->tap(LSK_X, SK_Y); },
     [](AppDiscardTest& t) { t.host->close(); }, none},
    {"closing the window while playing", play, [](AppDiscardTest&) {},
     [](AppDiscardTest& t) {
         t.host->tap(MSK_X, SK_Y);
         ASSERT_EQ(t.host->current(), G::statePlaying);
         t.host->close();
         EXPECT_FALSE(t.host->audio().playbackRunning());
     },
     none},
    {"closing the window on the Live screen", live,
     [](AppDiscardTest& t) {
         t.host->tap(LSK_X, SK_Y);
         t.activateRow(t.optionsRows() - 1, t.optionsRows()); // Live, the last row
         ASSERT_EQ(t.host->current(), G::stateLive);
     },
     [](AppDiscardTest& t) { t.host->close(); }, none},
    {"importing another file", play, [](AppDiscardTest&) {}, [](AppDiscardTest& t) { EXPECT_TRUE(t.importOther()); },
     play},
};

// The answers: taps on the soft keys, and the keys F1 (Yes), F2 / Escape and Enter (No: the safe
// answer is the default) as the desktop maps them.
struct Answer {
    const char* what;
    bool yes;
    std::function<void(AppDiscardTest&)> give;
};
const Answer answers[] = {
    {"a tap on No", false, [](AppDiscardTest& t) { t.host->tap(RSK_X, SK_Y); }},
    {"F2 or Escape", false, [](AppDiscardTest& t) { t.host->key(GameInterface::KEY_RSK); }},
    {"a tap on Yes", true, [](AppDiscardTest& t) { t.host->tap(LSK_X, SK_Y); }},
    {"F1", true, [](AppDiscardTest& t) { t.host->key(GameInterface::KEY_LSK); }},
    {"Enter", false, [](AppDiscardTest& t) { t.host->key(GameInterface::KEY_MSK); }},
};

} // namespace

TEST_F(AppDiscardTest, EachWayOfLosingATakeAsksAndEachAnswerIsCarriedOutAtOnce) {
    for (const Way& w : ways) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(w.what) + ", " + a.what);
            freshTake();
            std::vector<char> take = appBytes("PlmLastRec.wav");
            w.goTo(*this);
            std::vector<std::uint32_t> before = host->picture();
            w.choose(*this);
            ASSERT_EQ(host->current(), G::stateAskDiscard);
            EXPECT_EQ(labels(), (Labels{Str::str_SK_YES, Res::Null, Str::str_SK_NO}));
            // Nothing answers but Yes and No: a pause, the middle of the bar, other keys.
            host->pause();
            host->resume();
            host->tap(MSK_X, 200);
            host->key(GameInterface::KEY_LEFT);
            EXPECT_EQ(host->current(), G::stateAskDiscard);
            a.give(*this);
            if (!a.yes) {
                ASSERT_TRUE(host->running());
                EXPECT_EQ(host->current(), w.from());
                EXPECT_EQ(appBytes("PlmLastRec.wav"), take);
                EXPECT_TRUE(G::takeAtRisk());
                EXPECT_TRUE(host->picture() == before); // painted anew at once
            } else if (w.then() == nullptr) {
                EXPECT_FALSE(host->running());
                EXPECT_FALSE(has("PlmLastRec.wav"));
            } else {
                host->advance(1000);
                ASSERT_TRUE(host->running());
                EXPECT_EQ(host->current(), w.then());
                if (w.then() == G::statePlay) {
                    EXPECT_NE(appBytes("PlmLastRec.wav"), take); // the import
                }
            }
        }
    }
}

TEST_F(AppDiscardTest, TheQuestionIsDrawnOverTheScreenItIsAskedFrom) {
    startToPlay();
    host->tap(RSK_X, SK_Y); // Quit
    ASSERT_EQ(host->current(), G::stateAskDiscard);
    EXPECT_TRUE(matchesRef(*host, "discard"));
}

TEST_F(AppDiscardTest, NoQuestionWhenNothingWouldBeLost) {
    // No take at all: Record and Quit go at once.
    startToOptions();
    activateRow(0, OPTIONS_ROWS);
    EXPECT_EQ(host->current(), G::stateRecord);
    host->tap(RSK_X, SK_Y); // Back
    host->close();
    EXPECT_FALSE(host->running());

    // A take one effect of which is saved: the other effects need not be.
    freshTake();
    host->key(GameInterface::KEY_RIGHT); // Robot
    save();
    EXPECT_FALSE(G::takeAtRisk());
    host->tap(RSK_X, SK_Y); // Back to Play
    host->key(GameInterface::KEY_RIGHT);
    EXPECT_TRUE(playToEnd()); // another effect, not saved
    EXPECT_TRUE(importOther());
    EXPECT_NE(host->current(), G::stateAskDiscard); // taken at once
    host->advance(1000);
    ASSERT_EQ(host->current(), G::statePlay);
    // The imported file is a new take, at risk again until saved.
    EXPECT_TRUE(G::takeAtRisk());
    save();
    host->tap(LSK_X, SK_Y);
    activateRow(0, OPTIONS_ROWS_SAVE); // Record
    EXPECT_EQ(host->current(), G::stateRecord);
}

TEST_F(AppDiscardTest, ClosingDuringAnEffectJobAsksAndNoReturnsToThePlayScreen) {
    startToPlay();
    host->key(GameInterface::KEY_RIGHT);
    pressMskOnly(); // Play: a job for Robot
    for (int i = 0; i < 4; i++) host->iterate();
    ASSERT_NE(dynamic_cast<Process*>(host->current()), nullptr);
    host->close();
    ASSERT_EQ(host->current(), G::stateAskDiscard);
    host->key(GameInterface::KEY_RSK);
    EXPECT_EQ(host->current(), G::statePlay);
    EXPECT_TRUE(playToEnd()); // a new job from the start
    EXPECT_EQ(G::getLastPlayedFx(), 1);
}

TEST_F(AppDiscardTest, ClosingWhileRecordingStopsAndAsksAboutTheTake) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        host.reset();
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        startToOptions();
        host->setMicrophone(speech16k(5));
        activateRow(0, OPTIONS_ROWS);
        host->tap(MSK_X, SK_Y); // Record
        host->advance(1600);
        ASSERT_EQ(host->current(), G::stateRecording);
        host->close();
        ASSERT_EQ(host->current(), G::stateAskDiscard);
        EXPECT_FALSE(host->audio().captureRunning());
        host->key(yes ? GameInterface::KEY_LSK : GameInterface::KEY_RSK);
        if (yes) {
            EXPECT_FALSE(host->running());
            EXPECT_FALSE(has("PlmLastRec.wav"));
            continue;
        }
        // No: the take up to the close is made ready and kept.
        host->advance(1000);
        ASSERT_EQ(host->current(), G::statePlay);
        EXPECT_TRUE(G::takeAtRisk());
        EXPECT_GE(appBytes("PlmLastRec.wav").size(), 44u + 2 * 8000);
    }
    // Before any sound has arrived there is nothing to ask about.
    host.reset();
    fs::remove_all(dir);
    host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
    startToOptions();
    host->setMicrophone(speech16k(5));
    activateRow(0, OPTIONS_ROWS);
    host->tap(MSK_X, SK_Y);
    host->close();
    EXPECT_FALSE(host->running());
}

TEST_F(AppDiscardTest, ClosingOverAMessageAsksUnlessTheMessageEndsTheApplication) {
    // What a close means on the screens that stand over the play screen with a take at risk.
    struct Case {
        const char* what;
        std::function<void(AppDiscardTest&)> show;
        State* (*no)(); // where No leads; null: the application ends at once, nothing asked
    };
    const Case cases[] = {
        {"an error that only tells",
         [](AppDiscardTest&) { MessageAndQuit::show(MessageAndQuit::FILE_ERROR, G::statePlay); }, play},
        {"an error that ends the application",
         [](AppDiscardTest&) { MessageAndQuit::show(MessageAndQuit::FOLDER_NOT_CREATED); }, none},
        {"a refused import",
         [](AppDiscardTest& t) {
             ASSERT_TRUE(t.host->game()->showImportRefused(GameInterface::ImportProblem::Empty, "a.wav"));
         },
         play},
        {"the discard question itself",
         [](AppDiscardTest& t) {
             t.host->tap(RSK_X, SK_Y); // Quit
             ASSERT_EQ(t.host->current(), G::stateAskDiscard);
         },
         play},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshTake();
        c.show(*this);
        host->iterate();
        State* shown = host->current();
        host->close();
        if (c.no() == nullptr) {
            EXPECT_FALSE(host->running());
            continue;
        }
        ASSERT_TRUE(host->running());
        ASSERT_EQ(host->current(), G::stateAskDiscard);
        if (shown == G::stateAskDiscard) {
            host->close(); // asked again: the question stays
            EXPECT_EQ(host->current(), G::stateAskDiscard);
        }
        host->key(GameInterface::KEY_RSK); // No
        EXPECT_EQ(host->current(), c.no());
        EXPECT_TRUE(G::takeAtRisk());
    }
}

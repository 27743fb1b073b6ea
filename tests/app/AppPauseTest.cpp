// Going to the background on each screen that has something running, and coming back.

#include "AppTestSupport.h"

#include "screens/Process.h"
#include "voice/WavProc.h"

using namespace apptest;

namespace {

class AppPauseTest : public AppTest {
protected:
    // Pauses, checks the screen shown during the pause, resumes and checks it again.
    void pauseAndResume(State* expected) {
        host->pause();
        EXPECT_TRUE(Tf::isPaused());
        EXPECT_EQ(host->current(), expected);
        host->resume();
        EXPECT_FALSE(Tf::isPaused());
        EXPECT_EQ(host->current(), expected);
    }
    // Presses Play (or the post-processing's Stop) and stops the loop a few steps into the job.
    Process* intoJob() {
        pressMskOnly();
        for (int i = 0; i < 4; i++) host->iterate();
        auto* job = dynamic_cast<Process*>(host->current());
        EXPECT_NE(job, nullptr);
        if (job != nullptr) {
            EXPECT_GT(job->proc->getLastProgress(), 0);
            EXPECT_LT(job->proc->getLastProgress(), 1024);
        }
        return job;
    }
};

} // namespace

TEST_F(AppPauseTest, BackOrPauseWhileWaitingToRecordReturnsToOptions) {
    startToOptions();
    const struct {
        const char* how;
        bool pause;
    } ways[] = {{"Back", false}, {"pause", true}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        host->key(GameInterface::KEY_MSK); // Record, focused on every entry of the list
        ASSERT_EQ(host->current(), G::stateRecord);
        if (w.pause) {
            pauseAndResume(G::stateOptions);
        } else {
            host->tap(RSK_X, SK_Y);
            EXPECT_EQ(host->current(), G::stateOptions);
        }
        EXPECT_FALSE(has("PlmLastRec.wav"));
        EXPECT_FALSE(host->audio().captureOpen());
        EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    }
}

TEST_F(AppPauseTest, PauseWhileRecordingStopsAndDeletesTheRecording) {
    startToOptions();
    host->setMicrophone(speech16k(3));
    activateRow(0, OPTIONS_ROWS);
    host->tap(MSK_X, SK_Y);
    host->advance(1500);
    ASSERT_EQ(host->current(), G::stateRecording);
    ASSERT_TRUE(has("PlmLastRec.wav"));
    pauseAndResume(G::stateOptions);
    EXPECT_FALSE(has("PlmLastRec.wav"));
    EXPECT_FALSE(host->audio().captureRunning());
    // The time-out of the cancelled recording never comes.
    host->advance(21000);
    EXPECT_EQ(host->current(), G::stateOptions);
}

TEST_F(AppPauseTest, APauseDuringPostProcessingIsWaitedOutAndTheTakeIsFinished) {
    startToOptions();
    host->setMicrophone(speech16k(3));
    activateRow(0, OPTIONS_ROWS);
    host->tap(MSK_X, SK_Y);
    host->advance(2000);
    Process* job = intoJob(); // Stop
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->cancel, nullptr);
    host->pause();
    EXPECT_EQ(host->current(), job); // the job waits
    host->resume();                  // and goes on to the end
    host->advance(1000);
    ASSERT_EQ(host->current(), G::statePlay);
    // The recording file holds the finished take (8 kHz, cleaned up), never the raw 16 kHz one.
    std::vector<char> take = appBytes("PlmLastRec.wav");
    ASSERT_GE(take.size(), 44u);
    EXPECT_EQ(std::uint8_t(take[24]) | std::uint8_t(take[25]) << 8, 8000);
    EXPECT_TRUE(G::takeAtRisk());
}

TEST_F(AppPauseTest, PauseDuringASaveJobReturnsToOptions) {
    startToPlay();
    host->key(GameInterface::KEY_RIGHT); // Robot, not processed yet: Save processes first
    host->tap(LSK_X, SK_Y);
    ASSERT_EQ(host->current(), G::stateOptions);
    tapRow(1, OPTIONS_ROWS_SAVE);
    host->game()->pointerPressed(120, rowY(1, OPTIONS_ROWS_SAVE));
    host->game()->pointerReleased(120, rowY(1, OPTIONS_ROWS_SAVE));
    for (int i = 0; i < 4; i++) host->iterate();
    auto* job = dynamic_cast<Process*>(host->current());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->next, G::stateSave);
    EXPECT_EQ(job->cancel, G::stateOptions);
    pauseAndResume(G::stateOptions);
    EXPECT_FALSE(has("rec_00000.wav"));
}

TEST_F(AppPauseTest, PauseDuringAPlayJobReturnsToPlayAndKeepsTheProcessedFile) {
    startToPlay();
    playToEnd(); // No effect into the processed file
    std::vector<char> before = appBytes("PlmLastProc.wav");
    host->key(GameInterface::KEY_RIGHT); // Robot
    ASSERT_NE(intoJob(), nullptr);
    pauseAndResume(G::statePlay);
    EXPECT_EQ(appBytes("PlmLastProc.wav"), before);
    EXPECT_EQ(G::getLastPlayedFx(), 0);
    EXPECT_EQ(G::getCurrFx(), 1);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_OPTIONS, Str::str_SK_PLAY, Str::str_SK_QUIT}));

    // Play again: a new job from the beginning, to the end.
    EXPECT_TRUE(playToEnd());
    EXPECT_EQ(G::getLastPlayedFx(), 1);
    EXPECT_NE(appBytes("PlmLastProc.wav"), before);
}

TEST_F(AppPauseTest, PauseWhilePlayingStopsAndReturnsToPlay) {
    startToPlay();
    host->tap(MSK_X, SK_Y);
    host->advance(300);
    ASSERT_EQ(host->current(), G::statePlaying);
    ASSERT_TRUE(host->audio().playbackRunning());
    pauseAndResume(G::statePlay);
    EXPECT_FALSE(host->audio().playbackRunning());
    // The end of the stopped clip does not come back later.
    host->advance(3000);
    EXPECT_EQ(host->current(), G::statePlay);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_OPTIONS, Str::str_SK_PLAY, Str::str_SK_QUIT}));
}

TEST_F(AppPauseTest, PauseOnTheSplashStillLeadsToOptionsAfterTheRestOfTheWait) {
    host->start();
    host->tap(MSK_X, SK_Y);
    host->advance(1000);
    host->pause();
    host->advance(5000); // in the background: the wait stands still
    host->resume();
    EXPECT_EQ(host->current(), G::stateSplash);
    host->advance(1980);
    EXPECT_EQ(host->current(), G::stateSplash);
    host->advance(30);
    EXPECT_EQ(host->current(), G::stateOptions);
}

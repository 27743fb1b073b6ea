// Recordings handed over by the host (a dropped or --import file): what is taken, what waits for
// another screen, and what is refused with a reason that can be shown.

#include "AppTestSupport.h"
#include "support/FullDisk.h"

using namespace apptest;
using Import = GameInterface::Import;

TEST_F(AppTest, AnOfferedRecordingIsTakenWaitsOrIsRefusedWithAReason) {
    host->start();
    std::vector<std::int16_t> speech = speech16k(1.0);
    std::string why;
    // The first-language list: not now, nothing written.
    EXPECT_EQ(host->game()->offerRecording(speech.data(), 16000, 16000, why), Import::NotNow);
    EXPECT_EQ(why, "a recording can be dropped on the options or the play screen");
    EXPECT_FALSE(has("PlmLastRec.wav"));
    host->tap(MSK_X, SK_Y);
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateOptions);

    struct Case {
        std::int32_t count, rate;
        Import result;
        const char* why;
    };
    for (const Case& c : std::vector<Case>{
             {1, 16000, Import::TooShort, "it is too short: 1 sample at 16000 Hz, where a recording needs at least 2"},
             {0, 8000, Import::TooShort, "it is too short: 0 samples at 8000 Hz, where a recording needs at least 1"},
             {-3, 16000, Import::TooShort,
              "it is too short: 0 samples at 16000 Hz, where a recording needs at least 2"},
             {100, 44100, Import::Refused, "it is not at 8000 or 16000 Hz"},
         }) {
        EXPECT_EQ(host->game()->offerRecording(speech.data(), c.count, c.rate, why), c.result) << c.why;
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(host->current(), G::stateOptions) << c.why;
        EXPECT_FALSE(has("PlmLastRec.wav")) << c.why;
    }
    // The shortest that is taken: two samples at 16000 Hz, one at 8000 Hz.
    for (const Case& c : std::vector<Case>{{2, 16000, Import::Taken, ""}, {1, 8000, Import::Taken, ""}}) {
        EXPECT_EQ(host->game()->offerRecording(speech.data(), c.count, c.rate, why), Import::Taken) << c.count;
        EXPECT_EQ(why, "");
        if (host->current() == G::stateAskDiscard) host->tap(LSK_X, SK_Y); // the first take goes: Yes
        host->advance(500);
        EXPECT_EQ(host->current(), G::statePlay) << c.count;
        host->tap(LSK_X, SK_Y); // Options
        ASSERT_EQ(host->current(), G::stateOptions);
    }
}

TEST_F(AppTest, AnOfferedRecordingThatCannotBeWrittenIsRefusedAndNamesTheFile) {
    startToOptions();
    std::vector<std::int16_t> speech = speech16k(0.5);
    std::string why;
    GameInterface::Import r;
    {
        testsupport::FullDisk full;
        ASSERT_TRUE(full.active);
        r = host->game()->offerRecording(speech.data(), static_cast<std::int32_t>(speech.size()), 16000, why);
    }
    EXPECT_EQ(r, Import::Refused);
    EXPECT_EQ(why, "the recording cannot be written to " + host->appFile("PlmLastRec.wav") + ": the disk is full");
    // The window says so too; OK goes back where the file was offered.
    EXPECT_EQ(errorCode(), MessageAndQuit::RECORDING_LOST);
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_FALSE(has("PlmLastRec.wav"));
}

// Choosing the effect on the play screen: drags, the header arrows and the keys.

#include "AppTestSupport.h"
#include "screens/Scroller.h"
#include "voice/FxTable.h"

#include "screens/Header.h"

using namespace apptest;

namespace {

// The header arrows: 20 x 22 images, 8 pixels in from the edges and 2 down from the top.
constexpr int LEFT_ARROW_X = 17, RIGHT_ARROW_X = 222, ARROW_Y = 12;

class AppPlayInputTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        startToPlay();
    }
    // The effect index n steps away from 0, wrapped.
    static int fx(int n) { return ((n % FxTable::COUNT) + FxTable::COUNT) % FxTable::COUNT; }
};

} // namespace

TEST_F(AppPlayInputTest, HorizontalDragsStepThroughTheEffects) {
    // The same drags step the Live screen's picker (AppLiveTest).
    int expected = 0;
    for (const PickerDrag& d : pickerDrags()) {
        SCOPED_TRACE(d.what);
        dragInSteps(*host, d);
        expected = stepEffects(expected, d.steps, false);
        EXPECT_EQ(G::getCurrFx(), expected);
        EXPECT_EQ(host->current(), G::statePlay);
        EXPECT_EQ(Scroller::dragOffset, 0);
    }
    ASSERT_EQ(expected, FxTable::BACKWARDS);
    EXPECT_TRUE(matchesRef(*host, "play-backwards")); // at rest after every way of stepping
}

TEST_F(AppPlayInputTest, ALongDragStepsOncePerHundredPixels) {
    // The loop runs between the moves, as it does under a finger; slowly, and the pointer
    // stands still before the release.
    GameInterface* gi = host->game();
    gi->pointerPressed(220, 100);
    for (int x = 200; x >= 0; x -= 20) {
        host->advance(100);
        gi->pointerDragged(x, 100);
        host->settle();
    }
    host->advance(200);
    gi->pointerReleased(0, 100);
    host->settle();
    EXPECT_EQ(G::getCurrFx(), 2); // 220 px: two steps, and 20 px back
}

TEST_F(AppPlayInputTest, TheStepShowsTheSlidesFramesThenTheNewEffect) {
    host->logFrames(true);
    host->key(GameInterface::KEY_RIGHT);
    const char* names[] = {"slide-next-0", "slide-next-512", "slide-next-1024", "play-robot"};
    ASSERT_EQ(host->frames().size(), 4u);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(matchesRef(host->frames()[i], names[i])) << names[i];

    host->logFrames(true);
    host->key(GameInterface::KEY_LEFT);
    const char* back[] = {"slide-previous-0", "slide-previous-512", "slide-previous-1024", "play"};
    ASSERT_EQ(host->frames().size(), 4u);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(matchesRef(host->frames()[i], back[i])) << back[i];
}

TEST_F(AppPlayInputTest, TheVolumeShownStaysOverEveryFrameOfTheSlide) {
    host->game()->changeVolume(1); // the volume window at (38, 30, 164, 68) for a second
    host->logFrames(true);
    host->key(GameInterface::KEY_RIGHT);
    const char* names[] = {"slide-next-0", "slide-next-512", "slide-next-1024", "play-robot"};
    ASSERT_EQ(host->frames().size(), 4u);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(names[i]);
        int w = 0, h = 0;
        std::vector<std::uint32_t> ref = readPng(std::string(PARLOMAT_REF_DIR) + "/" + names[i] + ".png", w, h);
        ASSERT_EQ(ref.size(), host->frames()[i].size());
        int inside = 0, outside = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                bool differs = ref[y * W + x] != host->frames()[i][y * W + x];
                bool in = x >= 38 && x < 38 + 164 && y >= 30 && y < 30 + 68;
                (in ? inside : outside) += differs;
            }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(AppPlayInputTest, ThePictureFollowsTheDragAndSlidesOnOrBack) {
    GameInterface* gi = host->game();
    // From No effect towards Robot, and from Robot back towards No effect (the pictures of the
    // first two effects, whatever the list holds after them).
    struct Half {
        int dx;
        const char* ref;
        int from;
        const char* atRest;
    } halves[] = {{-50, "drag-next-half", FxTable::NO_EFFECT, "play"},
                  {50, "drag-previous-half", FxTable::ROBOT, "play-robot"}};
    for (const Half& h : halves) {
        SCOPED_TRACE(h.ref);
        if (G::getCurrFx() != h.from) host->key(GameInterface::KEY_RIGHT);
        ASSERT_EQ(G::getCurrFx(), h.from);
        gi->pointerPressed(120, 100);
        for (int i = 1; i <= 5; i++) {
            host->advance(50);
            gi->pointerDragged(120 + h.dx * i / 5, 100);
            host->settle();
        }
        EXPECT_TRUE(matchesRef(*host, h.ref));
        EXPECT_EQ(Scroller::dragOffset, h.dx);
        // Released slowly before a third: back in three frames, the last one the picture at rest.
        host->advance(200);
        host->logFrames(true);
        gi->pointerReleased(120 + h.dx, 100);
        host->settle();
        EXPECT_EQ(G::getCurrFx(), h.from);
        ASSERT_EQ(host->frames().size(), 3u);
        EXPECT_TRUE(matchesRef(host->frames()[2], h.atRest));
        host->logFrames(false);
    }
    host->key(GameInterface::KEY_LEFT); // back to No effect

    // Released at 90 px, past a third: the slide goes on from there (90 of the 160 px between
    // the pictures); of its frames only the last lies further on.
    gi->pointerPressed(200, 100);
    for (int x = 190; x >= 110; x -= 10) {
        host->advance(50);
        gi->pointerDragged(x, 100);
        host->settle();
    }
    host->advance(200);
    host->logFrames(true);
    gi->pointerReleased(110, 100);
    host->settle();
    ASSERT_EQ(host->frames().size(), 2u);
    EXPECT_TRUE(matchesRef(host->frames()[0], "slide-next-1024"));
    EXPECT_TRUE(matchesRef(host->frames()[1], "play-robot"));

    // Flicked back by 40 px: the slide to the previous effect without its first frame.
    host->logFrames(false);
    gi->pointerPressed(100, 100);
    for (int x = 110; x <= 140; x += 10) {
        host->advance(10);
        gi->pointerDragged(x, 100);
        host->settle();
    }
    host->logFrames(true);
    gi->pointerReleased(140, 100);
    host->settle();
    EXPECT_EQ(G::getCurrFx(), 0);
    ASSERT_EQ(host->frames().size(), 3u);
    EXPECT_TRUE(matchesRef(host->frames()[2], "play"));
}

TEST_F(AppPlayInputTest, HeaderArrowsStepAndWrapRound) {
    host->tap(LEFT_ARROW_X, ARROW_Y); // from the first to the last
    EXPECT_EQ(G::getCurrFx(), FxTable::COUNT - 1);
    host->tap(RIGHT_ARROW_X, ARROW_Y); // and back
    EXPECT_EQ(G::getCurrFx(), 0);
    for (int i = 1; i <= FxTable::COUNT; i++) {
        host->tap(RIGHT_ARROW_X, ARROW_Y);
        EXPECT_EQ(G::getCurrFx(), fx(i));
    }
    // Back on "No effect", the screen is as it was at the start: both arrows unpressed, the name.
    EXPECT_TRUE(matchesRef(*host, "play"));
}

TEST_F(AppPlayInputTest, APressedHeaderArrowIsDrawnAtHalfOpacity) {
    // The header's background alone, with both arrows, and with the left one pressed.
    auto header = [](bool arrows, bool leftPressed) {
        Header::set(arrows, false, leftPressed, false);
        Header::paint(true);
        AppImage* scr = Tf::getScreen();
        return std::vector<std::uint32_t>(scr->pixels, scr->pixels + W * 26);
    };
    std::vector<std::uint32_t> bg = header(false, false), full = header(true, false), pressed = header(true, true);
    int differing = 0;
    for (int y = 0; y < 26; y++) {
        for (int x = 0; x < W / 2; x++) {
            std::uint32_t b = bg[y * W + x], f = full[y * W + x], p = pressed[y * W + x];
            if (f == b) {
                EXPECT_EQ(p, b) << x << ", " << y;
                continue;
            }
            differing++;
            for (int shift : {0, 8, 16}) {
                int cb = (b >> shift) & 0xFF, cf = (f >> shift) & 0xFF, cp = (p >> shift) & 0xFF;
                EXPECT_NEAR(cp, (cb + cf) / 2, 2) << x << ", " << y << " channel at bit " << shift;
            }
        }
    }
    EXPECT_GT(differing, 100); // the arrow has pixels of its own
    // The right arrow is not pressed: drawn as without a press.
    for (int y = 0; y < 26; y++)
        for (int x = W / 2; x < W; x++) ASSERT_EQ(pressed[y * W + x], full[y * W + x]) << x << ", " << y;
}

TEST_F(AppPlayInputTest, TapsOutsideTheArrowsAndTheSoftKeysDoNothing) {
    std::vector<std::uint32_t> before = host->picture();
    const int points[][2] = {{120, ARROW_Y}, {120, 100}, {5, 200}, {235, 280}, {LEFT_ARROW_X, 40}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p[0]) + ", " + std::to_string(p[1]));
        host->tap(p[0], p[1]);
        EXPECT_EQ(G::getCurrFx(), 0);
        EXPECT_EQ(host->current(), G::statePlay);
    }
    EXPECT_EQ(host->picture(), before);
}

TEST_F(AppPlayInputTest, GameKeys) {
    host->key(GameInterface::KEY_LEFT);
    EXPECT_EQ(G::getCurrFx(), FxTable::COUNT - 1);
    host->key(GameInterface::KEY_RIGHT);
    host->key(GameInterface::KEY_RIGHT);
    EXPECT_EQ(G::getCurrFx(), 1);
    host->key(GameInterface::KEY_UP);
    host->key(GameInterface::KEY_DOWN);
    EXPECT_EQ(G::getCurrFx(), 1);
    EXPECT_EQ(host->current(), G::statePlay);

    host->key(GameInterface::KEY_MSK); // Play
    EXPECT_EQ(host->current(), G::statePlaying);
    EXPECT_EQ(G::getLastPlayedFx(), 1);
    host->key(GameInterface::KEY_MSK); // Stop
    EXPECT_EQ(host->current(), G::statePlay);
    host->key(GameInterface::KEY_LSK); // Options
    EXPECT_EQ(host->current(), G::stateOptions);
    host->key(GameInterface::KEY_RSK); // Back
    EXPECT_EQ(host->current(), G::statePlay);
    host->key(GameInterface::KEY_RSK); // Quit: the take was never saved
    EXPECT_EQ(host->current(), G::stateAskDiscard);
    host->key(GameInterface::KEY_MSK); // Enter: No, the safe answer
    EXPECT_EQ(host->current(), G::statePlay);
    host->key(GameInterface::KEY_RSK); // Quit again
    host->key(GameInterface::KEY_LSK); // F1: Yes
    EXPECT_FALSE(host->running());
}

TEST_F(AppPlayInputTest, ChangingTheEffectForcesProcessingAtTheNextPlay) {
    EXPECT_TRUE(playToEnd());
    EXPECT_FALSE(playToEnd());
    host->key(GameInterface::KEY_RIGHT);
    host->key(GameInterface::KEY_LEFT); // back to the effect the processed file holds
    EXPECT_FALSE(playToEnd());
    host->key(GameInterface::KEY_RIGHT);
    EXPECT_TRUE(playToEnd());
    EXPECT_EQ(G::getLastPlayedFx(), 1);
}

// Choosing the effect on the play screen: drags, the header arrows and the keys.

#include "AppTestSupport.h"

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
    static int fx(int n) { return ((n % 8) + 8) % 8; }
};

} // namespace

TEST_F(AppPlayInputTest, HorizontalDragsStepThroughTheEffects) {
    const struct {
        int x1, x2;
        int steps; // effects moved, + towards the next
    } cases[] = {
        {170, 70, 1},                 // 100 px to the left: next
        {70, 170, -1},                // 100 px to the right: previous
        {170, 71, 0},                 // 99 px: nothing
        {70, 169, 0},  {120, 120, 0}, // a tap in the picture
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + " -> " + std::to_string(c.x2));
        host->drag(c.x1, 100, c.x2, 100);
        expected = fx(expected + c.steps);
        EXPECT_EQ(G::getCurrFx(), expected);
        EXPECT_EQ(host->current(), G::statePlay);
    }
}

TEST_F(AppPlayInputTest, ALongDragStepsOncePerHundredPixels) {
    // The loop runs between the moves, as it does under a finger.
    GameInterface* gi = host->game();
    gi->pointerPressed(220, 100);
    for (int x = 200; x >= 0; x -= 20) {
        gi->pointerDragged(x, 100);
        host->settle();
    }
    gi->pointerReleased(0, 100);
    host->settle();
    EXPECT_EQ(G::getCurrFx(), 2); // 220 px: two steps
}

TEST_F(AppPlayInputTest, HeaderArrowsStepAndWrapRound) {
    host->tap(LEFT_ARROW_X, ARROW_Y); // from the first to the last
    EXPECT_EQ(G::getCurrFx(), 7);
    host->tap(RIGHT_ARROW_X, ARROW_Y); // and back
    EXPECT_EQ(G::getCurrFx(), 0);
    for (int i = 1; i <= 8; i++) {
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
    EXPECT_EQ(G::getCurrFx(), 7);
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
    host->key(GameInterface::KEY_MSK); // Enter: Yes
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

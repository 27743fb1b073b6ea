// The canvas: key and touch input turned into events, and the back buffer reaching a 16-bit
// surface.

#include <vector>

#include "CoreTestSupport.h"
#include "events/TfCanvas.h"
#include "fmk/CanvasGraphics.h"
#include "fmk/GnoImage.h"
#include "pixels/AppImage.h"

namespace {

// Pending events as text, in due order, without delivering them (without the PointerDrag
// events of the moves, unless asked).
std::vector<std::string> pending(bool withDrags = false) {
    std::vector<std::string> out;
    for (Event* ev = Tf::firstEvent; ev; ev = ev->next)
        if (withDrags || ev->type != Tf::EV_T_POINTER_DRAG) out.push_back(describe("", ev).substr(1));
    return out;
}

using Strings = std::vector<std::string>;
const Strings RIGHT_PAIR = {"KeyPress/KeyRight", "KeyRelease/KeyRight"};
const Strings LEFT_PAIR = {"KeyPress/KeyLeft", "KeyRelease/KeyLeft"};

class TfCanvasTest : public CoreFixture {
protected:
    TfCanvas* canvas() { return Tf::canvas; }
};

TEST_F(TfCanvasTest, KeyCodesMapToSubTypes) {
    for (std::int32_t code : {-1, -2, -3, -4, -5, -6, -7, 42}) {
        canvas()->keyPressed(code);
        canvas()->keyReleased(code);
    }
    EXPECT_EQ(pending(), (Strings{"KeyPress/KeyUp", "KeyRelease/KeyUp", "KeyPress/KeyDown", "KeyRelease/KeyDown",
                                  "KeyPress/KeyLeft", "KeyRelease/KeyLeft", "KeyPress/KeyRight", "KeyRelease/KeyRight",
                                  "KeyPress/KeyMsk", "KeyRelease/KeyMsk", "KeyPress/KeyLsk", "KeyRelease/KeyLsk",
                                  "KeyPress/KeyRsk", "KeyRelease/KeyRsk", "KeyPress", "KeyRelease"}));
}

struct DragCase {
    const char* name;
    std::int32_t pressX;
    std::vector<std::int32_t> moves; // x of each drag report
    std::vector<Strings> afterEach;  // events added by each report
};

class TfCanvasDragTest : public TfCanvasTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TfCanvasDragTest, OneKeyPairPerHundredPixels) {
    const DragCase& c = GetParam();
    canvas()->pointerPressed(c.pressX, 100);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < c.moves.size(); i++) {
        canvas()->pointerDragged(c.moves[i], 100);
        Strings now = pending();
        EXPECT_EQ(Strings(now.begin() + static_cast<long>(seen), now.end()), c.afterEach[i])
            << c.name << ", report " << i;
        seen = now.size();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TfCanvasDragTest,
    ::testing::Values(DragCase{"Left250AtOnce", 250, {0}, {RIGHT_PAIR}},
                      DragCase{"LeftInSteps", 250, {160, 70, 0}, {{}, RIGHT_PAIR, {}}},
                      DragCase{"Exactly99", 0, {99}, {{}}}, DragCase{"Exactly100", 0, {100}, {LEFT_PAIR}},
                      DragCase{"BackAndForth", 100, {200, 99}, {LEFT_PAIR, RIGHT_PAIR}},
                      DragCase{"LongDragRight", 0, {100, 150, 200, 299}, {LEFT_PAIR, {}, LEFT_PAIR, {}}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(TfCanvasTest, MovesLeaveOneDragEventAfterTheStepsAndTrackTheDrag) {
    canvas()->pointerPressed(100, 50);
    for (std::int32_t x : {90, 80, 70, 60, 50, 40, 30, 20, 10, 0}) {
        advance(10); // 10 px every 10 ms: 1000 px/s to the left
        canvas()->pointerDragged(x, 60);
    }
    // The step at 0 comes first; the one move event is the last.
    EXPECT_EQ(pending(true), (Strings{"KeyPress/KeyRight", "KeyRelease/KeyRight", "PointerDrag"}));
    EXPECT_EQ(canvas()->dragStartX, 100);
    EXPECT_EQ(canvas()->dragStartY, 50);
    EXPECT_EQ(canvas()->dragX, 0);
    EXPECT_EQ(canvas()->dragOriginX, 0); // the step moved the origin
    EXPECT_EQ(canvas()->dragSpeed, -1000);
    EXPECT_TRUE(canvas()->dragDown);

    // Released at once the speed stands; after resting longer than SPEED_MS it is 0. Both stay
    // readable after the release, until the next press.
    canvas()->pointerReleased(0, 60);
    EXPECT_FALSE(canvas()->dragDown);
    EXPECT_EQ(canvas()->dragSpeed, -1000);
    canvas()->pointerPressed(0, 60);
    canvas()->pointerDragged(30, 60); // in the same millisecond: as fast as the clock tells
    EXPECT_EQ(canvas()->dragSpeed, 30000);
    advance(TfCanvas::SPEED_MS + 1);
    canvas()->pointerReleased(30, 60);
    EXPECT_EQ(canvas()->dragSpeed, 0);
    EXPECT_EQ(canvas()->dragX - canvas()->dragOriginX, 30);
}

TEST_F(TfCanvasTest, DragWithoutPressDoesNothing) {
    canvas()->pointerDragged(200, 10);
    canvas()->pointerDragged(0, 10);
    EXPECT_TRUE(pending(true).empty());
    EXPECT_EQ(canvas()->pressX, -1);
}

TEST_F(TfCanvasTest, ReleaseCarriesThePointAndForgetsThePress) {
    // Above the screen (a drag that ended off the window): the point arrives whole.
    canvas()->pointerPressed(239, 319);
    canvas()->pointerReleased(200, -80);
    ASSERT_EQ(pending().size(), 1u);
    EXPECT_EQ(Tf::firstEvent->type, Tf::EV_T_POINTER_RELEASE);
    EXPECT_EQ(Tf::firstEvent->subType, nullptr);
    EXPECT_EQ(Tf::firstEvent->packedX(), 200);
    EXPECT_EQ(Tf::firstEvent->packedY(), -80);
    EXPECT_EQ(canvas()->pressX, -1);
    EXPECT_EQ(canvas()->pressY, -1);
    // The press is forgotten, so a following drag makes nothing.
    canvas()->pointerDragged(0, 319);
    EXPECT_EQ(pending().size(), 1u);
}

TEST_F(TfCanvasTest, InputWhilePausedSchedulesNothing) {
    Tf::setPaused(true);
    canvas()->keyPressed(-1);
    canvas()->keyReleased(-1);
    canvas()->pointerPressed(200, 5); // the press is still recorded
    canvas()->pointerDragged(0, 5);
    canvas()->pointerReleased(0, 5);
    EXPECT_TRUE(pending(true).empty());
    EXPECT_EQ(canvas()->pressX, 200);
}

TEST_F(TfCanvasTest, HideAndShowPauseAndResume) {
    canvas()->hideNotify();
    EXPECT_TRUE(Tf::isPaused());
    canvas()->showNotify();
    EXPECT_FALSE(Tf::isPaused());
    // A canvas wider than tall paints its wrong-orientation hook and stays paused.
    canvas()->sizeChanged(320, 240);
    EXPECT_TRUE(TfCanvas::wrongRes);
    EXPECT_TRUE(Tf::isPaused());
    canvas()->sizeChanged(240, 320);
    EXPECT_FALSE(TfCanvas::wrongRes);
    EXPECT_FALSE(Tf::isPaused());
}

TEST_F(TfCanvasTest, PaintCopiesTheBackBufferAsRgb565) {
    AppImage* screen = Tf::getScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->w, 240);
    ASSERT_EQ(screen->h, 320);
    screen->set(0xFF0000FFu);               // blue everywhere
    screen->set(0xFFFF0000u, 10, 20, 5, 5); // a red square
    screen->set(0x80808080u, 239, 319);     // alpha is ignored by the copy
    std::vector<std::uint16_t> frame(240 * 320, 0x1234);
    CanvasGraphics g(reinterpret_cast<unsigned char*>(frame.data()), 240, 320);
    canvas()->paint(&g);
    EXPECT_EQ(frame[0], 0x001F);
    EXPECT_EQ(frame[10 + 20 * 240], 0xF800);
    EXPECT_EQ(frame[14 + 24 * 240], 0xF800);
    EXPECT_EQ(frame[15 + 24 * 240], 0x001F);
    EXPECT_EQ(frame[239 + 319 * 240], 0x8410);
}

TEST_F(TfCanvasTest, PaintWithoutBackBufferShowsTheFallbackColour) {
    delete canvas()->screen;
    canvas()->screen = nullptr;
    std::vector<std::uint16_t> frame(240 * 320, 0);
    CanvasGraphics g(reinterpret_cast<unsigned char*>(frame.data()), 240, 320);
    canvas()->paint(&g);
    EXPECT_EQ(frame[0], GnoImage::toRgb565(0x80FF00));
    EXPECT_EQ(frame[239 + 319 * 240], GnoImage::toRgb565(0x80FF00));
    // Showing the canvas makes the back buffer again.
    canvas()->showNotify();
    ASSERT_NE(Tf::getScreen(), nullptr);
    EXPECT_EQ(Tf::getScreen()->w, 240);
}

// An overlay that says what reached it.
struct RecordingOverlay : TfCanvas::Overlay {
    Strings calls;
    void paint(TfCanvas&, GnoGraphics* g) override {
        calls.push_back("paint");
        g->setColor(0x00FF00);
        g->fillRect(0, 0, 240, 320);
    }
    void keyPressed(TfCanvas&, std::int32_t code) override { calls.push_back("key " + std::to_string(code)); }
    void pointerReleased(TfCanvas&, std::int32_t x, std::int32_t y) override {
        calls.push_back("release " + std::to_string(x) + "," + std::to_string(y));
    }
};

TEST_F(TfCanvasTest, AnOverlayPaintsInsteadOfTheBackBufferAndTakesTheInputWhilePaused) {
    RecordingOverlay overlay;
    TfCanvas::setOverlay(&overlay);
    Tf::getScreen()->set(0xFF0000FFu);
    std::vector<std::uint16_t> frame(240 * 320, 0);
    CanvasGraphics g(reinterpret_cast<unsigned char*>(frame.data()), 240, 320);
    canvas()->paint(&g);
    EXPECT_EQ(frame[0], 0x07E0);                        // the overlay's picture
    EXPECT_EQ(Tf::getScreen()->pixels[0], 0xFF0000FFu); // the back buffer as it was

    // Paused: the presses and the releases go to the overlay (the press is forgotten), nothing
    // is scheduled; key releases and moves are dropped.
    Tf::setPaused(true);
    canvas()->keyPressed(-6);
    canvas()->keyReleased(-6);
    canvas()->pointerPressed(30, 300);
    canvas()->pointerDragged(200, 300);
    canvas()->pointerReleased(31, 301);
    EXPECT_EQ(overlay.calls, (Strings{"paint", "key -6", "release 31,301"}));
    EXPECT_EQ(canvas()->pressX, -1);
    EXPECT_TRUE(pending(true).empty());

    // Running: input is the screens' again, with the overlay still set.
    Tf::setPaused(false);
    canvas()->keyPressed(-6);
    EXPECT_EQ(pending(), (Strings{"KeyPress/KeyLsk"}));
    EXPECT_EQ(overlay.calls.size(), 3u);

    // Without the overlay the back buffer is painted again; the class start-up clears it.
    TfCanvas::setOverlay(nullptr);
    canvas()->paint(&g);
    EXPECT_EQ(frame[0], 0x001F);
    TfCanvas::setOverlay(&overlay);
    TfCanvas::static_ctor();
    EXPECT_EQ(TfCanvas::overlay(), nullptr);
}

} // namespace

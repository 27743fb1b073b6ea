#include "AppTestSupport.h"

using namespace apptest;

TEST_F(AppTest, Explore) {
    host->start();
    writePng("/tmp/shot-firstlang.png", host->picture());
    host->tap(MSK_X, SK_Y);
    writePng("/tmp/shot-splash.png", host->picture());
    host->advance(3000);
    writePng("/tmp/shot-options.png", host->picture());
    record(2.0);
    writePng("/tmp/shot-afterrec.png", host->picture());
    EXPECT_EQ(host->current(), G::statePlay);
    host->drag(200, 100, 60, 100);
    writePng("/tmp/shot-play-robot.png", host->picture());
    host->tap(MSK_X, SK_Y);
    writePng("/tmp/shot-playing.png", host->picture());
    host->advance(3000);
    writePng("/tmp/shot-afterplay.png", host->picture());
    host->tap(LSK_X, SK_Y);
    writePng("/tmp/shot-options2.png", host->picture());
    activateRow(1, 4);
    writePng("/tmp/shot-save.png", host->picture());
}

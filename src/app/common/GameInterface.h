#pragma once
// The host's side of the application: while Active is true the host keeps running the main loop.
// A screen ends the application by clearing Active and calling Tf::dispose(); the host finishes
// the current loop iteration and then shuts down.
//
// The host bridge adds the rest of this class (the application object, the 16-bit picture and
// its graphics, the life-cycle calls) when it is built.

class GameInterface {
public:
    // True at start.
    static bool Active;
};

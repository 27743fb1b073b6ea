#pragma once
// SIGINT and SIGTERM for the desktop program. SDL turns them into its quit event, which the loop
// only sees between its iterations; install() puts a handler in front of SDL's that first notes
// the signal, so that code running many steps at once (a script's actions without waits) can
// check received() between two steps and stop, and the program can end with 128 plus its
// number as shells expect. The handler then passes the signal on to the handler that was there
// before (SDL's), or, when there was none, lets the signal end the process as it would have.
//
// The handler is installed without SA_RESTART: a system call the program blocks in returns
// (EINTR) at the signal, so no state of the loop outlives it.
//
// Install after SDL_Init (which installs SDL's handlers) and uninstall before SDL_Quit.

#include <csignal>

class HostSignals {
public:
    static void install();
    // The handlers as they were before install().
    static void uninstall();
    // SIGINT and SIGTERM end the process as they would by default, from now on: for the waits
    // of a program that holds nothing yet (a message box before the start, which runs its own
    // loop and would not see SDL's quit event).
    static void endAtOnce();
    // The last signal received since install() (SIGINT or SIGTERM), or 0.
    static int received();
    // Forgets a received signal (for tests).
    static void clear();
};

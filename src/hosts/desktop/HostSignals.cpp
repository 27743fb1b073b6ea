#include "HostSignals.h"

#include <signal.h>

namespace {

volatile std::sig_atomic_t last = 0;
struct sigaction before[2];
bool installed = false;
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void onSignal(int sig) {
    last = sig;
    for (int i = 0; i < 2; i++) {
        if (kSignals[i] != sig) continue;
        const struct sigaction& old = before[i];
        if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction != nullptr) {
            old.sa_sigaction(sig, nullptr, nullptr);
        } else if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN &&
                   old.sa_handler != nullptr) {
            old.sa_handler(sig);
        } else {
            // Nobody to end the loop: end as the signal would have.
            signal(sig, SIG_DFL);
            raise(sig);
        }
    }
}

} // namespace

void HostSignals::install() {
    if (installed) return;
    last = 0;
    for (int i = 0; i < 2; i++) {
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        // No SA_RESTART: a call that blocks the loop (whatever it waits for) returns at the signal
        // instead of being restarted, so that the loop sees it.
        sa.sa_flags = 0;
        sigaction(kSignals[i], &sa, &before[i]);
    }
    installed = true;
}

void HostSignals::uninstall() {
    if (!installed) return;
    for (int i = 0; i < 2; i++) sigaction(kSignals[i], &before[i], nullptr);
    installed = false;
}

void HostSignals::endAtOnce() {
    for (int sig : kSignals) {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    installed = false;
}

int HostSignals::received() { return last; }

void HostSignals::clear() { last = 0; }

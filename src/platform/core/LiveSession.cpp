/*
 * Holds the application's live session in one atomic pointer, null until install() and not deleted
 * here.
 */
#include "core/LiveSession.h"

#include <atomic>

namespace Osp::Core {

namespace {
std::atomic<LiveSession*> installed{nullptr};
}

void LiveSession::install(LiveSession* session) { installed.store(session); }

LiveSession* LiveSession::current() { return installed.load(); }

} // namespace Osp::Core

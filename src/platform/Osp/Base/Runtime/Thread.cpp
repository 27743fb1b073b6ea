/*
 * Hands the call to the standard library's std::this_thread::yield.
 */
#include "Osp/Base/Runtime/Thread.h"

#include <thread>

namespace Osp::Base::Runtime {

void Thread::Yield() { std::this_thread::yield(); }

} // namespace Osp::Base::Runtime

#pragma once

namespace Osp::Base::Runtime {

class Thread {
public:
    // Gives the processor to other threads for a moment.
    static void Yield();
};

} // namespace Osp::Base::Runtime

#pragma once
// Values of the running system, by key. "AvailableInternalStorage": free bytes of the file system
// that holds the data folder (the home root). "AvailableExternalStorage": -1, as a desktop has no
// memory card; the query still succeeds.

#include <cstdint>

#include "Osp/Base/String.h"

namespace Osp::System {

class RuntimeInfo {
public:
    // False for an unknown key or when the value cannot be read.
    static bool GetValue(const Osp::Base::String& key, std::int64_t& value);
    // Test hook: from now on "AvailableInternalStorage" reads bytes (a full disk in a test).
    static void SetTestInternalStorage(std::int64_t bytes);
    // Back to the real file system.
    static void ClearTestValues();
};

} // namespace Osp::System

#pragma once
// System settings the application reads. The one setting known here is "SilentMode" (bool): the
// desktop has no phone-wide silent switch, so it is the application's own option, set by the
// host (--silent) or by the environment (PARLOMAT_SILENT=1) until the host sets it.

#include "Osp/Base/Result.h"
#include "Osp/Base/String.h"

namespace Osp::System {

class SettingInfo {
public:
    // E_SUCCESS with value set for a known key; E_INVALID_ARG (value unchanged) otherwise.
    static Osp::Base::result GetValue(const Osp::Base::String& key, bool& value);
    // The host's (or a test's) setting of "SilentMode".
    static void SetSilentMode(bool silent);
    // Forgets SetSilentMode: the environment decides again.
    static void ResetSilentMode();
};

} // namespace Osp::System

/*
 * Answers the silent mode query from the value set by the host or, while none is set, from the
 * environment, which is read anew at each query.
 */
#include "Osp/System/SettingInfo.h"

#include <cstdlib>
#include <cstring>

namespace Osp::System {

namespace {
bool silentSet = false;
bool silentValue = false;

bool silentFromEnvironment() {
    const char* v = std::getenv("PARLOMAT_SILENT");
    // The match is exact: "TRUE" or "on" counts as not silent, like an unset variable.
    return v != nullptr && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "yes") == 0);
}
} // namespace

Osp::Base::result SettingInfo::GetValue(const Osp::Base::String& key, bool& value) {
    if (!(key == Osp::Base::String("SilentMode"))) return Osp::Base::E_INVALID_ARG;
    value = silentSet ? silentValue : silentFromEnvironment();
    return Osp::Base::E_SUCCESS;
}

void SettingInfo::SetSilentMode(bool silent) {
    silentSet = true;
    silentValue = silent;
}

void SettingInfo::ResetSilentMode() { silentSet = false; }

} // namespace Osp::System

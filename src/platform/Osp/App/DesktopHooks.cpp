/*
 * Keeps one replaceable hook per desktop action in a function-local static and sends both actions
 * through one helper, which answers for an empty hook itself. No lock guards these statics, so a
 * hook must not be replaced while another thread may be calling it.
 */
#include "Osp/App/DesktopHooks.h"

#include <utility>

namespace Osp::App {

namespace {

DesktopHooks::Hook& openHook() {
    static DesktopHooks::Hook hook;
    return hook;
}

DesktopHooks::Hook& copyHook() {
    static DesktopHooks::Hook hook;
    return hook;
}

bool run(const DesktopHooks::Hook& hook, const std::string& arg, std::string& why) {
    if (!hook) {
        why = "not available here";
        return false;
    }
    return hook(arg, why);
}

} // namespace

void DesktopHooks::setOpenFolder(Hook hook) { openHook() = std::move(hook); }
void DesktopHooks::setCopyText(Hook hook) { copyHook() = std::move(hook); }

bool DesktopHooks::openFolder(const std::string& nativeFolder, std::string& why) {
    return run(openHook(), nativeFolder, why);
}

bool DesktopHooks::copyText(const std::string& text, std::string& why) { return run(copyHook(), text, why); }

} // namespace Osp::App

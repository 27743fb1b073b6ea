#pragma once
// Shows a folder in the desktop's file manager through the desktop portal, over sd-bus on the
// user's session bus: the method OpenFile of the interface org.freedesktop.portal.OpenURI on
// org.freedesktop.portal.Desktop (/org/freedesktop/portal/desktop), given the folder itself as a
// file descriptor (O_PATH), no parent window and no options. The portal hands a folder to the
// application that opens folders, the file manager. (Its OpenURI takes no file: URIs, and its
// OpenDirectory shows the folder that holds the one given.)
//
// The call waits at most timeoutMs for the portal's answer, on the calling thread; the answer is
// the handle of the request, which is all that is waited for (what the user then does in the file
// manager is not). The portal is started by the bus where it is installed but not running.
//
// Result: Opened when the portal took the request; NoPortal when there is no session bus or
// nothing on it owns, or can start, the portal's name, or the portal lacks the method (an old
// one); Failed when the folder cannot be opened, or the portal refused or did not answer in time.
// The reason is in words in why for the last two; a caller falls back to another way on either.

#include <string>

namespace Osp::Dbus {

class PortalOpener {
public:
    enum class Result { Opened, NoPortal, Failed };
    static Result openFolder(const std::string& nativeFolder, std::string& why, int timeoutMs = 3000);

    static constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
    static constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
    static constexpr const char* OPEN_URI = "org.freedesktop.portal.OpenURI";
};

} // namespace Osp::Dbus

/*
 * Two plain functions are set as the application's desktop hooks and taken out again. Each returns
 * true on success, or false with the reason in why and on standard error. For a folder handed to
 * xdg-open, true means only that the program was started: how it ended is learnt later, on another
 * thread.
 */
#include "DesktopActions.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "Osp/App/DesktopHooks.h"
#ifdef PARLOMAT_HAVE_DBUS
#include "dbus/PortalOpener.h"
#endif

extern char** environ;

namespace {

bool openFolder(const std::string& folder, std::string& why) {
    // Stays empty in a build without D-Bus, so the reason given below speaks of a portal only
    // where one was asked.
    std::string portal;
#ifdef PARLOMAT_HAVE_DBUS
    const auto done = Osp::Dbus::PortalOpener::openFolder(folder, why);
    if (done == Osp::Dbus::PortalOpener::Result::Opened) return true;
    if (done == Osp::Dbus::PortalOpener::Result::Failed)
        std::fprintf(stderr, "parlomat: %s; trying xdg-open\n", why.c_str());
    portal = "no desktop portal took it, and ";
#endif
    const char* argv[] = {"xdg-open", folder.c_str(), nullptr};
    pid_t pid = 0;
    // The error number is the return value here, not errno.
    const int r = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (r != 0) {
        why = portal + (r == ENOENT ? "xdg-open is not installed"
                                    : std::string("xdg-open cannot be started: ") + std::strerror(r));
        std::fprintf(stderr, "parlomat: cannot open %s: %s\n", folder.c_str(), why.c_str());
        return false;
    }
    // xdg-open hands the folder to the file manager and ends; its status is only said.
    std::thread([pid, folder] {
        // The child must be waited for or it would stay a zombie. The thread outlives this call,
        // so it holds its own copies of pid and folder.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "parlomat: xdg-open could not open %s (status %d)\n", folder.c_str(),
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
    return true;
}

bool copyText(const std::string& text, std::string& why) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    why = SDL_GetError();
    std::fprintf(stderr, "parlomat: cannot put the path on the clipboard: %s\n", why.c_str());
    return false;
}

} // namespace

void DesktopActions::install() {
    Osp::App::DesktopHooks::setOpenFolder(openFolder);
    Osp::App::DesktopHooks::setCopyText(copyText);
}

void DesktopActions::uninstall() {
    Osp::App::DesktopHooks::setOpenFolder(nullptr);
    Osp::App::DesktopHooks::setCopyText(nullptr);
}

/*
 * Asks the desktop portal to show a folder, as one blocking call over a bus connection made for
 * it. The folder is opened as a descriptor and passed in the message, and the answer or error is
 * sorted into Result with the reason in why. Whatever was opened is released again before the
 * return.
 */
#include "PortalOpener.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace Osp::Dbus {

PortalOpener::Result PortalOpener::openFolder(const std::string& nativeFolder, std::string& why, int timeoutMs) {
    sd_bus* bus = nullptr;
    int r = sd_bus_open_user(&bus);
    if (r < 0) {
        why = std::string("there is no session bus: ") + std::strerror(-r);
        return Result::NoPortal;
    }
    // O_PATH needs no read permission on the folder itself; O_DIRECTORY makes the open fail for
    // anything but a directory.
    const int fd = ::open(nativeFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open " + nativeFolder + ": " + std::strerror(errno);
        sd_bus_flush_close_unref(bus);
        return Result::Failed;
    }
    sd_bus_message* m = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    r = sd_bus_message_new_method_call(bus, &m, PORTAL_NAME, PORTAL_PATH, OPEN_URI, "OpenFile");
    // The descriptor is duplicated into the message; ours is closed below.
    if (r >= 0) r = sd_bus_message_append(m, "sha{sv}", "", fd, 0);
    if (r >= 0) r = sd_bus_call(bus, m, static_cast<std::uint64_t>(timeoutMs) * 1000, &error, &reply);
    Result result = Result::Opened;
    if (r < 0) {
        // These errors mean that nobody offers the method. A timeout or another error counts as
        // Failed.
        result = sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER,
                                        SD_BUS_ERROR_UNKNOWN_METHOD, SD_BUS_ERROR_UNKNOWN_INTERFACE,
                                        SD_BUS_ERROR_UNKNOWN_OBJECT)
                     ? Result::NoPortal
                     : Result::Failed;
        why = std::string("the desktop portal ") + (result == Result::NoPortal ? "is not there: " : "refused: ") +
              (error.message != nullptr ? error.message : std::strerror(-r));
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(m);
    ::close(fd);
    sd_bus_flush_close_unref(bus);
    return result;
}

} // namespace Osp::Dbus

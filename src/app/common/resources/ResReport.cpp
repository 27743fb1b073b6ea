/*
 * Queues one sentence for each resource file that fails to load, until take() moves the queue out.
 * The noted paths are kept apart from the waiting sentences, so taking the sentences does not let
 * the same file be reported again. Only clear() empties both.
 */
#include "ResReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "Osp/Io/FileRoots.h"
#include "Osp/Io/IoReason.h"
#include "fmk/Report.h"

namespace {

std::vector<std::string> pending;
std::set<std::string> noted;

} // namespace

void ResReport::loadFailed(const Osp::Base::String& virtualPath, const char* kind, const std::string& why) {
    const std::string path = virtualPath.ToUtf8();
    // The key is the path alone, so a second kind or cause for the same file is dropped.
    if (!noted.insert(path).second) return;
    std::string native;
    std::string where = Osp::Io::FileRoots::toNativePath(virtualPath, native) ? " (" + native + ")" : "";
    // A sentence of its own (the decoder's) becomes the end of this one.
    pending.push_back("cannot load the " + std::string(kind) + " " + path + where + ": " +
                      Osp::Io::IoReason::asPart(why));
    Report::say("resources", pending.back());
}

std::vector<std::string> ResReport::take() {
    std::vector<std::string> out;
    out.swap(pending);
    return out;
}

std::string ResReport::whyUnopened(const Osp::Base::String& virtualPath) {
    if (Osp::Io::FileRoots::getResRoot().empty()) return "the resource folder is not found";
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(virtualPath, native)) return "the path is refused";
    struct stat st;
    // errno is read straight after the call that set it, before another call can change it.
    if (::stat(native.c_str(), &st) != 0) return Osp::Io::IoReason::of(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file (a pipe, a device or a socket)";
    if (::access(native.c_str(), R_OK) != 0) return Osp::Io::IoReason::of(errno);
    return "it cannot be opened";
}

void ResReport::clear() {
    pending.clear();
    noted.clear();
}

#include "Osp/Io/FileRoots.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Osp::Io {

namespace {

std::mutex rootsMutex;
std::string homeOverride;
std::string resOverride;
std::string homeCache; // resolved (real) home root, empty until found
std::string resCache;

bool isDir(const std::string& p) {
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Resolves links and dots to an absolute path; empty when some part does not exist or cannot be
// resolved.
std::string realPath(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return {};
    return buf;
}

// mkdir -p; true when the folder exists afterwards.
bool makeDirs(const std::string& p) {
    if (p.empty()) return false;
    if (isDir(p)) return true;
    std::string::size_type slash = p.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(p.substr(0, slash))) return false;
    // The second test accepts a folder that someone else created in the meantime, and also a
    // trailing slash: for "/a/b/" the recursion has already made "/a/b", so mkdir fails but the
    // folder is there.
    return ::mkdir(p.c_str(), 0700) == 0 || isDir(p);
}

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string defaultHome() {
    std::string v = envText("PARLOMAT_HOME");
    if (!v.empty()) return v;
    v = envText("XDG_DATA_HOME");
    if (!v.empty() && v[0] == '/') return v + "/parlomat";
    std::string home = FileRoots::userHome();
    if (home.empty()) return {};
    return home + "/.local/share/parlomat";
}

std::string exeDir() {
    std::string exe = realPath("/proc/self/exe");
    std::string::size_type slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// A resource folder of the source tree: Res/ beside the tree's own sources.
bool isTreeRes(const std::string& dir) {
    return isFile(dir + "/Res/bmf15.bmf") ||
           (isDir(dir + "/Res") && isFile(dir + "/CMakeLists.txt") && isDir(dir + "/src/platform/Osp"));
}

std::string defaultRes() {
    std::string v = envText("PARLOMAT_RES");
    if (!v.empty()) return v;
    std::string dir = exeDir();
    if (dir.empty()) return {};
    if (isDir(dir + "/Res")) return dir + "/Res";
    if (isDir(dir + "/../share/parlomat/Res")) return dir + "/../share/parlomat/Res";
    // Climbs from the program's folder towards the root, so a program in a build folder inside the
    // tree finds the tree's resources. For "/a/b" it tries "/a/b" and "/a", then stops at the
    // empty string.
    for (std::string d = dir; !d.empty();) {
        if (isTreeRes(d)) return d + "/Res";
        std::string::size_type slash = d.find_last_of('/');
        if (slash == std::string::npos) break;
        d = d.substr(0, slash);
    }
    return {};
}

// Splits the part of a virtual path after its root into components; false for ".", "..", empty
// components (a single trailing slash is allowed) and NUL characters.
bool cleanRelative(const std::string& rel, std::string& out) {
    out.clear();
    if (rel.find('\0') != std::string::npos) return false;
    std::string::size_type pos = 0;
    while (pos < rel.size()) {
        std::string::size_type slash = rel.find('/', pos);
        std::string comp = rel.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // "a/b/" ends at "b" and yields "/a/b", without the trailing slash; "a//b" yields an empty
        // component and is refused.
        bool last = slash == std::string::npos || slash + 1 == rel.size();
        if (comp.empty() || comp == "." || comp == "..") return false;
        out += '/';
        out += comp;
        if (last) break;
        pos = slash + 1;
    }
    return true;
}

bool within(const std::string& real, const std::string& root) {
    // Comparing the prefix alone would accept "/data/app2" for the root "/data/app"; the character
    // after the prefix must be a slash. The root "/" already ends in one, hence its own case.
    return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                            (root == "/" || real[root.size()] == '/'));
}

// True when the path, as far as it exists, resolves inside root (a real path). A component that
// exists but does not resolve (a dangling or looping link) is refused: opening it for writing
// would follow it to wherever it points.
bool staysInside(const std::string& native, const std::string& root) {
    // A file about to be created does not resolve yet, so the name is shortened one component at a
    // time until an existing ancestor does, and that ancestor is judged. For a new "/r/a/b" with
    // only "/r" present, "/r" decides.
    std::string p = native;
    while (true) {
        std::string real = realPath(p);
        if (!real.empty()) return within(real, root);
        struct stat st;
        if (::lstat(p.c_str(), &st) == 0) return false;
        std::string::size_type slash = p.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return false;
        p = p.substr(0, slash);
        // Shorter than the root means that the root itself no longer exists, so nothing can be
        // inside it.
        if (p.size() < root.size()) return false;
    }
}

} // namespace

void FileRoots::setHomeRoot(const std::string& nativeDir) {
    std::lock_guard<std::mutex> lock(rootsMutex);
    homeOverride = nativeDir;
    // Dropping the cached path makes the next lookup use the new setting; an empty setting brings
    // back the default search.
    homeCache.clear();
}

void FileRoots::setResRoot(const std::string& nativeDir) {
    std::lock_guard<std::mutex> lock(rootsMutex);
    resOverride = nativeDir;
    resCache.clear();
}

std::string FileRoots::getHomeRoot() {
    std::lock_guard<std::mutex> lock(rootsMutex);
    if (homeCache.empty()) {
        std::string dir = homeOverride.empty() ? defaultHome() : homeOverride;
        // The home folder is created on demand. On failure the cache stays empty, so the next call
        // tries again.
        if (makeDirs(dir)) homeCache = realPath(dir);
    }
    return homeCache;
}

std::string FileRoots::userHome() {
    std::string home = envText("HOME");
    if (!home.empty() && home[0] == '/') return home;
    // Unset, empty or relative (which would put the files into the current folder): the home
    // folder of the account.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

std::string FileRoots::wantedHomeRoot() {
    std::lock_guard<std::mutex> lock(rootsMutex);
    // Gives the configured path without creating, resolving or caching it.
    return homeOverride.empty() ? defaultHome() : homeOverride;
}

std::string FileRoots::getResRoot() {
    std::lock_guard<std::mutex> lock(rootsMutex);
    if (resCache.empty()) {
        std::string dir = resOverride.empty() ? defaultRes() : resOverride;
        // Unlike the home root, the resource folder is not created; it has to exist.
        if (isDir(dir)) resCache = realPath(dir);
    }
    return resCache;
}

bool FileRoots::toNativePath(const Osp::Base::String& virtualPath, std::string& native) {
    return toNativePath(virtualPath.ToUtf8(), native, Access::Read);
}

bool FileRoots::toNativePath(const Osp::Base::String& virtualPath, std::string& native, Access access) {
    // A NUL unit would cut the native path short: refuse it before converting.
    if (virtualPath.IndexOf(u'\0') >= 0) return false;
    return toNativePath(virtualPath.ToUtf8(), native, access);
}

bool FileRoots::toNativePath(const std::string& path, std::string& native, Access access) {
    native.clear();
    std::string rest;
    bool home;
    if (path == "/Home" || path.rfind("/Home/", 0) == 0) {
        home = true;
        // Five characters are "/Home": "/Home/a/b" leaves "/a/b", and after the leading slash is
        // dropped below, cleanRelative() turns "a/b" into "/a/b" again, ready to follow the root.
        rest = path.substr(5);
    } else if (path == "/Res" || path.rfind("/Res/", 0) == 0) {
        home = false;
        rest = path.substr(4);
        if (access == Access::Write) return false;
    } else {
        return false;
    }
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::string rel;
    if (!cleanRelative(rest, rel)) return false;
    if (rel.empty() && access == Access::Write) return false; // the root itself is never changed
    std::string root = home ? getHomeRoot() : getResRoot();
    if (root.empty()) return false;
    std::string full = root + rel;
    if (!staysInside(full, root)) return false;
    // Set only after the last check, so native stays empty whenever this overload returns false.
    native = full;
    return true;
}

bool FileRoots::makeNativeFolders(const std::string& nativeDir) { return makeDirs(nativeDir); }

} // namespace Osp::Io

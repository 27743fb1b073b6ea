/*
 * Keeps settings as key=value lines of one text file, held in memory as a list of lines and an
 * index from key to list position. Reads and changes of a setting start with load(), which reads
 * the file once for a given path and then works from memory. A change is made on a copy of the
 * list, written out whole by store(), and taken over with a rebuilt index only when the write
 * succeeded, so a failed write leaves memory as it was. A file that cannot be used is refused: its
 * settings look absent and changes fail until a new load accepts it.
 */
#include "Osp/App/AppRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Osp/Io/FileRoots.h"
#include "Osp/Io/IoReason.h"
#include "Osp/Io/SafeFile.h"

using Osp::Base::E_FAILURE;
using Osp::Base::E_SUCCESS;
using Osp::Base::result;
using Osp::Base::String;
using Osp::Io::IoReason;

namespace Osp::App {

namespace {

std::string folderOverride;
// While false, folder() asks the environment anew at each call; SetFolder() with an empty path
// brings that state back.
bool folderOverrideSet = false;

// Unset and empty variables give the same empty text, so defaultFolder() passes over both to its
// next source.
std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

// PARLOMAT_HOME wins and is used exactly as given. XDG_CONFIG_HOME counts only when absolute, so
// "conf" is skipped and the user's home decides. Empty when no source gives a folder.
std::string defaultFolder() {
    std::string home = envText("PARLOMAT_HOME");
    if (!home.empty()) return home;
    std::string cfg = envText("XDG_CONFIG_HOME");
    if (!cfg.empty() && cfg[0] == '/') return cfg + "/parlomat";
    std::string user = Osp::Io::FileRoots::userHome();
    return user.empty() ? std::string() : user + "/.config/parlomat";
}

std::string folder() { return folderOverrideSet ? folderOverride : defaultFolder(); }

// A key is text without '=' or line breaks, not starting with '#', without surrounding blanks.
bool validKey(const std::string& k) {
    // The empty test must come first: front() and back() below need at least one character.
    if (k.empty() || k[0] == '#') return false;
    if (k.find_first_of("=\r\n") != std::string::npos) return false;
    return k.front() != ' ' && k.back() != ' ';
}

// A line break would split the value into two lines at the next load. A '=' is harmless, since
// parse() cuts at the first one only.
bool validValue(const std::string& v) { return v.find_first_of("\r\n") == std::string::npos; }

} // namespace

AppRegistry* AppRegistry::GetInstance() {
    static AppRegistry instance;
    return &instance;
}

void AppRegistry::SetFolder(const std::string& nativeDir) {
    folderOverride = nativeDir;
    folderOverrideSet = !nativeDir.empty();
    // Forces a new read at the next access even when the path is the same as before.
    GetInstance()->loaded_ = false;
}

std::string AppRegistry::GetPath() {
    std::string dir = folder();
    return dir.empty() ? std::string() : dir + "/settings";
}

// Leaves the object loaded but empty. The refused_ flag makes store() fail, so that a file the
// user may still want to repair is not overwritten by a nearly empty one.
void AppRegistry::refuse(const std::string& path, const std::string& why) {
    refused_ = true;
    lines_.clear();
    index_.clear();
    std::fprintf(stderr,
                 "parlomat: the settings file %s is not used: %s; the defaults apply and the file is left as it is\n",
                 path.c_str(), why.c_str());
}

void AppRegistry::load() {
    std::string path = GetPath();
    // Comparing the path as well catches a folder that changed through the environment since the
    // last load.
    if (loaded_ && loadedFrom_ == path) return;
    lines_.clear();
    index_.clear();
    loadedFrom_ = path;
    // Set before the file is opened, so that a missing or refused file is not tried, and
    // complained about, again at every access.
    loaded_ = true;
    refused_ = false;
    if (path.empty()) return; // no home folder known: the defaults apply
    Osp::Io::SafeFile::removeLeftovers(folder(), "settings");
    // Without blocking (a pipe at this name would wait for a writer for ever) and without
    // following a link.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Not a refusal: refused_ stays false, so the first Add() can create the file.
        if (errno == ENOENT || errno == ENOTDIR) return; // no settings yet (nor their folder)
        if (errno == ELOOP) return refuse(path, "it is a link, not a file");
        return refuse(path, "it cannot be read (" + IoReason::of(errno) + ")");
    }
    struct stat st;
    std::string text;
    std::string why;
    // Checks the open descriptor rather than the path, so that the file examined is the one read
    // below even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = "it cannot be read (" + IoReason::of(errno) + ")";
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file (a pipe, a device or a socket)";
    } else if (static_cast<std::uintmax_t>(st.st_size) > MAX_BYTES) {
        why = "it is larger than " + std::to_string(MAX_BYTES / 1024) + " KiB";
    } else {
        // One byte more than the bound is asked for, so that a file that grew meanwhile shows.
        text.resize(MAX_BYTES + 1);
        std::size_t got = 0;
        // read() may deliver less than asked for, so it is repeated until the end of the file, an
        // error or a full buffer.
        while (got < text.size()) {
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "it cannot be read (" + IoReason::of(errno) + ")";
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
        if (why.empty() && got > MAX_BYTES) why = "it is larger than " + std::to_string(MAX_BYTES / 1024) + " KiB";
    }
    ::close(fd);
    if (!why.empty()) return refuse(path, why);
    parse(text, path);
}

// Turns each line into one entry, in file order. "a=b=c" becomes key "a" with text "b=c";
// comments, blank lines and malformed lines get an empty key and keep their text, so that store()
// can write them back. A final line without a line break is read too. False when the file was
// refused.
bool AppRegistry::parse(const std::string& text, const std::string& path) {
    std::size_t at = 0;
    std::size_t keys = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string::size_type eq = line.find('=');
        std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
        // The first line of a key wins; a repeated one is kept as keyless text and does not count
        // towards MAX_KEYS.
        if (validKey(key) && index_.find(key) == index_.end()) {
            if (++keys > MAX_KEYS) {
                refuse(path, "it has more than " + std::to_string(MAX_KEYS) + " keys");
                return false;
            }
            index_.emplace(key, lines_.size());
            lines_.push_back({key, line.substr(eq + 1)});
        } else {
            lines_.push_back({std::string(), line});
        }
    }
    return true;
}

// The index holds positions in lines_, which shift when a line is removed, so it must be rebuilt
// after each replacement of the list.
void AppRegistry::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < lines_.size(); i++)
        if (!lines_[i].key.empty()) index_.emplace(lines_[i].key, i);
}

// The pointer leads into lines_ and is valid only until that list is changed or replaced.
AppRegistry::Line* AppRegistry::find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &lines_[it->second];
}

// Writes the lines passed in, not lines_, so that callers can try a change before adopting it.
bool AppRegistry::store(const std::vector<Line>& lines) {
    if (refused_) return false;
    std::string dir = folder();
    std::string why;
    if (dir.empty()) {
        why = "no home folder is known (HOME is not set and the account has none)";
    } else if (!Osp::Io::FileRoots::makeNativeFolders(dir)) {
        struct stat st;
        why = ::stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? "it is not a folder"
                                                                    : Osp::Io::IoReason::ofWrite(errno);
    }
    if (!why.empty()) return storeFailed(dir, why);
    std::string text;
    for (const Line& l : lines) {
        if (l.key.empty()) {
            text += l.text;
        } else {
            text += l.key;
            text += '=';
            text += l.text;
        }
        text += '\n';
    }
    if (Osp::Io::SafeFile::writeWhole(GetPath(), text.data(), text.size(), &why, 0644)) return true;
    return storeFailed(dir, why);
}

// Returns false in every case, so that store() can pass the result straight on.
bool AppRegistry::storeFailed(const std::string& dir, const std::string& why) {
    // Said once for a folder: every later change would fail alike.
    if (!toldStoreFailed_ || toldFolder_ != dir)
        std::fprintf(stderr, "parlomat: the settings cannot be kept in %s: %s; the next start will not know them.\n",
                     dir.empty() ? "the settings folder" : dir.c_str(), why.c_str());
    toldStoreFailed_ = true;
    toldFolder_ = dir;
    return false;
}

result AppRegistry::Get(const String& key, int& value) {
    String text;
    result r = Get(key, text);
    if (r != E_SUCCESS) return r;
    std::string s = text.ToUtf8();
    int v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole text must be a number that fits an int: "12" gives 12, while "12a", "+12", an
    // empty text or an overflow count as no setting and leave value untouched.
    if (ec != std::errc() || p != e || s.empty()) return E_KEY_NOT_FOUND;
    value = v;
    return E_SUCCESS;
}

result AppRegistry::Get(const String& key, String& value) {
    load();
    Line* l = find(key.ToUtf8());
    if (l == nullptr) return E_KEY_NOT_FOUND;
    value = String(l->text);
    return E_SUCCESS;
}

result AppRegistry::Set(const String& key, const String& value) {
    load();
    std::string k = key.ToUtf8();
    std::string v = value.ToUtf8();
    // Set() only changes existing keys; a new one has to go through Add().
    if (find(k) == nullptr) return E_KEY_NOT_FOUND;
    if (!validValue(v)) return Osp::Base::E_INVALID_ARG;
    std::vector<Line> next = lines_;
    for (Line& l : next) {
        if (l.key == k) l.text = v;
    }
    if (!store(next)) return E_FAILURE;
    lines_ = std::move(next);
    reindex();
    return E_SUCCESS;
}

result AppRegistry::Set(const String& key, int value) { return Set(key, String::FromInt(value)); }

result AppRegistry::Add(const String& key, const String& value) {
    load();
    std::string k = key.ToUtf8();
    std::string v = value.ToUtf8();
    // A key such as "#x" would be written but read back as a comment, so it is refused before
    // anything is stored.
    if (!validKey(k) || !validValue(v)) return Osp::Base::E_INVALID_ARG;
    if (find(k) != nullptr) return E_KEY_ALREADY_EXIST;
    std::vector<Line> next = lines_;
    next.push_back({k, v});
    if (!store(next)) return E_FAILURE;
    lines_ = std::move(next);
    reindex();
    return E_SUCCESS;
}

result AppRegistry::Add(const String& key, int value) { return Add(key, String::FromInt(value)); }

result AppRegistry::Remove(const String& key) {
    load();
    std::string k = key.ToUtf8();
    if (find(k) == nullptr) return E_KEY_NOT_FOUND;
    std::vector<Line> next;
    for (const Line& l : lines_) {
        // A later line of the same key is kept verbatim by the loader; left in the file, it would
        // bring the key back at the next start.
        const bool sameKey = l.key.empty() ? l.text.compare(0, k.size() + 1, k + "=") == 0 : l.key == k;
        if (!sameKey) next.push_back(l);
    }
    if (!store(next)) return E_FAILURE;
    lines_ = std::move(next);
    reindex();
    return E_SUCCESS;
}

} // namespace Osp::App

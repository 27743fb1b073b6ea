#include "Osp/App/AppRegistry.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "Osp/Io/FileRoots.h"

using Osp::Base::E_FAILURE;
using Osp::Base::E_SUCCESS;
using Osp::Base::result;
using Osp::Base::String;

namespace Osp::App {

namespace {

std::string folderOverride;
bool folderOverrideSet = false;

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

std::string defaultFolder() {
    std::string home = envText("PARLOMAT_HOME");
    if (!home.empty()) return home;
    std::string cfg = envText("XDG_CONFIG_HOME");
    if (!cfg.empty() && cfg[0] == '/') return cfg + "/parlomat";
    std::string user = envText("HOME");
    return (user.empty() ? std::string(".") : user) + "/.config/parlomat";
}

std::string folder() { return folderOverrideSet ? folderOverride : defaultFolder(); }

// A key is text without '=' or line breaks, not starting with '#', without surrounding blanks.
bool validKey(const std::string& k) {
    if (k.empty() || k[0] == '#') return false;
    if (k.find_first_of("=\r\n") != std::string::npos) return false;
    return k.front() != ' ' && k.back() != ' ';
}

bool validValue(const std::string& v) { return v.find_first_of("\r\n") == std::string::npos; }

} // namespace

AppRegistry* AppRegistry::GetInstance() {
    static AppRegistry instance;
    return &instance;
}

void AppRegistry::SetFolder(const std::string& nativeDir) {
    folderOverride = nativeDir;
    folderOverrideSet = !nativeDir.empty();
    GetInstance()->loaded_ = false;
}

std::string AppRegistry::GetPath() { return folder() + "/settings"; }

void AppRegistry::load() {
    std::string path = GetPath();
    if (loaded_ && loadedFrom_ == path) return;
    lines_.clear();
    loadedFrom_ = path;
    loaded_ = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string::size_type eq = line.find('=');
        std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
        if (validKey(key) && find(key) == nullptr) {
            lines_.push_back({key, line.substr(eq + 1)});
        } else {
            lines_.push_back({std::string(), line});
        }
    }
}

AppRegistry::Line* AppRegistry::find(const std::string& key) {
    for (Line& l : lines_) {
        if (!l.key.empty() && l.key == key) return &l;
    }
    return nullptr;
}

bool AppRegistry::store(const std::vector<Line>& lines) {
    std::string dir = folder();
    if (!Osp::Io::FileRoots::makeNativeFolders(dir)) return false;
    std::string path = GetPath();
    std::string tmp = path + ".part";
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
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
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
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
    if (find(k) == nullptr) return E_KEY_NOT_FOUND;
    if (!validValue(v)) return Osp::Base::E_INVALID_ARG;
    std::vector<Line> next = lines_;
    for (Line& l : next) {
        if (l.key == k) l.text = v;
    }
    if (!store(next)) return E_FAILURE;
    lines_ = std::move(next);
    return E_SUCCESS;
}

result AppRegistry::Set(const String& key, int value) { return Set(key, String::FromInt(value)); }

result AppRegistry::Add(const String& key, const String& value) {
    load();
    std::string k = key.ToUtf8();
    std::string v = value.ToUtf8();
    if (!validKey(k) || !validValue(v)) return Osp::Base::E_INVALID_ARG;
    if (find(k) != nullptr) return E_KEY_ALREADY_EXIST;
    std::vector<Line> next = lines_;
    next.push_back({k, v});
    if (!store(next)) return E_FAILURE;
    lines_ = std::move(next);
    return E_SUCCESS;
}

result AppRegistry::Add(const String& key, int value) { return Add(key, String::FromInt(value)); }

result AppRegistry::Remove(const String& key) {
    load();
    std::string k = key.ToUtf8();
    if (find(k) == nullptr) return E_KEY_NOT_FOUND;
    std::vector<Line> next;
    for (const Line& l : lines_) {
        if (l.key != k) next.push_back(l);
    }
    if (!store(next)) return E_FAILURE;
    lines_ = std::move(next);
    return E_SUCCESS;
}

} // namespace Osp::App

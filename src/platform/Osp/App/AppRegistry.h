#pragma once
// The application's own key and value store: a small text file of "key=value" lines, one per
// line. Values are text; Get(key, int&) parses decimal text. Every change is written through
// Osp::Io::SafeFile (a temporary file in the same folder, synced and renamed over the old file,
// which keeps its permission bits), so a crash or a full disk never leaves a damaged file: the
// old contents stay. Lines that are not "key=value" (and keys this program does not know) are
// kept as they are; of a key written twice the first counts. A line that cannot be parsed as the
// asked type reads as "no such key".
//
// The file is opened without blocking and without following a link. What cannot be read as the
// settings (a link, a pipe, a device or a folder at that name, an unreadable file, one larger
// than MAX_BYTES or with more than MAX_KEYS keys) is refused with one message on standard error
// and left alone: every key reads as absent (the application goes on with its defaults) and
// Set, Add and Remove fail with E_FAILURE, so a file that could not be read is never replaced.
// Loading takes time linear in the file's size. The first load of a folder removes the
// temporaries that a killed writer left there ("settings.part<PID>.<N>" of no running process).
//
// Where the file lives: the folder given to SetFolder(), else $PARLOMAT_HOME when that is set
// (the data folder holds the settings too), else $XDG_CONFIG_HOME/parlomat, else
// ~/.config/parlomat, where ~ is FileRoots::userHome() ($HOME when absolute, else the account's
// home folder; never the current folder; with no home at all nothing is read or written). The
// file is named "settings"; its folder is created when first written. A write that fails (a
// read-only or full folder, a file where the folder should be) is said once per folder on
// standard error with the folder and the reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Osp/Base/Result.h"
#include "Osp/Base/String.h"

namespace Osp::App {

// The key does not exist.
constexpr Osp::Base::result E_KEY_NOT_FOUND = static_cast<Osp::Base::result>(0xA0000835u);
// The key exists already (Add).
constexpr Osp::Base::result E_KEY_ALREADY_EXIST = static_cast<Osp::Base::result>(0xA0000836u);

class AppRegistry {
public:
    // The bounds of a settings file (it holds a handful of keys).
    static constexpr std::size_t MAX_BYTES = 64 * 1024;
    static constexpr std::size_t MAX_KEYS = 1000;

    // The application's registry (made on first use, lives for the process).
    static AppRegistry* GetInstance();
    // Chooses the folder of the settings file (empty text: the default search above). The next
    // access reads the file anew.
    static void SetFolder(const std::string& nativeDir);
    // The native path of the settings file in use.
    static std::string GetPath();

    // E_SUCCESS with value set; E_KEY_NOT_FOUND when the key is absent or its text is not a
    // decimal 32-bit number (value unchanged then).
    Osp::Base::result Get(const Osp::Base::String& key, int& value);
    Osp::Base::result Get(const Osp::Base::String& key, Osp::Base::String& value);
    // Replaces the value of an existing key: E_KEY_NOT_FOUND when there is none; E_FAILURE when
    // the file cannot be written or was refused (nothing changes then).
    Osp::Base::result Set(const Osp::Base::String& key, const Osp::Base::String& value);
    Osp::Base::result Set(const Osp::Base::String& key, int value);
    // Adds a new key: E_KEY_ALREADY_EXIST when it exists; E_FAILURE when the file cannot be
    // written (or was refused).
    Osp::Base::result Add(const Osp::Base::String& key, const Osp::Base::String& value);
    Osp::Base::result Add(const Osp::Base::String& key, int value);
    // Removes a key, with every later line of the same key: E_KEY_NOT_FOUND when there is none.
    Osp::Base::result Remove(const Osp::Base::String& key);

private:
    struct Line {
        std::string key;  // empty: kept verbatim
        std::string text; // the value, or the whole line when key is empty
    };
    void load();
    bool parse(const std::string& text, const std::string& path);
    void refuse(const std::string& path, const std::string& why);
    bool store(const std::vector<Line>& lines);
    Line* find(const std::string& key);
    void reindex();

    std::vector<Line> lines_;
    std::unordered_map<std::string, std::size_t> index_; // key -> its line
    std::string loadedFrom_;
    bool loaded_ = false;
    bool refused_ = false;         // the file at loadedFrom_ could not be read: never written
    bool toldStoreFailed_ = false; // a failed write was said on standard error (once a folder)
    std::string toldFolder_;
    // Says once why the settings cannot be written to dir; false.
    bool storeFailed(const std::string& dir, const std::string& why);
};

} // namespace Osp::App

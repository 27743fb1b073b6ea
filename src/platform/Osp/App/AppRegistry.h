#pragma once
// The application's own key and value store: a small text file of "key=value" lines, one per
// line. Values are text; Get(key, int&) parses decimal text. Every change is written to a
// temporary file in the same folder, synced and renamed over the old file, so a crash or a full
// disk never leaves a damaged file: the old contents stay. Lines that are not "key=value" (and
// keys this program does not know) are kept as they are. A file that cannot be read, or a line
// that cannot be parsed as the asked type, reads as "no such key".
//
// Where the file lives: the folder given to SetFolder(), else $PARLOMAT_HOME when that is set
// (the data folder holds the settings too), else $XDG_CONFIG_HOME/parlomat, else
// ~/.config/parlomat. The file is named "settings"; its folder is created when first written.

#include <cstdint>
#include <string>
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
    // the file cannot be written (nothing changes then).
    Osp::Base::result Set(const Osp::Base::String& key, const Osp::Base::String& value);
    Osp::Base::result Set(const Osp::Base::String& key, int value);
    // Adds a new key: E_KEY_ALREADY_EXIST when it exists; E_FAILURE when the file cannot be
    // written.
    Osp::Base::result Add(const Osp::Base::String& key, const Osp::Base::String& value);
    Osp::Base::result Add(const Osp::Base::String& key, int value);
    // Removes a key: E_KEY_NOT_FOUND when there is none.
    Osp::Base::result Remove(const Osp::Base::String& key);

private:
    struct Line {
        std::string key;  // empty: kept verbatim
        std::string text; // the value, or the whole line when key is empty
    };
    void load();
    bool store(const std::vector<Line>& lines);
    Line* find(const std::string& key);

    std::vector<Line> lines_;
    std::string loadedFrom_;
    bool loaded_ = false;
};

} // namespace Osp::App

// Feeds arbitrary bytes to the application's settings file as Osp::App::AppRegistry loads it,
// then uses the registry the way the application does (the language read, set, a key added and
// removed) and reads the file anew. Checks what must always hold: a value written is the value
// read back, also after the file is loaded again, and a removed key is gone.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Osp/App/AppRegistry.h"
#include "Osp/Base/String.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A folder of its own for the settings file, made once per process.
const std::string& folder() {
    static const std::string dir = [] {
        char t[] = "/tmp/fuzz-settings-XXXXXX";
        check(::mkdtemp(t) != nullptr);
        return std::string(t);
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    using Osp::App::AppRegistry;
    using Osp::Base::String;
    const std::string& dir = folder();
    {
        std::ofstream f(dir + "/settings", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    AppRegistry::SetFolder(dir); // read anew on the next access
    AppRegistry* reg = AppRegistry::GetInstance();
    check(reg != nullptr);

    int lang = -1;
    const bool hadLang = reg->Get(String("lang"), lang) == 0;
    String text;
    reg->Get(String("lang"), text);
    // A key made of the input's first bytes, as far as they make a plausible key.
    std::string k = "k";
    for (std::size_t i = 0; i < size && i < 8; i++)
        if (data[i] > ' ' && data[i] < 0x7F && data[i] != '=' && data[i] != '#')
            k.push_back(static_cast<char>(data[i]));
    String key(k.c_str());
    String got;
    reg->Get(key, got);

    // The application's writes: the language, a new key, a removal.
    const int newLang = static_cast<int>(size % 5);
    if (hadLang) {
        if (reg->Set(String("lang"), newLang) == 0) {
            int back = -1;
            check(reg->Get(String("lang"), back) == 0 && back == newLang);
        }
    } else if (reg->Add(String("lang"), newLang) == 0) {
        int back = -1;
        check(reg->Get(String("lang"), back) == 0 && back == newLang);
    }
    reg->Remove(key);
    check(reg->Get(key, got) != 0);
    const bool added = reg->Add(String("fuzzkey"), String("a value")) == 0;

    // Loaded again from the file: what was written is there.
    AppRegistry::SetFolder(dir);
    String again;
    if (added) check(reg->Get(String("fuzzkey"), again) == 0 && again == String("a value"));
    check(reg->Get(key, got) != 0 || k == "fuzzkey");
    AppRegistry::SetFolder("");
    return 0;
}

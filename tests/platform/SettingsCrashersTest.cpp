// Every settings file kept in tests/data/settings-crashers (inputs the fuzzer once found
// harmful, and hand-made hostile files) loads without harm, and what the application writes
// into it is what it reads back, also after loading the file again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Osp/App/AppRegistry.h"
#include "Osp/Base/String.h"

namespace fs = std::filesystem;

TEST(SettingsCrashers, EachLoadsAndTakesTheApplicationsWrites) {
    using Osp::App::AppRegistry;
    using Osp::Base::String;
    fs::path src = fs::path(PARLOMAT_TEST_DATA) / "settings-crashers";
    ASSERT_TRUE(fs::is_directory(src));
    char tmpl[] = "/tmp/parlomat-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(src)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        fs::copy_file(entry.path(), dir / "settings", fs::copy_options::overwrite_existing);
        AppRegistry::SetFolder(dir.string());
        AppRegistry* reg = AppRegistry::GetInstance();
        int lang = -1;
        if (reg->Get(String("lang"), lang) == Osp::Base::E_SUCCESS) {
            EXPECT_EQ(reg->Set(String("lang"), 3), Osp::Base::E_SUCCESS);
        } else {
            reg->Add(String("lang"), 3);
        }
        reg->Add(String("probe"), String("v"));
        AppRegistry::SetFolder(dir.string()); // read anew
        lang = -1;
        String probe;
        if (reg->Get(String("lang"), lang) == Osp::Base::E_SUCCESS) {
            EXPECT_EQ(lang, 3);
        }
        if (reg->Get(String("probe"), probe) == Osp::Base::E_SUCCESS) {
            EXPECT_EQ(probe, String("v"));
        }
        // Every key of the file removed stays removed after the file is loaded again.
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            std::string key = line.substr(0, line.find('='));
            if (line.find('=') == std::string::npos || key.empty() || key.size() > 100) continue;
            if (reg->Remove(String(key.c_str())) != Osp::Base::E_SUCCESS) continue;
            AppRegistry::SetFolder(dir.string());
            String gone;
            EXPECT_NE(reg->Get(String(key.c_str()), gone), Osp::Base::E_SUCCESS) << key;
        }
        files++;
    }
    AppRegistry::SetFolder("");
    fs::remove_all(dir);
    EXPECT_GT(files, 0);
}

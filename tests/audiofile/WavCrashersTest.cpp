// Every input kept in tests/data/wav-crashers (inputs the fuzzer once found harmful, and
// hand-made hostile files) is read by the application's loader and by the reader of every audio
// file without harm: the two loaders agree, nothing longer than the file holds comes back, and
// a refusal keeps the output and says why.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "audiofile/AudioFileReader.h"
#include "fmk/GnoArray.h"
#include "voice/WavFile.h"

TEST(WavCrashers, EachIsReadOrRefusedWithAReason) {
    std::filesystem::path dir = std::filesystem::path(PARLOMAT_TEST_DATA) / "wav-crashers";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool canonical = WavFile::isCanonical(bytes.data(), bytes.size());

        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ArrPtr<std::int32_t> low(WavFile::read8Khz(f));
        std::rewind(f);
        std::int32_t rate = 0;
        std::vector<std::int16_t> raw;
        const bool read = WavFile::read(f, rate, raw);
        std::fclose(f);
        EXPECT_EQ(read, low != nullptr);
        if (read) {
            EXPECT_LE(raw.size(), (bytes.size() - WavFile::HEADER_SIZE) / 2);
            EXPECT_EQ(arrLen(low.get()), static_cast<std::int32_t>(raw.size()) / (rate / 8000));
        }

        std::vector<std::int16_t> mono(2, 9);
        std::string error;
        if (AudioFileReader::readMono(path, 8000, 20, mono, error)) {
            EXPECT_FALSE(mono.empty());
            if (canonical) {
                ASSERT_TRUE(low);
                EXPECT_EQ(std::vector<std::int32_t>(mono.begin(), mono.end()),
                          std::vector<std::int32_t>(low.get(), low.get() + arrLen(low.get())));
            }
        } else {
            EXPECT_EQ(mono, std::vector<std::int16_t>(2, 9));
            EXPECT_EQ(error.rfind("Cannot read " + path + ": ", 0), 0u) << error;
        }
        files++;
    }
    EXPECT_GT(files, 0);
}

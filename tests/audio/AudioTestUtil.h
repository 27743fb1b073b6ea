#pragma once
// Shared pieces of the audio and storage tests: a temporary data folder as the /Home root, WAV
// bytes, little-endian readers and a pattern of recognisable samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Osp/Io/FileRoots.h"

namespace audiotest {

inline std::string makeTempDir(const char* tag) {
    std::string t = std::string("/tmp/parlomat-") + tag + "-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return {};
    return std::filesystem::canonical(buf.data()).string();
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// n bytes of 16-bit samples that never repeat within 65536 samples and are never 0, so that a
// played copy can be found inside silence.
inline std::vector<std::uint8_t> pattern(std::size_t bytes, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        auto s = static_cast<std::uint16_t>((i / 2) * 7919u + seed * 104729u);
        if (s == 0) s = 1;
        out[i] = static_cast<std::uint8_t>(s & 0xFF);
        out[i + 1] = static_cast<std::uint8_t>(s >> 8);
    }
    return out;
}

// A canonical 44-byte-header WAV of 16-bit PCM.
inline std::vector<std::uint8_t> wav(const std::vector<std::uint8_t>& pcm, std::uint32_t rate,
                                     std::uint32_t channels = 1) {
    std::vector<std::uint8_t> out(44 + pcm.size());
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; i++) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = v & 0xFF;
        out[at + 1] = (v >> 8) & 0xFF;
    };
    auto tag = [&](std::size_t at, const char* t) {
        for (int i = 0; i < 4; i++) out[at + i] = static_cast<std::uint8_t>(t[i]);
    };
    auto n = static_cast<std::uint32_t>(pcm.size());
    tag(0, "RIFF");
    put32(4, 36 + n);
    tag(8, "WAVE");
    tag(12, "fmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, channels);
    put32(24, rate);
    put32(28, rate * 2 * channels);
    put16(32, 2 * channels);
    put16(34, 16);
    tag(36, "data");
    put32(40, n);
    std::copy(pcm.begin(), pcm.end(), out.begin() + 44);
    return out;
}

// The pcm samples scaled by volume / 100 as the player applies it.
inline std::vector<std::uint8_t> scaled(const std::vector<std::uint8_t>& pcm, int volume) {
    std::vector<std::uint8_t> out(pcm.size());
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        auto s = static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8));
        auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(s * volume / 100));
        out[i] = static_cast<std::uint8_t>(v & 0xFF);
        out[i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return out;
}

// A fresh /Home root per test.
class HomeDir : public ::testing::Test {
protected:
    void SetUp() override {
        home = makeTempDir("audio");
        ASSERT_FALSE(home.empty());
        Osp::Io::FileRoots::setHomeRoot(home);
    }
    void TearDown() override {
        Osp::Io::FileRoots::setHomeRoot("");
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    std::string home;
};

} // namespace audiotest

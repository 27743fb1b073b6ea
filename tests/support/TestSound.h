#pragma once
// Writing sound files with libsndfile for the tests of the file readers and the command-line
// tool, and the formats they are read in. Header only; the programs that include it link
// libsndfile through parlomat_audiofile.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsound {

// Writes interleaved frames (channels values each).
inline void write(const std::string& path, int format, int rate, int channels, const std::vector<short>& frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << path << ": " << sf_strerror(nullptr);
    sf_writef_short(sf, frames.data(), static_cast<sf_count_t>(frames.size() / static_cast<size_t>(channels)));
    sf_close(sf);
}

// The bytes of a WAV file with the application's 44-byte header (16-bit mono PCM, the byte rate
// twice the rate) for any rate, even one no reader takes, and the samples.
inline std::string canonicalWav(std::uint32_t rate, const std::vector<short>& samples) {
    auto le = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto n = static_cast<std::uint32_t>(samples.size());
    std::string h = "RIFF";
    le(h, 36 + 2 * n, 4);
    h += "WAVEfmt ";
    le(h, 16, 4);
    le(h, 1, 2);
    le(h, 1, 2);
    le(h, rate, 4);
    le(h, 2 * rate, 4);
    le(h, 2, 2);
    le(h, 16, 2);
    h += "data";
    le(h, 2 * n, 4);
    for (short v : samples) le(h, static_cast<std::uint16_t>(v), 2);
    return h;
}

// A file that is not the application's own: a name, a libsndfile format, a rate and channels.
struct Format {
    const char* name;
    int format, rate, channels;
};

} // namespace testsound

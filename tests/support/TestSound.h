#pragma once
// Writing sound files with libsndfile for the tests of the file readers and the command-line
// tool, and the formats they are read in. Header only; the programs that include it link
// libsndfile through parlomat_audiofile.

#include <gtest/gtest.h>

#include <sndfile.h>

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

// A file that is not the application's own: a name, a libsndfile format, a rate and channels.
struct Format {
    const char* name;
    int format, rate, channels;
};

} // namespace testsound

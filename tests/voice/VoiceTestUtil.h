#pragma once
// Helpers of the voice tests: owned sample arrays, a scratch home folder, and running an
// effect through the step protocol of the processing screen.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Osp/Io/FileRoots.h"
#include "fmk/GnoArray.h"
#include "voice/FxRun.h"
#include "voice/WavProc.h"

namespace voicetest {

using Samples = ArrPtr<std::int32_t>;

inline Samples makeSamples(const std::vector<std::int32_t>& v) {
    Samples s(newArr<std::int32_t>(static_cast<std::int32_t>(v.size())));
    for (size_t i = 0; i < v.size(); ++i) s.get()[i] = v[i];
    return s;
}

inline std::vector<std::int32_t> toVector(const std::int32_t* a) { return std::vector<std::int32_t>(a, a + arrLen(a)); }

// A deterministic speech-like test signal: two partials with a slow envelope, 16-bit range.
inline std::vector<std::int32_t> tone(std::int32_t n, std::int32_t seed = 1) {
    std::vector<std::int32_t> v(n);
    std::uint32_t r = 12345u + static_cast<std::uint32_t>(seed);
    for (std::int32_t i = 0; i < n; ++i) {
        r = r * 1103515245u + 12345u;
        double env = 0.5 + 0.5 * std::abs(((i / 400) % 7) - 3) / 3.0;
        double x = 9000.0 * env * (std::sin(i * 0.11) + 0.5 * std::sin(i * 0.37)) + ((r >> 16) % 400) - 200;
        v[i] = static_cast<std::int32_t>(x);
    }
    return v;
}

// An integer-only test signal (the same on every platform): a sawtooth and a square wave
// under a slow ramp envelope, with noise, within +-27000.
inline std::vector<std::int32_t> pattern(std::int32_t n) {
    std::vector<std::int32_t> v(n);
    std::uint32_t r = 1;
    for (std::int32_t i = 0; i < n; ++i) {
        r = r * 1664525u + 1013904223u;
        std::int32_t saw = (i % 73) * 600 - 21600;
        std::int32_t sq = (i % 29) < 14 ? 5000 : -5000;
        v[i] = (saw + sq) * (500 + (i % 3000) / 3) / 1500 + static_cast<std::int32_t>((r >> 20) % 1000) - 500;
    }
    return v;
}

// FNV-1a style 64-bit hash of the values, to pin a whole output to reference figures.
inline std::uint64_t hash64(const std::int32_t* a) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int32_t i = 0; i < arrLen(a); ++i) h = (h ^ static_cast<std::uint32_t>(a[i])) * 1099511628211ull;
    return h;
}

// Runs an effect as the processing screen does (FxRun): init, process() until 1024,
// getResult(). The progress values are appended to progress when given. Null when the run
// failed.
inline Samples runEffect(WavProc& fx, const std::int32_t* input, std::vector<std::int32_t>* progress = nullptr) {
    auto record = [](void* ctx, std::int32_t p) { static_cast<std::vector<std::int32_t>*>(ctx)->push_back(p); };
    return Samples(FxRun::run(fx, const_cast<std::int32_t*>(input), 8000, progress ? +record : nullptr, progress));
}

// A fresh folder as the "/Home/" root for the duration of a test.
class HomeFolder {
public:
    HomeFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "voicetest-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        char* d = mkdtemp(buf.data());
        dir = d ? d : "";
        Osp::Io::FileRoots::setHomeRoot(dir);
    }
    ~HomeFolder() {
        Osp::Io::FileRoots::setHomeRoot("");
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path native(const std::string& name) const { return std::filesystem::path(dir) / name; }
    std::string dir;
};

} // namespace voicetest

/*
 * Moves sample buffers between callers and WAV files named by virtual paths, leaving the file
 * format itself to WavFile. Each save or load needs static_ctor to have allocated the two shared
 * scratch buffers, then turns the virtual path into a native one, and gives up if either step has
 * failed. loadWav tries the 8000 Hz loader first unless the file's own rate is wanted, and
 * otherwise reads the file whole and resamples it here. The scratch buffers are shared without a
 * lock, so calls must not overlap.
 */
#include "WavStore.h"

#include <string>

#include <cstdio>
#include <memory>
#include <vector>

#include "Osp/Io/FileRoots.h"
#include "Resampler.h"
#include "Trunc.h"
#include "WavFile.h"
#include "fmk/GnoArray.h"

// Buffers carries two bare pointers and no lengths, so this is where a size mismatch gets caught.
static_assert(WavStore::TEMP_HDR_LEN == WavFile::HEADER_SIZE && WavStore::TEMP_SMP_LEN == WavFile::BLOCK_BYTES,
              "the scratch buffers are WavFile's work buffers");

signed char* WavStore::TempHdrBuf = nullptr;
signed char* WavStore::TempSmpBuf = nullptr;

void WavStore::static_ctor() {
    // Releasing first lets a repeated call replace the buffers instead of leaking them.
    deleteArrFunc(TempHdrBuf);
    deleteArrFunc(TempSmpBuf);
    TempHdrBuf = newArr<signed char>(TEMP_HDR_LEN);
    TempSmpBuf = newArr<signed char>(TEMP_SMP_LEN);
}

void WavStore::static_dtor() {
    deleteArrFunc(TempHdrBuf);
    deleteArrFunc(TempSmpBuf);
    // The saves and loads test these pointers, so a call made after this returns false or null
    // instead of using freed memory.
    TempHdrBuf = nullptr;
    TempSmpBuf = nullptr;
}

bool WavStore::save8KhzWav(std::int32_t* samples, Osp::Base::String* path, std::string* reason) {
    if (!path || !samples || !TempHdrBuf || !TempSmpBuf) return false;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write)) {
        if (reason) *reason = "it leads out of the data folder (a link?)";
        return false;
    }
    return WavFile::save(native, samples, arrLen(samples), 8000, WavFile::Buffers{TempHdrBuf, TempSmpBuf}, reason);
}

std::int32_t* WavStore::loadWavTo8Khz(Osp::Base::String& path) {
    if (!TempHdrBuf || !TempSmpBuf) return nullptr;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(path, native)) return nullptr;
    return WavFile::load8Khz(native, WavFile::Buffers{TempHdrBuf, TempSmpBuf});
}

bool WavStore::saveWav(std::int32_t* samples, Osp::Base::String* path, std::int32_t rate, std::string* reason) {
    if (rate == 8000) return save8KhzWav(samples, path, reason);
    if (!path || !samples || !TempHdrBuf || !TempSmpBuf) return false;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write)) {
        if (reason) *reason = "it leads out of the data folder (a link?)";
        return false;
    }
    return WavFile::save(native, samples, arrLen(samples), rate, WavFile::Buffers{TempHdrBuf, TempSmpBuf}, reason);
}

std::int32_t* WavStore::loadWav(Osp::Base::String& path, std::int32_t& rate, bool keepRate) {
    if (!TempHdrBuf || !TempSmpBuf) return nullptr;
    if (!keepRate) {
        // The classic loader first: 8000 Hz and halved 16000 Hz files to the bit.
        std::int32_t* classic = loadWavTo8Khz(path);
        if (classic) {
            rate = 8000;
            return classic;
        }
    }
    // Reached with keepRate, or when the classic loader returned null, as it does for a file at
    // another rate.
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(path, native)) return nullptr;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(native.c_str(), "rb"), std::fclose);
    if (!f) return nullptr;
    // Read into a local, so the caller's rate keeps its value on every failure below.
    std::int32_t fileRate = 0;
    std::vector<std::int16_t> raw;
    if (!WavFile::read(f.get(), fileRate, raw, WavFile::APP_MAX_SECONDS, true)) return nullptr;
    const auto n = static_cast<std::int32_t>(raw.size());
    if (keepRate || fileRate == 8000) {
        std::int32_t* out = newArr<std::int32_t>(n);
        if (!out) return nullptr;
        for (std::int32_t i = 0; i < n; ++i) out[i] = raw[i];
        rate = fileRate;
        return out;
    }
    // A full-quality take on the classic road: down to 8000 Hz.
    const std::int32_t m = Resampler::lengthAt(n, fileRate, 8000);
    std::vector<float> in(raw.begin(), raw.end()), down(static_cast<std::size_t>(m));
    if (m < 1 || !Resampler::run(in.data(), n, fileRate, down.data(), m, 8000)) return nullptr;
    std::int32_t* out = newArr<std::int32_t>(m);
    if (!out) return nullptr;
    for (std::int32_t i = 0; i < m; ++i) {
        const float v = down[i];
        // Adding a half with the sign of v before truncating rounds halves away from zero: 2.5
        // gives 3 and -2.5 gives -3.
        const std::int32_t r = truncToInt(static_cast<double>(v) + (v < 0.0f ? -0.5 : 0.5));
        // Results outside 16 bits are limited rather than wrapped, so 32900 becomes 32767.
        out[i] = r < -32768 ? -32768 : r > 32767 ? 32767 : r;
    }
    rate = 8000;
    return out;
}

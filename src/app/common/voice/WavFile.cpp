#include "WavFile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "Osp/Io/SafeFile.h"
#include "WavProps.h"
#include "fmk/GnoArray.h"
#include "fmk/SimdDispatch.h"

namespace {

using Bytes = ArrPtr<signed char>;

constexpr std::int32_t H = WavFile::HEADER_SIZE;

bool hasTag(const unsigned char* b, std::size_t at, const char* tag) { return std::memcmp(b + at, tag, 4) == 0; }

// Reads and parses a header; false when the stream ends first or the loader refuses it.
bool readHeader(std::FILE* in, WavProps& props) {
    Bytes h(newArr<signed char>(H));
    if (!h) return false;
    // A short header leaves zero bytes, which no rate check accepts.
    std::size_t got = std::fread(h.get(), 1, H, in);
    (void)got;
    props = WavProps(h.get());
    return WavFile::isLoadable(props.sampleRate, props.numSamples);
}

// 16-bit little-endian samples to the processor's order and back, in place: nothing to do on
// a little-endian processor, a byte swap of each on a big-endian one.
inline void littleEndianInPlace(std::int16_t* v, std::int32_t n) {
    if constexpr (std::endian::native == std::endian::little) return;
    for (std::int32_t i = 0; i < n; ++i) {
        auto u = static_cast<std::uint16_t>(v[i]);
        v[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
    }
}

// Reads up to n 16-bit samples into out; the number read, fewer when the data ends first (an odd
// last byte is no sample).
std::int32_t readSamples16(std::FILE* in, std::int32_t n, std::int16_t* out) {
    auto got = static_cast<std::int32_t>(std::fread(out, 2, static_cast<std::size_t>(n), in));
    littleEndianInPlace(out, got);
    return got;
}

// The conversions of whole blocks, built for AVX2 as well: the samples widened to 32 bits, the
// means of sample pairs, and the low 16 bits of 32-bit samples (two's complement).
SIMD_CLONES void widen(const std::int16_t* b, std::int32_t* o, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) o[i] = b[i];
}
SIMD_CLONES void pairMeans(const std::int16_t* b, std::int32_t* o, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) o[i] = (b[2 * i] + b[2 * i + 1]) >> 1;
}
SIMD_CLONES void low16(const std::int32_t* s, std::int16_t* b, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) b[i] = static_cast<std::int16_t>(static_cast<std::uint32_t>(s[i]));
}

// Reads up to m 8000 Hz samples into out, each the mean of per (1 or 2) samples of the file, a
// block at a time; the number of output samples, fewer when the data ends first (a lone last
// sample of a 16 kHz file makes none).
std::int32_t read8KhzData(std::FILE* in, std::int32_t per, std::int32_t m, std::int32_t* out) {
    std::vector<std::int16_t> block(static_cast<std::size_t>(WavFile::BLOCK_SAMPLES));
    const std::int32_t outPerBlock = WavFile::BLOCK_SAMPLES / per;
    std::int32_t at = 0;
    while (at < m) {
        std::int32_t want = m - at < outPerBlock ? m - at : outPerBlock;
        std::int32_t got = readSamples16(in, per * want, block.data()) / per;
        if (per == 1)
            widen(block.data(), out + at, got);
        else
            pairMeans(block.data(), out + at, got);
        at += got;
        if (got < want) break;
    }
    return at;
}

} // namespace

bool WavFile::isLoadable(std::int32_t rate, std::int32_t n) {
    if (rate != 8000 && rate != 16000) return false;
    if (n < 1 || static_cast<std::int64_t>(n) > 60 * static_cast<std::int64_t>(rate)) return false;
    return rate != 16000 || n >= 2;
}

bool WavFile::isCanonical(const unsigned char* b, std::size_t length) {
    if (!b || length < static_cast<std::size_t>(H)) return false;
    if (!hasTag(b, 0, "RIFF") || !hasTag(b, 8, "WAVE") || !hasTag(b, 12, "fmt ") || !hasTag(b, 36, "data"))
        return false;
    Bytes h(newArr<signed char>(H));
    if (!h) return false;
    std::memcpy(h.get(), b, H);
    WavProps p(h.get());
    return b[16] == 16 && b[17] == 0 && b[18] == 0 && b[19] == 0 && p.formatTag == 1 && p.channels == 1 &&
           p.bitsPerSample == 16 && p.blockAlign == 2 &&
           static_cast<std::int64_t>(p.byteRate) == 2 * static_cast<std::int64_t>(p.sampleRate) &&
           isLoadable(p.sampleRate, p.numSamples);
}

std::int32_t* WavFile::read8Khz(std::FILE* in) {
    WavProps props;
    if (!in || !readHeader(in, props)) return nullptr;
    const std::int32_t per = props.sampleRate == 8000 ? 1 : 2;
    const std::int32_t m = props.numSamples / per;
    ArrPtr<std::int32_t> out(newArr<std::int32_t>(m));
    if (!out) return nullptr;
    const std::int32_t got = read8KhzData(in, per, m, out.get());
    if (got == 0) return nullptr;
    if (got == m) return out.release();
    // The data ended before the header's count: what is there, in an array of its length.
    std::int32_t* part = newArr<std::int32_t>(got);
    if (part) std::memcpy(part, out.get(), static_cast<std::size_t>(got) * sizeof(std::int32_t));
    return part;
}

bool WavFile::read(std::FILE* in, std::int32_t& rate, std::vector<std::int16_t>& samples) {
    WavProps props;
    if (!in || !readHeader(in, props)) return false;
    std::vector<std::int16_t> v(static_cast<std::size_t>(props.numSamples));
    const std::int32_t got = readSamples16(in, props.numSamples, v.data());
    if (!isLoadable(props.sampleRate, got)) return false;
    v.resize(static_cast<std::size_t>(got));
    rate = props.sampleRate;
    samples.swap(v);
    return true;
}

std::int32_t* WavFile::load8Khz(const std::string& nativePath) {
    std::FILE* f = std::fopen(nativePath.c_str(), "rb");
    if (!f) return nullptr;
    std::int32_t* out = read8Khz(f);
    std::fclose(f);
    return out;
}

bool WavFile::write8Khz(std::FILE* out, const std::int32_t* samples, std::int32_t n) {
    return write(out, samples, n, 8000);
}

bool WavFile::write(std::FILE* out, const std::int32_t* samples, std::int32_t n, std::int32_t rate) {
    if (!out || (!samples && n > 0) || n < 0 || (rate != 8000 && rate != 16000)) return false;
    Bytes h(newArr<signed char>(H));
    if (!h) return false;
    WavProps(n, rate).toByteArray(h.get(), 0);
    if (std::fwrite(h.get(), 1, H, out) != static_cast<std::size_t>(H)) return false;
    std::vector<std::int16_t> block(static_cast<std::size_t>(BLOCK_SAMPLES));
    for (std::int32_t at = 0; at < n; at += BLOCK_SAMPLES) {
        std::int32_t count = n - at < BLOCK_SAMPLES ? n - at : BLOCK_SAMPLES;
        std::int16_t* b = block.data();
        const std::int32_t* s = samples + at;
        low16(s, b, count);
        littleEndianInPlace(b, count);
        auto values = static_cast<std::size_t>(count);
        if (std::fwrite(b, 2, values, out) != values) return false;
    }
    return std::fflush(out) == 0;
}

bool WavFile::save8Khz(const std::string& nativePath, const std::int32_t* samples, std::int32_t n) {
    return save(nativePath, samples, n, 8000);
}

bool WavFile::save(const std::string& nativePath, const std::int32_t* samples, std::int32_t n, std::int32_t rate,
                   std::string* reason) {
    auto fail = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (nativePath.empty() || !samples || n < 0) return fail("no file name or no samples");
    Osp::Io::SafeFile f;
    if (!f.open(nativePath)) return fail(f.reason());
    std::FILE* out = f.stream();
    if (!out) return fail("the file could not be written");
    errno = 0;
    if (!write(out, samples, n, rate)) {
        f.noteFailure(errno);
        return fail(f.reason());
    }
    if (!f.commit()) return fail(f.reason());
    return true;
}

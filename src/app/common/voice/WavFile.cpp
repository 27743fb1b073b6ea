#include "WavFile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Osp/Io/SafeFile.h"
#include "WavProps.h"
#include "fmk/GnoArray.h"
#include "fmk/Report.h"
#include "fmk/SimdDispatch.h"

namespace {

using Bytes = ArrPtr<signed char>;

constexpr std::int32_t H = WavFile::HEADER_SIZE;

bool hasTag(const unsigned char* b, std::size_t at, const char* tag) { return std::memcmp(b + at, tag, 4) == 0; }

// Work buffers made for one call, for the functions called without the caller's.
struct OwnBuffers {
    Bytes header{newArr<signed char>(H)};
    std::vector<signed char> block = std::vector<signed char>(static_cast<std::size_t>(WavFile::BLOCK_BYTES));
    WavFile::Buffers get() { return {header.get(), block.data()}; }
};

bool usable(const WavFile::Buffers& work) { return work.header && arrLen(work.header) >= H && work.block; }

// Reads and parses a header into work.header; false when the loader refuses it (a short header
// leaves zero bytes, which no rate check accepts).
bool readHeader(std::FILE* in, WavProps& props, signed char* header, std::int32_t maxSeconds, bool anyRate = false) {
    std::memset(header, 0, H);
    std::size_t got = std::fread(header, 1, H, in);
    props = WavProps(header);
    if (WavFile::isLoadable(props.sampleRate, props.numSamples, maxSeconds, anyRate)) return true;
    if (Report::isSet()) {
        Report::say("WAV file", got < static_cast<std::size_t>(H)
                                    ? "the file ends inside its 44-byte header"
                                    : "not loadable: " + std::to_string(props.sampleRate) + " Hz, " +
                                          std::to_string(props.numSamples) +
                                          (anyRate ? " samples (loadable: 8000 to 192000 Hz, 1 sample to "
                                                   : " samples (loadable: 8000 or 16000 Hz, 1 sample to ") +
                                          std::to_string(maxSeconds) + " s)");
    }
    return false;
}

// One 16-bit little-endian sample from two bytes and back: a plain load or store on a
// little-endian processor (memcpy: the bytes are not of type int16_t), a byte swap otherwise.
inline std::int16_t le16(const signed char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    auto lo = static_cast<unsigned char>(p[0]), hi = static_cast<unsigned char>(p[1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}
inline void putLe16(signed char* p, std::int16_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 2);
        return;
    }
    auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<signed char>(u & 0xFF);
    p[1] = static_cast<signed char>(u >> 8);
}

// 16-bit little-endian samples to the processor's order, in place: nothing to do on a
// little-endian processor, a byte swap of each on a big-endian one.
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

// A data chunk shorter than its header says is taken as it is (as a streaming size is); said to
// the report sink for whoever asks why a file is shorter than announced.
void sayCut(std::int32_t got, std::int32_t announced) {
    if (got == 0)
        Report::say("WAV file", "no samples follow the header, which announces " + std::to_string(announced));
    else
        Report::say("WAV file", "the data ends after " + std::to_string(got) + " of the " + std::to_string(announced) +
                                    " samples its header announces; the samples there are taken");
}

// The conversions of whole blocks of sample bytes, built for AVX2 as well: the samples widened
// to 32 bits, the means of sample pairs, and the low 16 bits of 32-bit samples (two's
// complement).
SIMD_CLONES void widen(const signed char* b, std::int32_t* o, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) o[i] = le16(b + 2 * i);
}
SIMD_CLONES void pairMeans(const signed char* b, std::int32_t* o, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) o[i] = (le16(b + 4 * i) + le16(b + 4 * i + 2)) >> 1;
}
SIMD_CLONES void low16(const std::int32_t* s, signed char* b, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        putLe16(b + 2 * i, static_cast<std::int16_t>(static_cast<std::uint32_t>(s[i])));
}

// Reads up to m 8000 Hz samples into out, each the mean of per (1 or 2) samples of the file, a
// block of at most BLOCK_BYTES bytes at a time; the number of output samples, fewer when the
// data ends first (a lone last sample of a 16 kHz file makes none).
std::int32_t read8KhzData(std::FILE* in, std::int32_t per, std::int32_t m, std::int32_t* out, signed char* block,
                          std::int32_t announced) {
    const std::int32_t outPerBlock = WavFile::BLOCK_SAMPLES / per;
    std::int32_t at = 0, samples = 0; // output samples made, file samples read
    while (at < m) {
        std::int32_t want = m - at < outPerBlock ? m - at : outPerBlock;
        auto bytes = static_cast<std::size_t>(2 * per * want);
        auto read = static_cast<std::int32_t>(std::fread(block, 1, bytes, in) / 2);
        std::int32_t got = read / per;
        if (per == 1)
            widen(block, out + at, got);
        else
            pairMeans(block, out + at, got);
        at += got;
        samples += read;
        if (got < want) {
            sayCut(samples, announced);
            break;
        }
    }
    return at;
}

} // namespace

bool WavFile::isLoadable(std::int32_t rate, std::int32_t n, std::int32_t maxSeconds, bool anyRate) {
    if (anyRate ? rate < MIN_RATE || rate > MAX_RATE : rate != 8000 && rate != 16000) return false;
    // The data's bytes must fit the header's 32-bit sizes and a length-prefixed array.
    if (n < 1 || n > ARR_MAX_LEN || static_cast<std::int64_t>(n) > std::int64_t{maxSeconds} * rate) return false;
    return rate != 16000 || n >= 2;
}

bool WavFile::isCanonical(const unsigned char* b, std::size_t length, std::int32_t maxSeconds) {
    if (!b || length < static_cast<std::size_t>(H)) return false;
    if (!hasTag(b, 0, "RIFF") || !hasTag(b, 8, "WAVE") || !hasTag(b, 12, "fmt ") || !hasTag(b, 36, "data"))
        return false;
    Bytes h(newArr<signed char>(H));
    if (!h) return false;
    std::memcpy(h.get(), b, H);
    Report::Quiet quiet; // a header that is not canonical is an answer here, not a fault
    WavProps p(h.get());
    return b[16] == 16 && b[17] == 0 && b[18] == 0 && b[19] == 0 && p.formatTag == 1 && p.channels == 1 &&
           p.bitsPerSample == 16 && p.blockAlign == 2 &&
           static_cast<std::int64_t>(p.byteRate) == 2 * static_cast<std::int64_t>(p.sampleRate) &&
           isLoadable(p.sampleRate, p.numSamples, maxSeconds);
}

std::int32_t* WavFile::read8Khz(std::FILE* in, std::int32_t maxSeconds) {
    OwnBuffers own;
    return read8Khz(in, own.get(), maxSeconds);
}

std::int32_t* WavFile::read8Khz(std::FILE* in, const Buffers& work, std::int32_t maxSeconds) {
    WavProps props;
    if (!in || !usable(work) || !readHeader(in, props, work.header, maxSeconds)) return nullptr;
    const std::int32_t per = props.sampleRate == 8000 ? 1 : 2;
    const std::int32_t m = props.numSamples / per;
    ArrPtr<std::int32_t> out(newArr<std::int32_t>(m));
    if (!out) return nullptr;
    const std::int32_t got = read8KhzData(in, per, m, out.get(), work.block, props.numSamples);
    if (got == 0) return nullptr;
    if (got == m) return out.release();
    // The data ended before the header's count: what is there, in an array of its length.
    std::int32_t* part = newArr<std::int32_t>(got);
    if (part) std::memcpy(part, out.get(), static_cast<std::size_t>(got) * sizeof(std::int32_t));
    return part;
}

bool WavFile::read(std::FILE* in, std::int32_t& rate, std::vector<std::int16_t>& samples, std::int32_t maxSeconds,
                   bool anyRate) {
    WavProps props;
    Bytes h(newArr<signed char>(H));
    if (!in || !h || !readHeader(in, props, h.get(), maxSeconds, anyRate)) return false;
    std::vector<std::int16_t> v(static_cast<std::size_t>(props.numSamples));
    const std::int32_t got = readSamples16(in, props.numSamples, v.data());
    if (got < props.numSamples) sayCut(got, props.numSamples);
    if (!isLoadable(props.sampleRate, got, maxSeconds, anyRate)) return false;
    v.resize(static_cast<std::size_t>(got));
    rate = props.sampleRate;
    samples.swap(v);
    return true;
}

std::int32_t* WavFile::load8Khz(const std::string& nativePath) {
    OwnBuffers own;
    return load8Khz(nativePath, own.get());
}

std::int32_t* WavFile::load8Khz(const std::string& nativePath, const Buffers& work) {
    std::FILE* f = std::fopen(nativePath.c_str(), "rb");
    if (!f) return nullptr;
    std::int32_t* out = read8Khz(f, work);
    std::fclose(f);
    return out;
}

bool WavFile::write8Khz(std::FILE* out, const std::int32_t* samples, std::int32_t n) {
    return write(out, samples, n, 8000);
}

bool WavFile::write(std::FILE* out, const std::int32_t* samples, std::int32_t n, std::int32_t rate) {
    OwnBuffers own;
    return write(out, samples, n, rate, own.get());
}

bool WavFile::write(std::FILE* out, const std::int32_t* samples, std::int32_t n, std::int32_t rate,
                    const Buffers& work) {
    if (!out || (!samples && n > 0) || n < 0 || rate < MIN_RATE || rate > MAX_RATE || !usable(work)) return false;
    WavProps(n, rate).toByteArray(work.header, 0);
    if (std::fwrite(work.header, 1, H, out) != static_cast<std::size_t>(H)) return false;
    for (std::int32_t at = 0; at < n; at += BLOCK_SAMPLES) {
        std::int32_t count = n - at < BLOCK_SAMPLES ? n - at : BLOCK_SAMPLES;
        low16(samples + at, work.block, count);
        auto bytes = static_cast<std::size_t>(2 * count);
        if (std::fwrite(work.block, 1, bytes, out) != bytes) return false;
    }
    return std::fflush(out) == 0;
}

bool WavFile::save8Khz(const std::string& nativePath, const std::int32_t* samples, std::int32_t n) {
    return save(nativePath, samples, n, 8000);
}

bool WavFile::save(const std::string& nativePath, const std::int32_t* samples, std::int32_t n, std::int32_t rate,
                   std::string* reason) {
    OwnBuffers own;
    return save(nativePath, samples, n, rate, own.get(), reason);
}

bool WavFile::save(const std::string& nativePath, const std::int32_t* samples, std::int32_t n, std::int32_t rate,
                   const Buffers& work, std::string* reason) {
    auto fail = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (nativePath.empty() || !samples || n < 0) return fail("no file name or no samples");
    if (!usable(work)) return fail("no work buffers");
    Osp::Io::SafeFile f;
    if (!f.open(nativePath)) return fail(f.reason());
    std::FILE* out = f.stream();
    if (!out) return fail("the file could not be written");
    errno = 0;
    if (!write(out, samples, n, rate, work)) {
        f.noteFailure(errno);
        return fail(f.reason());
    }
    if (!f.commit()) return fail(f.reason());
    return true;
}

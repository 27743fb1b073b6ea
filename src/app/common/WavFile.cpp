/*
 * Reads and writes 16-bit mono WAV files at 8000 or 16000 Hz through standard C streams and POSIX
 * calls. Loading parses the header, checks it with isLoadable(), then reads the samples block by
 * block, averaging pairs where 8000 Hz output is wanted from a 16000 Hz file. Saving writes a
 * temporary file, syncs it, renames it over the target and syncs the folder, in that order, so the
 * target name holds either the old contents or the complete new ones. No state is kept between
 * calls.
 */
#include "WavFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <libgen.h>
#include <memory>

#include "WavProps.h"
#include "fmk/GnoArray.h"

namespace {

// Arrays from newArr() have to go back through deleteArrFunc(), not delete[]. With this deleter
// they are also released on every early return.
struct ArrDeleter {
    void operator()(void* p) const { deleteArrFunc(p); }
};
using Bytes = std::unique_ptr<signed char, ArrDeleter>;

constexpr std::int32_t H = WavFile::HEADER_SIZE;

// The caller must make sure that at + 4 bytes exist.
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

inline std::int32_t sampleAt(const unsigned char* b, std::int32_t i) {
    return static_cast<signed char>(b[2 * i + 1]) * 256 + b[2 * i];
}

// Reads m output samples into out, each the mean of per (1 or 2) source samples, a block at a
// time; false when the data ends first.
template <typename T> bool readData(std::FILE* in, std::int32_t per, std::int32_t m, T* out) {
    std::vector<unsigned char> block(static_cast<std::size_t>(2 * WavFile::BLOCK_SAMPLES));
    // Dividing by per keeps a full read within the block: outPerBlock outputs need 2 *
    // BLOCK_SAMPLES source bytes at most.
    const std::int32_t outPerBlock = WavFile::BLOCK_SAMPLES / per;
    for (std::int32_t at = 0; at < m; at += outPerBlock) {
        std::int32_t count = m - at < outPerBlock ? m - at : outPerBlock;
        auto bytes = static_cast<std::size_t>(2 * per * count);
        if (std::fread(block.data(), 1, bytes, in) != bytes) return false;
        const unsigned char* b = block.data();
        T* o = out + at;
        if (per == 1) {
            for (std::int32_t i = 0; i < count; ++i) o[i] = static_cast<T>(sampleAt(b, i));
        } else {
            for (std::int32_t i = 0; i < count; ++i)
                o[i] = static_cast<T>((sampleAt(b, 2 * i) + sampleAt(b, 2 * i + 1)) >> 1);
        }
    }
    return true;
}

// Makes a completed rename durable: syncs the folder that holds the path.
void syncFolderOf(const std::string& path) {
    // dirname() may change its argument, so it gets a copy. A bare file name yields ".", the
    // current folder. Errors are ignored because the renamed file is already in place.
    std::string copy(path);
    int fd = ::open(::dirname(copy.data()), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WavFile::isLoadable(std::int32_t rate, std::int32_t n) {
    if (rate != 8000 && rate != 16000) return false;
    if (n < 1 || static_cast<std::int64_t>(n) > 60 * static_cast<std::int64_t>(rate)) return false;
    // A single sample at 16000 Hz would halve to an empty result.
    return rate != 16000 || n >= 2;
}

// Stricter than the loading path, which looks only at the rate and the sample count: here the tags
// and every format field must match too. Only the header is judged; whether the announced samples
// follow is not checked.
bool WavFile::isCanonical(const unsigned char* b, std::size_t length) {
    if (!b || length < static_cast<std::size_t>(H)) return false;
    if (!hasTag(b, 0, "RIFF") || !hasTag(b, 8, "WAVE") || !hasTag(b, 12, "fmt ") || !hasTag(b, 36, "data"))
        return false;
    Bytes h(newArr<signed char>(H));
    if (!h) return false;
    std::memcpy(h.get(), b, H);
    WavProps p(h.get());
    // These four bytes are the little-endian size of the format chunk, 16 for plain PCM. With that
    // size the data tag falls at offset 36, where it was looked for above.
    return b[16] == 16 && b[17] == 0 && b[18] == 0 && b[19] == 0 && p.formatTag == 1 && p.channels == 1 &&
           p.bitsPerSample == 16 && p.blockAlign == 2 && p.byteRate == 2 * p.sampleRate &&
           isLoadable(p.sampleRate, p.numSamples);
}

std::int32_t* WavFile::read8Khz(std::FILE* in) {
    WavProps props;
    if (!in || !readHeader(in, props)) return nullptr;
    const std::int32_t per = props.sampleRate == 8000 ? 1 : 2;
    // isLoadable() ensures that m is at least 1 and at most 480000. An odd last sample at 16000 Hz
    // is dropped.
    const std::int32_t m = props.numSamples / per;
    std::int32_t* out = newArr<std::int32_t>(m);
    if (!out) return nullptr;
    if (!readData(in, per, m, out)) {
        deleteArrFunc(out);
        return nullptr;
    }
    return out;
}

// Keeps the file's own rate, without averaging. rate and samples are changed only on success, so a
// failed read leaves the caller's values as they were.
bool WavFile::read(std::FILE* in, std::int32_t& rate, std::vector<std::int16_t>& samples) {
    WavProps props;
    if (!in || !readHeader(in, props)) return false;
    std::vector<std::int16_t> v(static_cast<std::size_t>(props.numSamples));
    if (!readData(in, 1, props.numSamples, v.data())) return false;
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
    // Null samples are accepted when n is 0; the result is then a header without data.
    if (!out || (!samples && n > 0) || n < 0 || (rate != 8000 && rate != 16000)) return false;
    Bytes h(newArr<signed char>(H));
    if (!h) return false;
    WavProps(n, rate).toByteArray(h.get(), 0);
    if (std::fwrite(h.get(), 1, H, out) != static_cast<std::size_t>(H)) return false;
    std::vector<unsigned char> block(static_cast<std::size_t>(2 * BLOCK_SAMPLES));
    for (std::int32_t at = 0; at < n; at += BLOCK_SAMPLES) {
        std::int32_t count = n - at < BLOCK_SAMPLES ? n - at : BLOCK_SAMPLES;
        unsigned char* b = block.data();
        const std::int32_t* s = samples + at;
        for (std::int32_t i = 0; i < count; ++i) {
            auto v = static_cast<std::uint32_t>(s[i]);
            b[2 * i] = static_cast<unsigned char>(v & 0xFF);
            b[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
        }
        auto bytes = static_cast<std::size_t>(2 * count);
        if (std::fwrite(b, 1, bytes, out) != bytes) return false;
    }
    // The flush hands buffered bytes to the system, which save() needs before its fsync(), and
    // brings out write errors that fwrite() had not yet reported.
    return std::fflush(out) == 0;
}

std::string WavFile::tempPathFor(const std::string& nativePath) { return nativePath + ".part"; }

bool WavFile::save8Khz(const std::string& nativePath, const std::int32_t* samples, std::int32_t n) {
    return save(nativePath, samples, n, 8000);
}

bool WavFile::save(const std::string& nativePath, const std::int32_t* samples, std::int32_t n, std::int32_t rate) {
    if (nativePath.empty() || !samples || n < 0) return false;
    const std::string temp = tempPathFor(nativePath);
    // A leftover of an interrupted save goes; a link planted there is removed, not followed.
    ::unlink(temp.c_str());
    // O_EXCL makes the open fail if the name exists again after the unlink, so the data goes only
    // into a newly created file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, "wb");
    // Without a stream the descriptor still belongs to this function and is closed by hand; later
    // fclose() closes it too.
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = write(f, samples, n, rate) && ::fsync(fd) == 0;
    // The stream is closed whether or not writing worked, and a failed close also prevents the
    // rename.
    if (std::fclose(f) != 0) ok = false;
    // rename() replaces an existing target in one step. Until then the old file is untouched, so
    // every failure up to here costs only the temporary file.
    if (ok) ok = ::rename(temp.c_str(), nativePath.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolderOf(nativePath);
    return true;
}

// Feeds arbitrary bytes to the WAV reading of the application and of the hosts: the header
// parse (WavProps), the canonical check, the application's loader (WavFile, at the file's rate
// and halved to 8000 Hz) and the reader of every other audio file (AudioFileReader, through
// libsndfile and libsoxr). Checks what must always hold: both loaders agree, nothing longer
// than the header announces comes back, what is read writes back to the same samples, and a
// refusal leaves the output alone with a sentence that names the file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audiofile/AudioFileReader.h"
#include "fmk/GnoArray.h"
#include "voice/WavFile.h"
#include "voice/WavProps.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// The bytes as a C stream of exactly their length.
std::FILE* streamOf(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::tmpfile();
    check(f != nullptr);
    if (size > 0) check(std::fwrite(data, 1, size, f) == size);
    std::rewind(f);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    // The header parse on an array of exactly the input's size (a short one reads nothing).
    signed char* bytes = newArr<signed char>(static_cast<std::int32_t>(size));
    check(bytes != nullptr);
    if (size > 0) std::memcpy(bytes, data, size);
    WavProps props(bytes);
    deleteArrFunc(bytes);
    const bool canonical = WavFile::isCanonical(data, size);
    if (canonical) check(WavFile::isLoadable(props.sampleRate, props.numSamples));

    std::FILE* f = streamOf(data, size);
    ArrPtr<std::int32_t> low(WavFile::read8Khz(f));
    std::rewind(f);
    std::int32_t rate = -1;
    std::vector<std::int16_t> raw(3, 7);
    const bool read = WavFile::read(f, rate, raw);
    std::fclose(f);
    check(read == (low != nullptr));
    if (!read) {
        check(rate == -1 && raw == std::vector<std::int16_t>(3, 7));
    } else {
        check(rate == 8000 || rate == 16000);
        check(raw.size() <= static_cast<std::size_t>(props.numSamples));
        check(raw.size() <= (size - WavFile::HEADER_SIZE) / 2);
        const std::int32_t per = rate / 8000;
        check(arrLen(low.get()) == static_cast<std::int32_t>(raw.size()) / per);
        for (std::int32_t i = 0; i < arrLen(low.get()); i++)
            check(low.get()[i] == (per == 1 ? raw[i] : (raw[2 * i] + raw[2 * i + 1]) >> 1));
        // Written back, the samples read the same.
        std::vector<std::int32_t> wide(raw.begin(), raw.end());
        std::FILE* out = std::tmpfile();
        check(out != nullptr);
        check(WavFile::write(out, wide.data(), static_cast<std::int32_t>(wide.size()), rate));
        std::rewind(out);
        std::vector<std::int16_t> again;
        std::int32_t rate2 = 0;
        check(WavFile::read(out, rate2, again) && rate2 == rate && again == raw);
        std::fclose(out);
    }

    // The reader of every audio file, on a file of the bytes.
    int fd = ::memfd_create("fuzz-wav", MFD_CLOEXEC);
    check(fd >= 0);
    for (std::size_t at = 0; at < size;) {
        ssize_t n = ::write(fd, data + at, size - at);
        check(n > 0);
        at += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::vector<std::int16_t> mono(2, 9);
    std::string error;
    const std::int32_t outRate = size % 2 == 0 ? 8000 : 16000;
    if (AudioFileReader::readMono(path, outRate, 2.0, mono, error)) {
        check(!mono.empty() && mono.size() <= static_cast<std::size_t>(2 * outRate));
        check(error.empty());
        if (canonical && outRate == 8000) {
            // A canonical file comes back as the application loads it (cut to what is kept).
            check(low != nullptr);
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(arrLen(low.get())), 2 * 8000);
            check(mono.size() == n);
            for (std::size_t i = 0; i < n; i++) check(mono[i] == low.get()[i]);
        }
    } else {
        check(mono == std::vector<std::int16_t>(2, 9));
        check(error.rfind("Cannot read " + path + ": ", 0) == 0 && error.back() == '.');
    }
    ::close(fd);
    return 0;
}

#include "audiofile/AudioFileReader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Osp/Io/IoReason.h"
#include "fmk/GnoArray.h"
#include "fmk/Report.h"
#include "voice/WavFile.h"

namespace {

// Frames read from libsndfile per call.
constexpr sf_count_t READ_FRAMES = 8192;

std::int16_t toSample(double v) {
    if (!(v == v)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

using Failure = AudioFileReader::Failure;
using Osp::Io::IoReason;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The longest canonical WAV read by the application's code for a caller that keeps maxSeconds:
// what the application loads, or longer when the caller takes more (the rest of a longer file
// would only be cut off; libsndfile reads just the start of those).
std::int32_t canonicalLimit(double maxSeconds) {
    double s = std::ceil(maxSeconds);
    return s > WavFile::APP_MAX_SECONDS ? (s < 1e6 ? static_cast<std::int32_t>(s) : 1000000) : WavFile::APP_MAX_SECONDS;
}

// True when the file starts with a header the application's loader reads (up to limit seconds).
bool startsCanonical(std::FILE* f, std::int32_t limit) {
    unsigned char h[WavFile::HEADER_SIZE];
    std::size_t got = std::fread(h, 1, sizeof h, f);
    std::rewind(f);
    return WavFile::isCanonical(h, got, limit);
}

// A canonical WAV through the application's code: at 8000 Hz exactly as the application loads
// it (16 kHz halved by pair averages); at 16000 Hz the samples as recorded.
bool readCanonical(std::FILE* f, std::int32_t rate, std::int32_t limit, std::vector<std::int16_t>& out,
                   std::string& why, Failure& kind) {
    if (rate == 8000) {
        std::int32_t* buf = WavFile::read8Khz(f, limit);
        if (buf) {
            out.assign(buf, buf + arrLen(buf));
            deleteArrFunc(buf);
            return true;
        }
    } else {
        std::int32_t fileRate = 0;
        std::vector<std::int16_t> raw;
        if (WavFile::read(f, fileRate, raw, limit)) {
            if (fileRate == rate) {
                out.swap(raw);
            } else {
                out = AudioFileReader::resample(std::vector<float>(raw.begin(), raw.end()), fileRate, rate);
            }
            return true;
        }
    }
    why = "it is a damaged WAV file: no samples follow its header";
    kind = Failure::Damaged;
    return false;
}

bool readWithSndfile(const std::string& path, std::int32_t rate, double maxSeconds, std::vector<std::int16_t>& out,
                     std::string& why, Failure& kind) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) {
        why = "it is not a readable audio file (" + IoReason::asPart(sf_strerror(nullptr)) + ")";
        kind = Failure::NotAudio;
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sf);
        why = "it is not a readable audio file (no channels or no sample rate)";
        kind = Failure::NotAudio;
        return false;
    }
    // Frames of the source needed for maxSeconds, with room for the resampler's filter.
    const double wanted = std::ceil(maxSeconds * info.samplerate) + 64;
    const sf_count_t limit = wanted < 9.0e15 ? static_cast<sf_count_t>(wanted) : SF_COUNT_MAX;
    // Mono in the 16-bit range: libsndfile scales integer samples to -1 .. 1 by 1 / 32768.
    const int channels = info.channels;
    std::vector<float> mono;
    std::vector<float> frames(static_cast<std::size_t>(READ_FRAMES) * static_cast<std::size_t>(channels));
    while (static_cast<sf_count_t>(mono.size()) < limit) {
        sf_count_t want = std::min<sf_count_t>(READ_FRAMES, limit - static_cast<sf_count_t>(mono.size()));
        sf_count_t got = sf_readf_float(sf, frames.data(), want);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* fr = frames.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(channels);
            double sum = 0;
            for (int c = 0; c < channels; ++c) sum += fr[c];
            mono.push_back(static_cast<float>(sum / channels * 32768.0));
        }
    }
    int err = sf_error(sf);
    std::string detail = err ? IoReason::asPart(sf_strerror(sf)) : "";
    sf_close(sf);
    if (err && mono.empty()) {
        why = "it is a damaged audio file (" + detail + ")";
        kind = Failure::Damaged;
        return false;
    }
    if (mono.empty()) {
        why = "the file holds no audio";
        kind = Failure::Damaged;
        return false;
    }
    if (info.samplerate == rate) {
        out.resize(mono.size());
        std::transform(mono.begin(), mono.end(), out.begin(), [](float v) { return toSample(v); });
    } else {
        out = AudioFileReader::resample(mono, info.samplerate, rate);
        if (out.empty()) {
            why = "it cannot be resampled to " + std::to_string(rate) + " Hz";
            kind = Failure::Damaged;
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::int16_t> AudioFileReader::resample(const std::vector<float>& in, double fromRate, double toRate) {
    if (in.empty() || !(fromRate > 0) || !(toRate > 0)) return {};
    auto outLen = static_cast<std::size_t>(std::ceil(static_cast<double>(in.size()) * toRate / fromRate));
    std::vector<float> res(outLen + 16);
    std::size_t idone = 0, odone = 0;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t e =
        soxr_oneshot(fromRate, toRate, 1, in.data(), in.size(), &idone, res.data(), outLen, &odone, &io, &q, nullptr);
    if (e) return {};
    std::vector<std::int16_t> r(odone);
    std::transform(res.begin(), res.begin() + static_cast<std::ptrdiff_t>(odone), r.begin(),
                   [](float v) { return toSample(v); });
    return r;
}

bool AudioFileReader::readMono(const std::string& path, std::int32_t rate, double maxSeconds,
                               std::vector<std::int16_t>& out, std::string& error, Outcome* outcome) {
    Outcome o;
    auto fail = [&](const std::string& why, Failure kind) {
        error = "Cannot read " + path + ": " + why + ".";
        o.failure = kind;
        if (outcome) *outcome = o;
        return false;
    };
    if (rate != 8000 && rate != 16000) return fail("the sample rate asked for is not 8000 or 16000 Hz", Failure::Other);
    if (!(maxSeconds > 0)) return fail("no length to keep was given", Failure::Other);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        int e = path.empty() ? ENOENT : errno;
        return fail(IoReason::of(e), e == ENOENT || e == ENOTDIR ? Failure::Missing : Failure::Unreadable);
    }
    if (S_ISDIR(st.st_mode)) return fail("it is a folder, not a file", Failure::Folder);
    if (::access(path.c_str(), R_OK) != 0) return fail(IoReason::of(errno), Failure::Unreadable);
    if (!S_ISREG(st.st_mode)) {
        // A pipe or a device (process substitution, /dev/stdin): read once from its start into
        // memory, then as a file of those bytes.
        int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return fail(IoReason::of(errno), Failure::Unreadable);
        int mem = ::memfd_create("parlomat-input", MFD_CLOEXEC);
        std::int64_t total = 0;
        bool readOk = mem >= 0;
        std::vector<char> buf(65536);
        while (readOk) {
            ssize_t n = ::read(in, buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                readOk = n == 0;
                break;
            }
            total += n;
            if (total > MAX_STREAM_BYTES) break;
            for (ssize_t at = 0; readOk && at < n;) {
                ssize_t w = ::write(mem, buf.data() + at, static_cast<std::size_t>(n - at));
                if (w < 0 && errno == EINTR) continue;
                readOk = w > 0;
                at += w > 0 ? w : 0;
            }
        }
        ::close(in);
        if (!readOk || total > MAX_STREAM_BYTES) {
            if (mem >= 0) ::close(mem);
            return total > MAX_STREAM_BYTES ? fail("it holds more than " + std::to_string(MAX_STREAM_BYTES >> 20) +
                                                       " MiB, more than any input that is taken",
                                                   Failure::Other)
                                            : fail("reading it failed", Failure::Unreadable);
        }
        const std::string copy = "/proc/self/fd/" + std::to_string(mem);
        bool ok = readMono(copy, rate, maxSeconds, out, error, outcome);
        ::close(mem);
        for (std::size_t at = 0; !ok && (at = error.find(copy, at)) != std::string::npos; at += path.size())
            error.replace(at, copy.size(), path);
        return ok;
    }
    if (st.st_size == 0) return fail("the file is empty", Failure::Empty);

    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return fail(IoReason::of(errno), Failure::Unreadable);
    std::vector<std::int16_t> samples;
    std::string why;
    Failure kind = Failure::Other;
    const std::int32_t limit = canonicalLimit(maxSeconds);
    bool ok = startsCanonical(f.get(), limit) ? readCanonical(f.get(), rate, limit, samples, why, kind)
                                              : readWithSndfile(path, rate, maxSeconds, samples, why, kind);
    if (!ok) return fail(why, kind);
    const double keep = std::floor(maxSeconds * rate);
    if (keep < static_cast<double>(samples.size())) {
        samples.resize(static_cast<std::size_t>(keep));
        o.cut = true;
    }
    if (samples.empty()) return fail("the file holds no audio", Failure::Damaged);
    out.swap(samples);
    if (outcome) *outcome = o;
    return true;
}

std::int32_t* AudioFileReader::readMono8Khz(const std::string& path, double maxSeconds, std::string& error) {
    struct stat st;
    // A pipe is read once, by readMono below: no look at its start here.
    if (maxSeconds > 0 && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
        const std::int32_t limit = canonicalLimit(maxSeconds);
        if (f && startsCanonical(f.get(), limit)) {
            Report::Quiet quiet; // a failure here is read (and reported) once more below
            ArrPtr<std::int32_t> buf(WavFile::read8Khz(f.get(), limit));
            if (buf && arrLen(buf.get()) <= std::floor(maxSeconds * 8000)) return buf.release();
        }
    }
    // Every other file, and every failure with its sentence, as readMono reads it.
    std::vector<std::int16_t> samples;
    if (!readMono(path, 8000, maxSeconds, samples, error)) return nullptr;
    std::int32_t* out = newArr<std::int32_t>(
        samples.size() <= static_cast<std::size_t>(ARR_MAX_LEN) ? static_cast<std::int32_t>(samples.size()) : -1);
    if (!out) {
        error = "Cannot read " + path + ": there is not enough memory for it.";
        return nullptr;
    }
    std::copy(samples.begin(), samples.end(), out);
    return out;
}

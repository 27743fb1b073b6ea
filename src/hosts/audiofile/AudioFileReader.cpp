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

// The rate of a read at FULL_RATE for a file at fileRate: its own from 16000 Hz on (up to
// 192000 Hz), else 48000 Hz.
std::int32_t fullRateFor(std::int64_t fileRate) {
    return fileRate >= 16000 && fileRate <= 192000 ? static_cast<std::int32_t>(fileRate) : 48000;
}

// A canonical WAV through the application's code: at 8000 Hz exactly as the application loads
// it (16 kHz halved by pair averages); at 16000 Hz the samples as recorded; at FULL_RATE, rate
// becomes the rate chosen for the file.
bool readCanonical(std::FILE* f, std::int32_t& rate, std::int32_t limit, std::vector<std::int16_t>& out,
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
            if (rate == AudioFileReader::FULL_RATE) rate = fullRateFor(fileRate);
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

// The sentence for a rate outside what is read.
std::string rateRefused(std::uint64_t rate) {
    return "it announces a sample rate of " + std::to_string(rate) + " Hz; only " +
           std::to_string(AudioFileReader::MIN_FILE_RATE) + " Hz to " +
           std::to_string(AudioFileReader::MAX_FILE_RATE / 1000) + " kHz can be read";
}

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The sample rate in the "fmt " chunk of a RIFF (or RF64) WAVE file, when the file is one and
// the chunk lies within its first bytes; libsndfile refuses some rates with a sentence about its
// own structures ("SF_INFO struct incomplete"), this names the file's rate instead.
bool wavHeaderRate(const std::string& path, std::uint32_t& rate) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    unsigned char b[4096];
    const std::size_t n = std::fread(b, 1, sizeof b, f.get());
    if (n < 12 || (std::memcmp(b, "RIFF", 4) != 0 && std::memcmp(b, "RF64", 4) != 0) ||
        std::memcmp(b + 8, "WAVE", 4) != 0)
        return false;
    for (std::size_t at = 12; at + 8 <= n;) {
        const std::uint32_t size = le32(b + at + 4);
        if (std::memcmp(b + at, "fmt ", 4) == 0) {
            if (at + 12 > n || size < 8) return false;
            rate = le32(b + at + 12);
            return true;
        }
        if (size > n) return false;
        at += 8 + size + (size & 1);
    }
    return false;
}

// Mono blocks into libsoxr, 16-bit samples out, kept up to a count: the whole file never sits in
// memory at its own rate.
class StreamResampler {
public:
    StreamResampler(double from, double to) {
        soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t e = nullptr;
        soxr_ = soxr_create(from, to, 1, &e, &io, &q, nullptr);
        if (e) soxr_ = nullptr;
    }
    ~StreamResampler() {
        if (soxr_) soxr_delete(soxr_);
    }
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;
    bool ok() const { return soxr_ != nullptr; }
    // Feeds n samples (null, 0 to drain what the filter holds); false on a resampler failure.
    bool feed(const float* in, std::size_t n, std::vector<std::int16_t>& out, std::size_t keep) {
        std::size_t at = 0;
        for (;;) {
            std::size_t idone = 0, odone = 0;
            if (soxr_process(soxr_, in ? in + at : nullptr, n - at, &idone, buf_.data(), buf_.size(), &odone))
                return false;
            at += idone;
            if (in && idone == 0 && odone == 0) return true; // takes nothing more
            for (std::size_t i = 0; i < odone && out.size() < keep; ++i) out.push_back(toSample(buf_[i]));
            if (in ? at >= n && odone < buf_.size() : odone == 0) return true;
        }
    }

private:
    soxr_t soxr_ = nullptr;
    std::vector<float> buf_ = std::vector<float>(4096);
};

bool readWithSndfile(const std::string& path, std::int32_t& rate, double maxSeconds, std::vector<std::int16_t>& out,
                     std::string& why, Failure& kind) {
    SF_INFO info{};
    std::unique_lock<std::mutex> opening(AudioFileReader::sndfileOpenLock());
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) {
        std::uint32_t headerRate = 0;
        if (wavHeaderRate(path, headerRate) &&
            (headerRate < AudioFileReader::MIN_FILE_RATE || headerRate > AudioFileReader::MAX_FILE_RATE))
            why = rateRefused(headerRate);
        else
            why = "it is not a readable audio file (" + IoReason::asPart(sf_strerror(nullptr)) + ")";
        kind = Failure::NotAudio;
        return false;
    }
    opening.unlock();
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sf);
        why = "it is not a readable audio file (no channels or no sample rate)";
        kind = Failure::NotAudio;
        return false;
    }
    if (info.samplerate > AudioFileReader::MAX_FILE_RATE) {
        sf_close(sf);
        why = rateRefused(static_cast<std::uint64_t>(info.samplerate));
        kind = Failure::NotAudio;
        return false;
    }
    if (rate == AudioFileReader::FULL_RATE) rate = fullRateFor(info.samplerate);
    // Frames of the source needed for maxSeconds, with room for the resampler's filter; the
    // samples kept at rate, one more to tell a file that goes on.
    const sf_count_t limit = static_cast<sf_count_t>(std::ceil(maxSeconds * info.samplerate)) + 64;
    const auto keep = static_cast<std::size_t>(std::floor(maxSeconds * rate)) + 1;
    const int channels = info.channels;
    const sf_count_t blockFrames =
        std::max<sf_count_t>(1, AudioFileReader::BLOCK_BYTES / static_cast<sf_count_t>(sizeof(float) * channels));
    const bool same = info.samplerate == rate;
    StreamResampler soxr(info.samplerate, rate);
    std::vector<std::int16_t> kept;
    std::vector<float> frames(static_cast<std::size_t>(blockFrames) * static_cast<std::size_t>(channels));
    std::vector<float> mono(static_cast<std::size_t>(blockFrames));
    bool resampled = same || soxr.ok();
    sf_count_t read = 0;
    while (resampled && read < limit && kept.size() < keep) {
        sf_count_t got = sf_readf_float(sf, frames.data(), std::min(blockFrames, limit - read));
        if (got <= 0) break;
        read += got;
        // Mono in the 16-bit range: libsndfile scales integer samples to -1 .. 1 by 1 / 32768.
        for (sf_count_t i = 0; i < got; ++i) {
            const float* fr = frames.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(channels);
            double sum = 0;
            for (int c = 0; c < channels; ++c) sum += fr[c];
            mono[static_cast<std::size_t>(i)] = static_cast<float>(sum / channels * 32768.0);
        }
        if (same) {
            for (sf_count_t i = 0; i < got && kept.size() < keep; ++i)
                kept.push_back(toSample(mono[static_cast<std::size_t>(i)]));
        } else {
            resampled = soxr.feed(mono.data(), static_cast<std::size_t>(got), kept, keep);
        }
    }
    int err = sf_error(sf);
    std::string detail = err ? IoReason::asPart(sf_strerror(sf)) : "";
    sf_close(sf);
    if (err && read == 0) {
        why = "it is a damaged audio file (" + detail + ")";
        kind = Failure::Damaged;
        return false;
    }
    if (read == 0) {
        why = "the file holds no audio";
        kind = Failure::Damaged;
        return false;
    }
    if (!same && resampled && kept.size() < keep) resampled = soxr.feed(nullptr, 0, kept, keep);
    if (!resampled || kept.empty()) {
        why = "it cannot be resampled to " + std::to_string(rate) + " Hz";
        kind = Failure::Damaged;
        return false;
    }
    out.swap(kept);
    return true;
}

} // namespace

std::mutex& AudioFileReader::sndfileOpenLock() {
    static std::mutex lock;
    return lock;
}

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

namespace {

// The refusals seen without reading; st holds the file's status when there is none.
bool checkPath(const std::string& path, struct stat& st, std::string& why, Failure& kind) {
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        int e = path.empty() ? ENOENT : errno;
        why = IoReason::of(e);
        kind = e == ENOENT || e == ENOTDIR ? Failure::Missing : Failure::Unreadable;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        why = "it is a folder, not a file";
        kind = Failure::Folder;
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        why = IoReason::of(errno);
        kind = Failure::Unreadable;
        return false;
    }
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        why = "the file is empty";
        kind = Failure::Empty;
        return false;
    }
    return true;
}

} // namespace

bool AudioFileReader::check(const std::string& path, std::string& error, Outcome* outcome) {
    struct stat st;
    std::string why;
    Failure kind = Failure::None;
    if (checkPath(path, st, why, kind)) {
        if (outcome) *outcome = Outcome{};
        return true;
    }
    error = "Cannot read " + path + ": " + why + ".";
    if (outcome) *outcome = Outcome{kind, false, why};
    return false;
}

bool AudioFileReader::readMono(const std::string& path, std::int32_t rate, double maxSeconds,
                               std::vector<std::int16_t>& out, std::string& error, Outcome* outcome) {
    Outcome o;
    auto fail = [&](const std::string& why, Failure kind) {
        error = "Cannot read " + path + ": " + why + ".";
        o.failure = kind;
        o.reason = why;
        if (outcome) *outcome = o;
        return false;
    };
    if (rate != 8000 && rate != 16000 && rate != FULL_RATE)
        return fail("the sample rate asked for is not 8000 or 16000 Hz", Failure::Other);
    if (!(maxSeconds > 0)) return fail("no length to keep was given", Failure::Other);
    struct stat st;
    {
        std::string why;
        Failure kind = Failure::None;
        if (!checkPath(path, st, why, kind)) return fail(why, kind);
    }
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
        Outcome copied;
        bool ok = readMono(copy, rate, maxSeconds, out, error, &copied);
        ::close(mem);
        if (!ok) return fail(copied.reason, copied.failure);
        if (outcome) *outcome = copied;
        return true;
    }

    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return fail(IoReason::of(errno), Failure::Unreadable);
    std::vector<std::int16_t> samples;
    std::string why;
    Failure kind = Failure::Other;
    const std::int32_t limit = canonicalLimit(maxSeconds);
    std::int32_t asked = rate; // FULL_RATE becomes the file's
    bool ok = startsCanonical(f.get(), limit) ? readCanonical(f.get(), asked, limit, samples, why, kind)
                                              : readWithSndfile(path, asked, maxSeconds, samples, why, kind);
    if (!ok) return fail(why, kind);
    o.rate = asked;
    const double keep = std::floor(maxSeconds * asked);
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

#include "AudioFiles.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Osp/Io/IoReason.h"
#include "Osp/Io/SafeFile.h"
#include "audiofile/AudioFileReader.h"
#include "fmk/GnoArray.h"
#include "voice/WavFile.h"

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// libsndfile output that goes nowhere: lets an encoder be opened to see whether it takes a format.
struct NullSink {
    sf_count_t pos = 0, len = 0;
};
SF_VIRTUAL_IO nullIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) { return static_cast<NullSink*>(u)->len; };
    io.seek = [](sf_count_t off, int whence, void* u) {
        auto* s = static_cast<NullSink*>(u);
        s->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? s->pos + off : s->len + off;
        return s->pos;
    };
    io.read = [](void*, sf_count_t, void*) { return sf_count_t{0}; };
    io.write = [](const void*, sf_count_t n, void* u) {
        auto* s = static_cast<NullSink*>(u);
        s->pos += n;
        s->len = std::max(s->len, s->pos);
        return n;
    };
    io.tell = [](void* u) { return static_cast<NullSink*>(u)->pos; };
    return io;
}

// The libsndfile description of a mono output; false for a format it has no encoder for.
bool sfInfoFor(AudioFiles::OutFormat format, std::int32_t rate, SF_INFO& info) {
    info = SF_INFO{};
    info.samplerate = rate;
    info.channels = 1;
    switch (format) {
    case AudioFiles::OutFormat::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case AudioFiles::OutFormat::Flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    case AudioFiles::OutFormat::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    default: return false;
    }
    return sf_format_check(&info) != 0;
}

// A temporary file, removed with this object; empty path when it could not be made.
class TempFile {
public:
    TempFile() {
        const char* dir = std::getenv("TMPDIR");
        std::string t = std::string(dir && *dir ? dir : "/tmp") + "/parlomat-fx-XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        fd = ::mkstemp(buf.data());
        if (fd >= 0) path = buf.data();
    }
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::string path;
    int fd = -1;
};

// Frames handed to libsndfile per write.
constexpr sf_count_t WRITE_FRAMES = 4096;

// Copies the rest of a stream into a file descriptor, at most limit bytes; false on a failed read
// or write, and with tooLong set when the stream holds more.
bool copyToFd(std::FILE* in, int fd, std::int64_t limit, bool& tooLong) {
    std::vector<char> buf(65536);
    std::size_t n;
    std::int64_t total = 0;
    tooLong = false;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) {
        total += static_cast<std::int64_t>(n);
        if (total > limit) {
            tooLong = true;
            return false;
        }
        for (std::size_t at = 0; at < n;) {
            ssize_t w = ::write(fd, buf.data() + at, n - at);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            at += static_cast<std::size_t>(w);
        }
    }
    return !std::ferror(in);
}

// Every mention of from in text replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// libsndfile output into a crash-safe file: every write goes through SafeFile::write, so that
// a failed one (a full disk) is named instead of libsndfile's "Unspecified internal error".
// The SafeFile must be fresh from open() (errorNumber() 0).
SF_VIRTUAL_IO safeFileIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) {
        struct stat st;
        return ::fstat(static_cast<Osp::Io::SafeFile*>(u)->fd(), &st) == 0 ? static_cast<sf_count_t>(st.st_size)
                                                                           : sf_count_t{-1};
    };
    io.seek = [](sf_count_t off, int whence, void* u) {
        return static_cast<sf_count_t>(::lseek(static_cast<Osp::Io::SafeFile*>(u)->fd(), off, whence));
    };
    io.read = [](void* ptr, sf_count_t n, void* u) {
        ssize_t got = ::read(static_cast<Osp::Io::SafeFile*>(u)->fd(), ptr, static_cast<std::size_t>(n));
        return static_cast<sf_count_t>(got < 0 ? 0 : got);
    };
    // A failed write is kept in the SafeFile and the rest is dropped, but libsndfile is told
    // that all went well: it then finishes and frees its encoder as usual (its Vorbis encoder
    // leaks when a write fails), and the caller asks the SafeFile afterwards.
    io.write = [](const void* ptr, sf_count_t n, void* u) {
        auto* f = static_cast<Osp::Io::SafeFile*>(u);
        if (f->errorNumber() == 0) f->write(ptr, static_cast<std::size_t>(n));
        return n;
    };
    io.tell = [](void* u) {
        return static_cast<sf_count_t>(::lseek(static_cast<Osp::Io::SafeFile*>(u)->fd(), 0, SEEK_CUR));
    };
    return io;
}

// libsndfile output into memory (for standard output: a WAV header is finished by seeking back).
struct MemorySink {
    std::vector<char> data;
    sf_count_t pos = 0;
};
SF_VIRTUAL_IO memoryIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) { return static_cast<sf_count_t>(static_cast<MemorySink*>(u)->data.size()); };
    io.seek = [](sf_count_t off, int whence, void* u) {
        auto* s = static_cast<MemorySink*>(u);
        sf_count_t to = whence == SEEK_SET   ? off
                        : whence == SEEK_CUR ? s->pos + off
                                             : static_cast<sf_count_t>(s->data.size()) + off;
        if (to < 0) return sf_count_t{-1};
        s->pos = to;
        return to;
    };
    io.read = [](void* ptr, sf_count_t n, void* u) {
        auto* s = static_cast<MemorySink*>(u);
        auto size = static_cast<sf_count_t>(s->data.size());
        sf_count_t got = s->pos >= size ? 0 : std::min(n, size - s->pos);
        if (got > 0) std::memcpy(ptr, s->data.data() + s->pos, static_cast<std::size_t>(got));
        s->pos += got;
        return got;
    };
    io.write = [](const void* ptr, sf_count_t n, void* u) {
        auto* s = static_cast<MemorySink*>(u);
        auto end = static_cast<std::size_t>(s->pos + n);
        if (s->data.size() < end) s->data.resize(end);
        std::memcpy(s->data.data() + s->pos, ptr, static_cast<std::size_t>(n));
        s->pos += n;
        return n;
    };
    io.tell = [](void* u) { return static_cast<MemorySink*>(u)->pos; };
    return io;
}

// Encodes through libsndfile into io; false with libsndfile's reason.
bool encode(SF_VIRTUAL_IO& io, void* user, AudioFiles::OutFormat format, std::span<const std::int32_t> samples,
            std::int32_t rate, std::string& why, std::int32_t srcRate) {
    SF_INFO info;
    if (!sfInfoFor(format, rate, info)) {
        why = "this output format is not available at " + std::to_string(rate) + " Hz";
        return false;
    }
    std::vector<std::int16_t> pcm;
    if (rate == srcRate) {
        pcm.resize(samples.size());
        std::transform(samples.begin(), samples.end(), pcm.begin(),
                       [](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); });
    } else {
        pcm = AudioFileReader::resample(std::vector<float>(samples.begin(), samples.end()), srcRate, rate);
    }
    std::unique_lock<std::mutex> opening(AudioFileReader::sndfileOpenLock());
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, user);
    if (!sf) {
        why = "cannot create the file (" + Osp::Io::IoReason::asPart(sf_strerror(nullptr)) + ")";
        return false;
    }
    opening.unlock();
    // In blocks: libsndfile hands a whole call to the Vorbis encoder, which copies what it holds
    // onto the stack (a minute at 44.1 kHz overflowed it).
    sf_count_t put = 0;
    for (sf_count_t total = static_cast<sf_count_t>(pcm.size()); put < total;) {
        sf_count_t n = std::min<sf_count_t>(WRITE_FRAMES, total - put);
        sf_count_t done = sf_writef_short(sf, pcm.data() + put, n);
        put += done > 0 ? done : 0;
        if (done != n) break;
    }
    const int err = sf_error(sf);
    bool ok = put == static_cast<sf_count_t>(pcm.size()) && err == 0;
    // Only libsndfile's own numbers are asked for their text: for others it prints a complaint
    // on standard output, which may be the output file.
    if (!ok)
        why = "cannot write the file (" +
              (err > 0 ? Osp::Io::IoReason::asPart(sf_strerror(sf)) : "the encoder failed") + ")";
    if (sf_close(sf) != 0 && ok) {
        ok = false;
        why = "cannot write the file";
    }
    return ok;
}

// Encodes into the open file out; a write that failed underneath (the disk is full) is named
// instead of libsndfile's message.
bool writeWithSndfile(Osp::Io::SafeFile& out, AudioFiles::OutFormat format, std::span<const std::int32_t> samples,
                      std::int32_t rate, std::string& why, std::int32_t srcRate) {
    SF_VIRTUAL_IO io = safeFileIo();
    bool ok = encode(io, &out, format, samples, rate, why, srcRate);
    if (out.errorNumber() != 0) {
        ok = false;
        why = out.reason();
    }
    return ok;
}

} // namespace

bool AudioFiles::load(const std::string& path, ArrPtr<std::int32_t>& samples, std::string& error,
                      std::int32_t* fullRate) {
    if (fullRate) {
        // One second more than the limit is read, so that a longer input is refused, not cut.
        std::vector<std::int16_t> mono;
        AudioFileReader::Outcome o;
        if (!AudioFileReader::readMono(path, AudioFileReader::FULL_RATE, MAX_SAMPLES / 8000 + 1.0, mono, error, &o))
            return false;
        if (static_cast<std::int64_t>(mono.size()) > std::int64_t{MAX_SAMPLES / 8000} * o.rate) {
            error =
                "Cannot read " + path + ": the recording is longer than " + std::to_string(MAX_SAMPLES / 8000) + " s.";
            return false;
        }
        ArrPtr<std::int32_t> wide(newArr<std::int32_t>(static_cast<std::int32_t>(mono.size())));
        if (!wide) {
            error = "Cannot read " + path + ": there is not enough memory for it.";
            return false;
        }
        std::copy(mono.begin(), mono.end(), wide.get());
        samples = std::move(wide);
        *fullRate = o.rate;
        return true;
    }
    // One second more than the limit is read, so that a longer input is refused, not cut.
    ArrPtr<std::int32_t> mono(AudioFileReader::readMono8Khz(path, MAX_SAMPLES / 8000 + 1.0, error));
    if (!mono) return false;
    if (arrLen(mono.get()) > MAX_SAMPLES) {
        error = "Cannot read " + path + ": the recording is longer than " + std::to_string(MAX_SAMPLES / 8000) + " s.";
        return false;
    }
    samples = std::move(mono);
    return true;
}

bool AudioFiles::load(std::FILE* in, const std::string& name, ArrPtr<std::int32_t>& samples, std::string& error,
                      std::int32_t* fullRate) {
    // The readers want a file they can look into twice: the stream is copied into one first.
    TempFile t;
    bool tooLong = false;
    if (t.fd < 0 || !copyToFd(in, t.fd, MAX_STREAM_BYTES, tooLong)) {
        error = "Cannot read " + name + ": " +
                (t.fd < 0  ? "no temporary file can be made"
                 : tooLong ? "it holds more than " + std::to_string(MAX_STREAM_BYTES >> 20) +
                                 " MiB, more than any input that is taken"
                           : "reading it failed") +
                ".";
        return false;
    }
    bool ok = load(t.path, samples, error, fullRate);
    if (!ok) error = replaced(error, t.path, name);
    return ok;
}

bool AudioFiles::checkOutput(const std::string& path, std::int32_t rate, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "Cannot write " + path + ": " + why + ".";
        return false;
    };
    OutFormat format = formatOf(path);
    if (format == OutFormat::None) return fail("unknown output format (use .wav, .flac or .ogg)");
    if (rate == 0) rate = 8000;
    if (format == OutFormat::Wav && rate == 8000) return true; // the application's own writer
    SF_INFO info;
    if (!sfInfoFor(format, rate, info))
        return fail("this output format is not available at " + std::to_string(rate) + " Hz");
    // Encoding a moment of silence tells whether the encoder takes the rate (Vorbis refuses very
    // high ones, at its first block).
    NullSink sink;
    SF_VIRTUAL_IO io = nullIo();
    std::lock_guard<std::mutex> opening(AudioFileReader::sndfileOpenLock());
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    std::string reason;
    if (sf) {
        std::vector<short> silence(4096);
        if (sf_writef_short(sf, silence.data(), static_cast<sf_count_t>(silence.size())) !=
                static_cast<sf_count_t>(silence.size()) ||
            sf_error(sf) != 0)
            reason = Osp::Io::IoReason::asPart(sf_strerror(sf));
        if (sf_close(sf) != 0 && reason.empty()) reason = "the encoder refused it";
    } else {
        reason = Osp::Io::IoReason::asPart(sf_strerror(nullptr));
    }
    if (!reason.empty())
        return fail("this output format is not available at " + std::to_string(rate) + " Hz (" + reason + ")");
    return true;
}

AudioFiles::OutFormat AudioFiles::formatOf(const std::string& path) {
    if (path == STDIO) return OutFormat::Wav;
    std::string ext = lower(fs::path(path).extension().string());
    if (ext == ".wav") return OutFormat::Wav;
    if (ext == ".flac") return OutFormat::Flac;
    if (ext == ".ogg" || ext == ".oga") return OutFormat::Ogg;
    return OutFormat::None;
}

bool AudioFiles::save(const std::string& path, std::span<const std::int32_t> samples, std::int32_t rate,
                      std::string& error, std::int32_t srcRate) {
    auto fail = [&](const std::string& why) {
        error = "Cannot write " + path + ": " + why + ".";
        return false;
    };
    if (rate == 0) rate = srcRate;
    if (!checkOutput(path, rate, error)) return false;
    OutFormat format = formatOf(path);
    if (samples.empty() || samples.size() > static_cast<size_t>(ARR_MAX_LEN)) return fail("no audio to write");
    fs::path target(path);
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail("the folder does not exist");
    if (fs::is_directory(target, ec)) return fail("it is a folder, not a file");

    if (format == OutFormat::Wav && rate == srcRate) {
        std::string why;
        if (!WavFile::save(path, samples.data(), static_cast<std::int32_t>(samples.size()), srcRate, &why))
            return fail(why);
        return true;
    }
    // The temporary file is unique to this run, so that runs writing the same output never meet.
    Osp::Io::SafeFile out;
    if (!out.open(path)) return fail(out.reason());
    std::string why;
    if (!writeWithSndfile(out, format, samples, rate, why, srcRate)) return fail(why);
    if (!out.commit()) return fail(out.reason());
    return true;
}

bool AudioFiles::save(std::FILE* out, const std::string& name, std::span<const std::int32_t> samples, std::int32_t rate,
                      std::string& error, std::int32_t srcRate) {
    auto fail = [&](const std::string& why) {
        error = "Cannot write " + name + ": " + why + ".";
        return false;
    };
    if (samples.empty() || samples.size() > static_cast<size_t>(ARR_MAX_LEN)) return fail("no audio to write");
    if (rate == 0) rate = srcRate;
    if (rate == srcRate) {
        if (!WavFile::write(out, samples.data(), static_cast<std::int32_t>(samples.size()), srcRate))
            return fail(Osp::Io::IoReason::ofWrite(errno));
        return true;
    }
    // libsndfile finishes a WAV header by seeking back: it writes into memory, which is then copied.
    MemorySink sink;
    SF_VIRTUAL_IO io = memoryIo();
    std::string why;
    if (!encode(io, &sink, OutFormat::Wav, samples, rate, why, srcRate)) return fail(why);
    errno = 0;
    if (std::fwrite(sink.data.data(), 1, sink.data.size(), out) != sink.data.size() || std::fflush(out) != 0)
        return fail(Osp::Io::IoReason::ofWrite(errno));
    return true;
}

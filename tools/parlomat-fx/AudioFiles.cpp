#include "AudioFiles.h"

#include <fcntl.h>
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

#include "audiofile/AudioFileReader.h"
#include "fmk/GnoArray.h"
#include "voice/WavFile.h"

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string lowerFirst(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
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

// Copies a whole file into a stream; false on a failed read or write.
bool copyToStream(const std::string& path, std::FILE* out) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::vector<char> buf(65536);
    std::size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf.data(), 1, buf.size(), in)) > 0) ok = std::fwrite(buf.data(), 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    return ok && std::fflush(out) == 0;
}

// Every mention of from in text replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The cause of a failed write, as the end of a sentence.
std::string writeFailure(int err) {
    switch (err) {
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file is larger than the file system allows";
    case EROFS: return "the file system is read-only";
    case 0: return "the encoder failed";
    default: return lowerFirst(std::strerror(err));
    }
}

// libsndfile's output on a file descriptor, through our own calls. The first failed write keeps
// its errno, and from then on writes are taken as done without writing: libsndfile goes on along
// its ordinary path to sf_close, which frees everything (its error paths turn the cause into
// "Unspecified internal error" for Ogg, and leak the Vorbis encoder when opening fails).
struct FdSink {
    int fd;
    int error = 0;
};
SF_VIRTUAL_IO fdIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) {
        struct stat st;
        return ::fstat(static_cast<FdSink*>(u)->fd, &st) == 0 ? static_cast<sf_count_t>(st.st_size) : sf_count_t{-1};
    };
    io.seek = [](sf_count_t off, int whence, void* u) {
        return static_cast<sf_count_t>(::lseek(static_cast<FdSink*>(u)->fd, off, whence));
    };
    io.read = [](void* p, sf_count_t n, void* u) {
        ssize_t r;
        do r = ::read(static_cast<FdSink*>(u)->fd, p, static_cast<std::size_t>(n));
        while (r < 0 && errno == EINTR);
        return static_cast<sf_count_t>(r < 0 ? 0 : r);
    };
    io.write = [](const void* p, sf_count_t n, void* u) {
        auto* s = static_cast<FdSink*>(u);
        for (sf_count_t done = 0; done < n && s->error == 0;) {
            ssize_t w = ::write(s->fd, static_cast<const char*>(p) + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                s->error = w < 0 ? errno : ENOSPC;
            else
                done += w;
        }
        return n;
    };
    io.tell = [](void* u) { return static_cast<sf_count_t>(::lseek(static_cast<FdSink*>(u)->fd, 0, SEEK_CUR)); };
    return io;
}

// Writes through libsndfile into tmp (created here, never through a link); false with a reason.
bool writeWithSndfile(const std::string& tmp, AudioFiles::OutFormat format, std::span<const std::int32_t> samples,
                      std::int32_t rate, std::string& why) {
    int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = "cannot create the file (" + lowerFirst(std::strerror(errno)) + ")";
        return false;
    }
    bool ok = AudioFiles::encode(fd, format, samples, rate, why);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = writeFailure(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = writeFailure(errno);
    }
    return ok;
}

} // namespace

bool AudioFiles::encode(int fd, OutFormat format, std::span<const std::int32_t> samples, std::int32_t rate,
                        std::string& why) {
    SF_INFO info;
    if (!sfInfoFor(format, rate, info)) {
        why = "this output format is not available at " + std::to_string(rate) + " Hz";
        return false;
    }
    std::vector<std::int16_t> pcm;
    if (rate == 8000) {
        pcm.resize(samples.size());
        std::transform(samples.begin(), samples.end(), pcm.begin(),
                       [](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); });
    } else {
        pcm = AudioFileReader::resample(std::vector<float>(samples.begin(), samples.end()), 8000, rate);
    }
    FdSink sink{fd};
    SF_VIRTUAL_IO io = fdIo();
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (!sf) {
        why =
            sink.error ? writeFailure(sink.error) : "cannot create the file (" + lowerFirst(sf_strerror(nullptr)) + ")";
        return false;
    }
    sf_count_t put = sf_writef_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    const int err = sf_error(sf);
    bool ok = put == static_cast<sf_count_t>(pcm.size()) && err == 0;
    // Only libsndfile's own numbers are asked for their text: for others (the Vorbis writer
    // sets -1) it prints a complaint on standard output, which may be the output file.
    std::string detail = !ok && sink.error == 0 && err > 0 ? lowerFirst(sf_strerror(sf)) : "";
    // Closing writes the encoder's last blocks and the final header: a full disk may show there.
    if (sf_close(sf) != 0) ok = false;
    if (sink.error) {
        why = writeFailure(sink.error);
        return false;
    }
    if (!ok) why = "cannot write the file (" + (detail.empty() ? std::string("the encoder failed") : detail) + ")";
    return ok;
}

bool AudioFiles::load(const std::string& path, ArrPtr<std::int32_t>& samples, std::string& error) {
    // A pipe or a device (process substitution, /dev/stdin) is read once from its start, as
    // standard input is.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (!in) {
            error = "Cannot read " + path + ": " + lowerFirst(std::strerror(errno)) + ".";
            return false;
        }
        bool ok = load(in, path, samples, error);
        std::fclose(in);
        return ok;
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

bool AudioFiles::load(std::FILE* in, const std::string& name, ArrPtr<std::int32_t>& samples, std::string& error) {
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
    bool ok = load(t.path, samples, error);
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
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    std::string reason;
    if (sf) {
        std::vector<short> silence(4096);
        if (sf_writef_short(sf, silence.data(), static_cast<sf_count_t>(silence.size())) !=
                static_cast<sf_count_t>(silence.size()) ||
            sf_error(sf) != 0)
            reason = sf_strerror(sf);
        if (sf_close(sf) != 0 && reason.empty()) reason = "the encoder refused it";
    } else {
        reason = sf_strerror(nullptr);
    }
    while (!reason.empty() && reason.back() == '.') reason.pop_back();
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
                      std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "Cannot write " + path + ": " + why + ".";
        return false;
    };
    if (!checkOutput(path, rate, error)) return false;
    OutFormat format = formatOf(path);
    if (samples.empty() || samples.size() > static_cast<size_t>(ARR_MAX_LEN)) return fail("no audio to write");
    fs::path target(path);
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail("the folder does not exist");
    if (fs::is_directory(target, ec)) return fail("it is a folder, not a file");

    if (format == OutFormat::Wav && (rate == 0 || rate == 8000)) {
        if (!WavFile::save8Khz(path, samples.data(), static_cast<std::int32_t>(samples.size())))
            return fail("the folder is not writable or the disk is full");
        return true;
    }
    const std::string tmp = WavFile::tempPathFor(path);
    std::string why;
    ::unlink(tmp.c_str());
    bool ok = writeWithSndfile(tmp, format, samples, rate == 0 ? 8000 : rate, why);
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = std::string("cannot write the file (") + std::strerror(errno) + ")";
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(why);
    }
    return true;
}

bool AudioFiles::save(std::FILE* out, const std::string& name, std::span<const std::int32_t> samples, std::int32_t rate,
                      std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "Cannot write " + name + ": " + why + ".";
        return false;
    };
    if (samples.empty() || samples.size() > static_cast<size_t>(ARR_MAX_LEN)) return fail("no audio to write");
    if (rate == 0 || rate == 8000) {
        errno = 0;
        if (!WavFile::write8Khz(out, samples.data(), static_cast<std::int32_t>(samples.size())))
            return fail(writeFailure(errno));
        return true;
    }
    // libsndfile finishes a WAV header by seeking back: it writes a file, which is then copied.
    TempFile t;
    std::string why;
    if (t.fd < 0) return fail("no temporary file can be made");
    if (!encode(t.fd, OutFormat::Wav, samples, rate, why)) return fail(why);
    errno = 0;
    if (!copyToStream(t.path, out)) return fail(writeFailure(errno));
    return true;
}

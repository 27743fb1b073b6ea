#include "AudioFiles.h"

#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Osp/Io/FileRoots.h"
#include "Parlomat.h"
#include "WavProps.h"
#include "fmk/GnoArray.h"

namespace fs = std::filesystem;

namespace {

// The application's file functions take paths under "/Home/": point that root at the file's
// folder for one call.
class HomeAt {
public:
    explicit HomeAt(const fs::path& folder) { Osp::Io::FileRoots::setHomeRoot(folder.string()); }
    ~HomeAt() { Osp::Io::FileRoots::setHomeRoot(""); }
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::int32_t toSample(double v) {
    double r = std::nearbyint(v);
    if (!(r == r)) return 0;
    return static_cast<std::int32_t>(std::clamp(r, -32768.0, 32767.0));
}

bool loadCanonical(const fs::path& real, std::vector<std::int32_t>& samples, std::string& error) {
    HomeAt home(real.parent_path());
    Osp::Base::String vpath(std::string("/Home/") + real.filename().string());
    std::int32_t* buf = Parlomat::loadWavTo8Khz(vpath);
    if (!buf) {
        error = "damaged WAV file: the data is shorter than its header announces";
        return false;
    }
    samples.assign(buf, buf + arrLen(buf));
    deleteArrFunc(buf);
    return true;
}

bool loadWithSndfile(const fs::path& real, std::vector<std::int32_t>& samples, std::string& error) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(real.c_str(), SFM_READ, &info);
    if (!sf) {
        error = std::string("not a readable audio file (") + sf_strerror(nullptr) + ")";
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sf);
        error = "not a readable audio file (no channels or no sample rate)";
        return false;
    }
    // Longest input before resampling that can still fit MAX_SAMPLES at 8000 Hz.
    double seconds = static_cast<double>(info.frames) / info.samplerate;
    if (info.frames <= 0) {
        sf_close(sf);
        error = "the file holds no audio";
        return false;
    }
    if (seconds > AudioFiles::MAX_SAMPLES / 8000.0) {
        sf_close(sf);
        error = "the recording is longer than " + std::to_string(AudioFiles::MAX_SAMPLES / 8000) + " s";
        return false;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(sf, frames.data(), info.frames);
    int err = sf_error(sf);
    std::string why = err ? sf_strerror(sf) : "";
    sf_close(sf);
    if (err || got <= 0) {
        error = "damaged audio file" + (why.empty() ? std::string() : " (" + why + ")");
        return false;
    }
    // Mono in the 16-bit range (libsndfile scales integer samples to -1 .. 1 by 1 / 32768).
    std::vector<float> mono(static_cast<size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        double sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += frames[static_cast<size_t>(i) * info.channels + c];
        mono[static_cast<size_t>(i)] = static_cast<float>(sum / info.channels * 32768.0);
    }
    samples = AudioFiles::resample(mono, info.samplerate, 8000);
    if (samples.empty()) {
        error = "the file holds no audio";
        return false;
    }
    if (samples.size() > static_cast<size_t>(AudioFiles::MAX_SAMPLES)) samples.resize(AudioFiles::MAX_SAMPLES);
    return true;
}

// Writes through libsndfile into tmp; false with a reason.
bool writeWithSndfile(const fs::path& tmp, AudioFiles::OutFormat format, const std::vector<std::int32_t>& samples,
                      std::int32_t rate, std::string& error) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    switch (format) {
    case AudioFiles::OutFormat::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case AudioFiles::OutFormat::Flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    case AudioFiles::OutFormat::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    default: error = "unsupported output format"; return false;
    }
    if (!sf_format_check(&info)) {
        error = "this output format is not available at " + std::to_string(rate) + " Hz";
        return false;
    }
    std::vector<std::int32_t> out;
    if (rate == 8000) {
        out = samples;
    } else {
        std::vector<float> f(samples.begin(), samples.end());
        out = AudioFiles::resample(f, 8000, rate);
    }
    std::vector<short> pcm(out.size());
    for (size_t i = 0; i < out.size(); ++i) pcm[i] = static_cast<short>(std::clamp(out[i], -32768, 32767));
    SNDFILE* sf = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!sf) {
        error = std::string("cannot create the file (") + sf_strerror(nullptr) + ")";
        return false;
    }
    sf_count_t put = sf_writef_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    bool ok = put == static_cast<sf_count_t>(pcm.size()) && sf_error(sf) == 0;
    if (!ok) error = std::string("cannot write the file (") + sf_strerror(sf) + ")";
    sf_write_sync(sf);
    if (sf_close(sf) != 0 && ok) {
        ok = false;
        error = "cannot write the file";
    }
    return ok;
}

} // namespace

std::vector<std::int32_t> AudioFiles::resample(const std::vector<float>& in, double fromRate, double toRate) {
    if (in.empty()) return {};
    size_t outLen = static_cast<size_t>(std::ceil(static_cast<double>(in.size()) * toRate / fromRate));
    std::vector<float> out(outLen + 16);
    size_t idone = 0, odone = 0;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t e = soxr_oneshot(fromRate, toRate, 1, in.data(), in.size(), &idone, out.data(), outLen, &odone, &io,
                                  &q, nullptr);
    if (e) return {};
    std::vector<std::int32_t> r(odone);
    for (size_t i = 0; i < odone; ++i) r[i] = toSample(out[i]);
    return r;
}

bool AudioFiles::isCanonicalWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    char raw[44];
    if (!f.read(raw, 44)) return false;
    signed char* h = newArr<signed char>(44);
    std::memcpy(h, raw, 44);
    WavProps p(h);
    bool tags = std::memcmp(raw, "RIFF", 4) == 0 && std::memcmp(raw + 8, "WAVE", 4) == 0 &&
                std::memcmp(raw + 12, "fmt ", 4) == 0 && std::memcmp(raw + 36, "data", 4) == 0 &&
                static_cast<unsigned char>(raw[16]) == 16 && raw[17] == 0 && raw[18] == 0 && raw[19] == 0;
    deleteArrFunc(h);
    return tags && p.formatTag == 1 && p.channels == 1 && p.bitsPerSample == 16 && p.blockAlign == 2 &&
           (p.sampleRate == 8000 || p.sampleRate == 16000) && p.byteRate == 2 * p.sampleRate &&
           p.numSamples >= (p.sampleRate == 16000 ? 2 : 1) && p.numSamples <= 60 * p.sampleRate;
}

bool AudioFiles::load(const std::string& path, std::vector<std::int32_t>& samples, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a folder, not a file";
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (st.st_size == 0) {
        error = "the file is empty";
        return false;
    }
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    Parlomat::static_ctor();
    bool ok = isCanonicalWav(real.string()) ? loadCanonical(real, samples, error)
                                            : loadWithSndfile(real, samples, error);
    Parlomat::static_dtor();
    return ok;
}

AudioFiles::OutFormat AudioFiles::formatOf(const std::string& path) {
    std::string ext = lower(fs::path(path).extension().string());
    if (ext == ".wav") return OutFormat::Wav;
    if (ext == ".flac") return OutFormat::Flac;
    if (ext == ".ogg" || ext == ".oga") return OutFormat::Ogg;
    return OutFormat::None;
}

bool AudioFiles::save(const std::string& path, const std::vector<std::int32_t>& samples, std::int32_t rate,
                      std::string& error) {
    OutFormat format = formatOf(path);
    if (format == OutFormat::None) {
        error = "unknown output format (use .wav, .flac or .ogg)";
        return false;
    }
    if (samples.empty() || samples.size() > static_cast<size_t>(ARR_MAX_LEN)) {
        error = "no audio to write";
        return false;
    }
    fs::path target(path);
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    fs::path realFolder = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(realFolder)) {
        error = "the folder does not exist";
        return false;
    }
    if (fs::is_directory(target, ec)) {
        error = "is a folder, not a file";
        return false;
    }
    fs::path realTarget = realFolder / target.filename();

    if (format == OutFormat::Wav && (rate == 0 || rate == 8000)) {
        Parlomat::static_ctor();
        std::int32_t* buf = newArr<std::int32_t>(static_cast<std::int32_t>(samples.size()));
        std::copy(samples.begin(), samples.end(), buf);
        bool ok;
        {
            HomeAt home(realFolder);
            Osp::Base::String vpath(std::string("/Home/") + realTarget.filename().string());
            ok = Parlomat::save8KhzWav(buf, &vpath);
        }
        deleteArrFunc(buf);
        Parlomat::static_dtor();
        if (!ok) error = "cannot write the file (folder not writable or disk full)";
        return ok;
    }

    fs::path tmp = realTarget;
    tmp += ".part";
    bool ok = writeWithSndfile(tmp, format, samples, rate == 0 ? 8000 : rate, error);
    if (ok && std::rename(tmp.c_str(), realTarget.c_str()) != 0) {
        ok = false;
        error = std::string("cannot write the file (") + std::strerror(errno) + ")";
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

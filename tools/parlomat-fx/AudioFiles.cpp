#include "AudioFiles.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "WavFile.h"
#include "audiofile/AudioFileReader.h"
#include "fmk/GnoArray.h"

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Writes through libsndfile into tmp; false with a reason.
bool writeWithSndfile(const std::string& tmp, AudioFiles::OutFormat format, const std::vector<std::int32_t>& samples,
                      std::int32_t rate, std::string& why) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    switch (format) {
    case AudioFiles::OutFormat::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case AudioFiles::OutFormat::Flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    case AudioFiles::OutFormat::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    default: why = "unsupported output format"; return false;
    }
    if (!sf_format_check(&info)) {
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
    SNDFILE* sf = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!sf) {
        why = std::string("cannot create the file (") + sf_strerror(nullptr) + ")";
        return false;
    }
    sf_count_t put = sf_writef_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    bool ok = put == static_cast<sf_count_t>(pcm.size()) && sf_error(sf) == 0;
    if (!ok) why = std::string("cannot write the file (") + sf_strerror(sf) + ")";
    sf_write_sync(sf);
    if (sf_close(sf) != 0 && ok) {
        ok = false;
        why = "cannot write the file";
    }
    return ok;
}

} // namespace

bool AudioFiles::load(const std::string& path, std::vector<std::int32_t>& samples, std::string& error) {
    // One second more than the limit is read, so that a longer input is refused, not cut.
    std::vector<std::int16_t> mono;
    if (!AudioFileReader::readMono(path, 8000, MAX_SAMPLES / 8000 + 1.0, mono, error)) return false;
    if (mono.size() > static_cast<std::size_t>(MAX_SAMPLES)) {
        error = "Cannot read " + path + ": the recording is longer than " + std::to_string(MAX_SAMPLES / 8000) + " s.";
        return false;
    }
    samples.assign(mono.begin(), mono.end());
    return true;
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
    auto fail = [&](const std::string& why) {
        error = "Cannot write " + path + ": " + why + ".";
        return false;
    };
    OutFormat format = formatOf(path);
    if (format == OutFormat::None) return fail("unknown output format (use .wav, .flac or .ogg)");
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

#pragma once
// Reading and writing audio files for parlomat-fx, on native paths.
//
// A canonical WAV (44-byte header, 8000 or 16000 Hz, mono, 16-bit, at most one minute) is
// read by the application's own loader; anything else libsndfile can open (other rates,
// stereo, 24-bit or float, extra chunks, FLAC, Ogg) is mixed to mono and resampled to
// 8000 Hz with libsoxr. Output ending in .wav at 8000 Hz goes through the application's own
// writer; other rates and formats through libsoxr and libsndfile. Every output is written
// under a temporary name beside the target and renamed over it only when complete.

#include <cstdint>
#include <string>
#include <vector>

class AudioFiles {
public:
    // The longest input accepted, in samples at 8000 Hz (120 s): the effects' fixed-point
    // grain positions must stay within 32 bits even after Drunk doubles the length.
    static constexpr std::int32_t MAX_SAMPLES = 120 * 8000;

    enum class OutFormat { None, Wav, Flac, Ogg };

    // Loads a file as 8000 Hz samples. False with a reason (no file name in it) on failure.
    static bool load(const std::string& path, std::vector<std::int32_t>& samples, std::string& error);
    // True when the file has the canonical header that the application's loader reads.
    static bool isCanonicalWav(const std::string& path);

    // The format chosen by the output name's extension (case-insensitive), or None.
    static OutFormat formatOf(const std::string& path);
    // Writes 8000 Hz samples. rate 0 or 8000 with a .wav name uses the application's writer;
    // otherwise the samples are resampled to rate (0 = 8000) and written with libsndfile.
    // False with a reason on failure; an existing file is then left as it was.
    static bool save(const std::string& path, const std::vector<std::int32_t>& samples, std::int32_t rate,
                     std::string& error);

    // Resamples 16-bit-range samples between rates (libsoxr, high quality); the result is
    // rounded and clamped to 16 bits.
    static std::vector<std::int32_t> resample(const std::vector<float>& in, double fromRate, double toRate);
};

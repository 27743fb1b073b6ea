#pragma once
// Reads any audio file a user may hand over as mono 16-bit samples at the application's rates.
//
// A canonical WAV of the application (see WavFile) is read by the application's own code, so
// that a recording comes back exactly as the application would load it; anything else that
// libsndfile opens (other rates, several channels, 24-bit or float samples, extra chunks,
// FLAC, Ogg) is mixed to mono by averaging all channels and resampled with libsoxr. No state of
// the application is touched: hosts and tools may read files while the application runs.
//
// What a read holds in memory does not follow the file's header: a file is taken only at a
// sample rate of MIN_FILE_RATE .. MAX_FILE_RATE (a header outside it is refused with its rate
// named), its frames are read and resampled a block of at most BLOCK_BYTES at a time whatever its
// channel count, and only the samples kept (maxSeconds at the rate asked for) are held.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class AudioFileReader {
public:
    // What kind of failure stopped a read, for a program that words it for its user.
    enum class Failure {
        None,
        Missing,    // no such file (or a folder on the way is missing)
        Folder,     // the path is a folder
        Unreadable, // no permission, or the system cannot read it
        Empty,      // a file of 0 bytes
        NotAudio,   // no audio format this reader knows (text named .wav, an unsupported format)
        Damaged,    // an audio file that is cut short, damaged or holds no sound
        Other       // a bad request (rate, length)
    };
    // What a read did besides its samples.
    struct Outcome {
        Failure failure = Failure::None;
        bool cut = false;      // the file was longer than maxSeconds: only its start was kept
        std::string reason;    // on failure the error's reason without the file's name ("the file is empty")
        std::int32_t rate = 0; // the rate of the samples read (the one asked for, or FULL_RATE's)
    };

    // The rate asked for as "full quality": the file's own rate when it is 16000 Hz or more (up to
    // 192000 Hz), else 48000 Hz.
    static constexpr std::int32_t FULL_RATE = 0;

    // The sample rates a file may announce (8000 or 16000 are what the application reads as its own).
    static constexpr std::int32_t MIN_FILE_RATE = 1;
    static constexpr std::int32_t MAX_FILE_RATE = 768000;
    // The most bytes of decoded frames (32-bit floats, all channels) handled at once.
    static constexpr std::int32_t BLOCK_BYTES = 256 * 1024;

    // The most a pipe or a device may hold: it is read into memory before it is decoded, and no
    // input of 120 s at the rates and channels of ordinary audio comes near it.
    static constexpr std::int64_t MAX_STREAM_BYTES = std::int64_t{256} << 20;

    // Reads the file at nativePath as mono samples at rate (8000 or 16000 Hz, or FULL_RATE), keeping at
    // most maxSeconds of them. A pipe or a device (process substitution, /dev/stdin) is read
    // once from its start, at most MAX_STREAM_BYTES. On failure out is left as it was, error holds one sentence that
    // names the file and the reason, and the result is false. outcome, when given, tells the
    // kind of failure (None on success) and whether the file was cut.
    static bool readMono(const std::string& nativePath, std::int32_t rate, double maxSeconds,
                         std::vector<std::int16_t>& out, std::string& error, Outcome* outcome = nullptr);

    // The refusals that need no reading: a missing path, a folder, no permission to read, a
    // regular file of 0 bytes; true when none applies. error and outcome as readMono gives them.
    // Costs a stat and an access check, so that a program may look at many files before it reads.
    static bool check(const std::string& nativePath, std::string& error, Outcome* outcome = nullptr);

    // readMono at 8000 Hz into a new length-prefixed array (fmk/GnoArray.h, owned by the
    // caller), the form the effects run on: a canonical WAV is read straight into it. Null on
    // failure, with error as readMono gives it.
    static std::int32_t* readMono8Khz(const std::string& nativePath, double maxSeconds, std::string& error);

    // Held around every libsndfile open whose failure is worded with sf_strerror(nullptr):
    // libsndfile keeps the error of a failed open in one variable for all threads, so that
    // reads and writes on several threads would otherwise word each other's failures.
    static std::mutex& sndfileOpenLock();

    // Resamples samples in the 16-bit range between rates (libsoxr, high quality); the result
    // is rounded and clamped to 16 bits. Empty for empty input or a resampler failure.
    static std::vector<std::int16_t> resample(const std::vector<float>& in, double fromRate, double toRate);
};

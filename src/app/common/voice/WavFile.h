#pragma once
// The application's WAV files on native paths and C streams: the 44-byte header of WavProps
// followed by 16-bit little-endian mono samples.
//
// The functions without a Buffers argument work on buffers of their own and touch no state of
// the application (no file roots, no scratch buffers of WavStore), so a host or a tool may call
// them at any time, also while the application runs. Those with a Buffers argument use the
// caller's work buffers instead (WavStore::save8KhzWav and WavStore::loadWavTo8Khz hand over
// WavStore's scratch buffers): a pair of buffers serves one call at a time.
//
// A file refused when reading is also said to the Report sink (source "WAV file"; silent unless
// set): why the header is not loadable, or that the data ends before the announced samples.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class WavFile {
public:
    static constexpr std::int32_t HEADER_SIZE = 44;
    // Samples converted per block when reading and writing, and their bytes.
    static constexpr std::int32_t BLOCK_SAMPLES = 10240;
    static constexpr std::int32_t BLOCK_BYTES = 2 * BLOCK_SAMPLES;

    // The caller's work buffers: header a length-prefixed array (newArr) of at least
    // HEADER_SIZE bytes, block BLOCK_BYTES bytes. A function given null or too short a header
    // fails (false or null) without touching any file.
    struct Buffers {
        signed char* header;
        signed char* block;
    };

    // The longest file the application's loader takes.
    static constexpr std::int32_t APP_MAX_SECONDS = 60;
    // The rates a file of full quality may have (written, and read with anyRate).
    static constexpr std::int32_t MIN_RATE = 8000;
    static constexpr std::int32_t MAX_RATE = 192000;

    // What the application's loader accepts: 8000 or 16000 Hz with 1 sample .. maxSeconds of
    // samples (APP_MAX_SECONDS unless a caller such as a command-line tool takes longer files;
    // at most what 32-bit sizes hold), and at 16000 Hz at least two samples (so that halving
    // leaves one). With anyRate, every rate from MIN_RATE to MAX_RATE (full quality's files).
    static bool isLoadable(std::int32_t sampleRate, std::int32_t numSamples, std::int32_t maxSeconds = APP_MAX_SECONDS,
                           bool anyRate = false);
    // True when the bytes start with a complete canonical header (the tags, fmt size 16,
    // 16-bit mono PCM with a consistent byte rate and block align) that isLoadable accepts.
    static bool isCanonical(const unsigned char* header, std::size_t length, std::int32_t maxSeconds = APP_MAX_SECONDS);

    // Reads a header and its samples from the stream's position as the application's loader
    // does: a new 8000 Hz buffer (newArr, owned by the caller), 16000 Hz halved by averaging
    // sample pairs. A data chunk shorter than its header announces gives the samples that are
    // there (as a header that announces more than the file holds, a stream's size, does). Null
    // when the header is not loadable (up to maxSeconds) or no whole output sample follows it.
    // The samples are read once, front to back, a block at a time.
    static std::int32_t* read8Khz(std::FILE* in, std::int32_t maxSeconds = APP_MAX_SECONDS);
    static std::int32_t* read8Khz(std::FILE* in, const Buffers& work, std::int32_t maxSeconds = APP_MAX_SECONDS);
    // The same without halving: the samples at the file's own rate, which lands in rate. False
    // when the header is not loadable or the samples that follow it are not (none, or a lone
    // one at 16000 Hz); samples and rate are then untouched. With anyRate, a file at any rate
    // isLoadable takes with anyRate.
    static bool read(std::FILE* in, std::int32_t& rate, std::vector<std::int16_t>& samples,
                     std::int32_t maxSeconds = APP_MAX_SECONDS, bool anyRate = false);
    // read8Khz() on a native path; null as well for a file that cannot be opened.
    static std::int32_t* load8Khz(const std::string& nativePath);
    static std::int32_t* load8Khz(const std::string& nativePath, const Buffers& work);

    // Writes the header (8000 Hz, count samples) and the low 16 bits of every sample at the
    // stream's position. False at the first failed write.
    static bool write8Khz(std::FILE* out, const std::int32_t* samples, std::int32_t count);
    // Saves as an 8000 Hz WAV file through Osp::Io::SafeFile: written to a temporary file beside
    // the path, synced and renamed over it only when complete; a target that is not a regular
    // file (a link, a folder, a device) is refused. On failure the temporary file is removed, an
    // existing file at the path is kept and the result is false.
    static bool save8Khz(const std::string& nativePath, const std::int32_t* samples, std::int32_t count);
    // write8Khz and save8Khz at a rate from MIN_RATE to MAX_RATE (16000 Hz: the microphone's
    // recording file; 48000 Hz and an import's own rate: full quality's files).
    // save() puts the reason of a failure ("the disk is full", ...) into *reason when given.
    static bool write(std::FILE* out, const std::int32_t* samples, std::int32_t count, std::int32_t rate);
    static bool write(std::FILE* out, const std::int32_t* samples, std::int32_t count, std::int32_t rate,
                      const Buffers& work);
    static bool save(const std::string& nativePath, const std::int32_t* samples, std::int32_t count, std::int32_t rate,
                     std::string* reason = nullptr);
    static bool save(const std::string& nativePath, const std::int32_t* samples, std::int32_t count, std::int32_t rate,
                     const Buffers& work, std::string* reason = nullptr);
};

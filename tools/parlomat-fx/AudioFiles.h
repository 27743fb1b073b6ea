#pragma once
// Reading and writing audio files for parlomat-fx, on native paths.
//
// Input goes through AudioFileReader: a canonical WAV of the application is read by the
// application's own loader, anything else libsndfile opens is mixed to mono and resampled to
// 8000 Hz. Output ending in .wav at 8000 Hz is written by the application's writer (WavFile);
// other rates and formats through libsoxr and libsndfile. Every output is written under a
// temporary name beside the target and renamed over it only when complete.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "audiofile/AudioFileReader.h"
#include "fmk/GnoArray.h"

class AudioFiles {
public:
    // The longest input accepted, in samples at 8000 Hz (120 s): the effects' fixed-point
    // grain positions must stay within 32 bits even after Drunk doubles the length.
    static constexpr std::int32_t MAX_SAMPLES = 120 * 8000;

    enum class OutFormat { None, Wav, Flac, Ogg };

    // The most standard input may hold: it is copied into a temporary file before it is read
    // (the same bound as for a pipe named as the input).
    static constexpr std::int64_t MAX_STREAM_BYTES = AudioFileReader::MAX_STREAM_BYTES;

    // The name that stands for standard input or output.
    static constexpr const char* STDIO = "-";

    // Loads a file as 8000 Hz samples, into a new length-prefixed array (the form the effects
    // run on). A path that names a pipe or a device (process substitution, /dev/stdin) is read
    // once from its start, like standard input (AudioFileReader). False with a sentence naming
    // the file and the reason; samples is then untouched.
    // With fullRate (full quality): the samples at the file's own rate when it is 16000 Hz or
    // more, else at 48000 Hz (AudioFileReader::FULL_RATE), at most MAX_SAMPLES / 8000 seconds;
    // *fullRate receives the rate.
    static bool load(const std::string& path, ArrPtr<std::int32_t>& samples, std::string& error,
                     std::int32_t* fullRate = nullptr);
    // The same for everything a stream holds (standard input), at most MAX_STREAM_BYTES; name
    // stands for it in messages.
    static bool load(std::FILE* in, const std::string& name, ArrPtr<std::int32_t>& samples, std::string& error,
                     std::int32_t* fullRate = nullptr);

    // The format chosen by the output name's extension (case-insensitive), or None; WAV for
    // standard output.
    static OutFormat formatOf(const std::string& path);
    // Whether an output of this name can be written at rate (0 = 8000): a known format that its
    // encoder takes at that rate. Checked before any work; false with a sentence naming the file.
    static bool checkOutput(const std::string& path, std::int32_t rate, std::string& error);
    // Writes 8000 Hz samples. rate 0 or 8000 with a .wav name uses the application's writer;
    // otherwise the samples are resampled to rate (0 = 8000) and written with libsndfile.
    // False with a sentence naming the file and the reason; an existing file is then left as
    // it was.
    // srcRate is the samples' own rate (8000 on the classic road); rate 0 then means srcRate,
    // and a WAV at srcRate is written by the application's writer as well.
    static bool save(const std::string& path, std::span<const std::int32_t> samples, std::int32_t rate,
                     std::string& error, std::int32_t srcRate = 8000);
    // Writes a WAV file (8000 Hz, or rate) to a stream (standard output); name stands for it in
    // messages.
    static bool save(std::FILE* out, const std::string& name, std::span<const std::int32_t> samples, std::int32_t rate,
                     std::string& error, std::int32_t srcRate = 8000);
};

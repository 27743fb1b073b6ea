#pragma once
// The application's WAV files by their virtual paths ("/Home/..." of Osp::Io::FileRoots) as
// 8000 Hz sample buffers, converted through one pair of scratch buffers (WavFile's work buffers,
// one call at a time: the application thread's).

#include <cstdint>
#include <string>

#include "Osp/Base/String.h"

class WavStore {
public:
    // The scratch buffers' sizes: WavFile's header and block (10240 samples of 2 bytes).
    static constexpr std::int32_t TEMP_HDR_LEN = 44;
    static constexpr std::int32_t TEMP_SMP_LEN = 20480;

    // Allocates and releases the two scratch buffers.
    static void static_ctor();
    static void static_dtor();

    // Writes the samples (a newArr array) as an 8000 Hz mono 16-bit WAV file (the low 16 bits of
    // each element), converting through the scratch buffers (false when they are not allocated).
    // The file is written through Osp::Io::SafeFile: under a temporary name in the same folder,
    // synced, and renamed over the path only when complete; a path that is not a regular file is
    // refused. On any failure the temporary file is removed, an existing file at the path is
    // kept, and the result is false. The caller keeps the buffer.
    // *reason, when given, says why a write failed (the writer's words).
    static bool save8KhzWav(std::int32_t* samples, Osp::Base::String* path, std::string* reason = nullptr);
    // Loads a WAV file of 8000 or 16000 Hz (16 kHz is halved by averaging sample pairs) into a
    // new 8000 Hz buffer owned by the caller, reading through the scratch buffers; a file cut
    // short gives the samples it holds. Null for a missing or unsupported file, for one without
    // a whole sample after the header, or when the scratch buffers are not allocated.
    static std::int32_t* loadWavTo8Khz(Osp::Base::String& path);

    // save8KhzWav at rate (8000 .. 192000 Hz): full quality's files.
    static bool saveWav(std::int32_t* samples, Osp::Base::String* path, std::int32_t rate,
                        std::string* reason = nullptr);
    // Loads a WAV file of any rate from 8000 to 192000 Hz into a new buffer owned by the caller;
    // rate receives the buffer's rate. keepRate (full quality): the samples at the file's own
    // rate. Otherwise (classic) at 8000 Hz: loadWavTo8Khz's result for a file of 8000 or
    // 16000 Hz, a file at another rate (a full-quality take) resampled (Resampler). Null as for
    // loadWavTo8Khz; rate is then untouched.
    static std::int32_t* loadWav(Osp::Base::String& path, std::int32_t& rate, bool keepRate);

    // The scratch buffers (owned), null outside static_ctor .. static_dtor.
    static signed char* TempHdrBuf; // 44 bytes
    static signed char* TempSmpBuf; // 20480 bytes
};

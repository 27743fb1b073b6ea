#pragma once
// The application class. So far it holds only the conversion between WAV files and 8 kHz
// sample buffers and the scratch buffers it uses; the application object's other members
// (its base class, onInit/onShutDown, the background colour, loading the last recording)
// come with the start-up code later.

#include <cstdint>

#include "Osp/Base/String.h"

class Parlomat {
public:
    static constexpr std::int32_t TEMP_HDR_LEN = 44;
    static constexpr std::int32_t TEMP_SMP_LEN = 20480;  // 10240 samples of 2 bytes

    // Allocates and releases the two scratch buffers.
    static void static_ctor();
    static void static_dtor();

    // Writes the samples as an 8000 Hz mono 16-bit WAV file (the low 16 bits of each
    // element). The file is written under a temporary name in the same folder, flushed and
    // synced, and renamed over the path only when complete: on any failure the temporary file
    // is removed, an existing file at the path is kept, and the result is false. The caller
    // keeps the buffer.
    static bool save8KhzWav(std::int32_t* samples, Osp::Base::String* path);
    // Loads a WAV file of 8000 or 16000 Hz (16 kHz is halved by averaging sample pairs) into a
    // new 8000 Hz buffer owned by the caller. Null for a missing, unsupported or truncated file.
    static std::int32_t* loadWavTo8Khz(Osp::Base::String& path);

    // Storage preconditions; true when work may proceed (always, on this platform).
    static bool checkMemCardRemoved();
    static bool checkEnoughSpace();

    // The temporary name a save writes before renaming it over path.
    static Osp::Base::String tempPathFor(const Osp::Base::String& path);

    static signed char* TempHdrBuf;  // 44 bytes, owned
    static signed char* TempSmpBuf;  // 20480 bytes, owned
};

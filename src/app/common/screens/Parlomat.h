#pragma once
// The application object: it chooses the first screen (the language list on the very first
// start, else the splash) and removes the temporary recordings at shut-down. Its class side
// holds the colour around the picture, the conversion between WAV files and 8 kHz sample
// buffers and the scratch buffers that conversion uses.

#include <cstdint>

#include "Osp/Base/String.h"
#include "TfMidlet.h"

class Parlomat : public TfMidlet {
public:
    // The surround while the first language is chosen, and once it is known.
    static constexpr std::uint32_t BKG_FIRST_START = 0xFF202020;
    static constexpr std::uint32_t BKG_RUNNING = 0xFF101010;

    Parlomat();
    ~Parlomat() override;

    // Fills the back buffer with the first-start colour, then the language list when no
    // language is saved, else the saved language and the splash.
    void onInit() override;
    // deleteTempFiles().
    void onShutDown() override;

    // The colour the host fills around the picture (0xAARRGGBB).
    static std::uint32_t pBkgColor;
    static void setBkgColor(std::uint32_t argb) { pBkgColor = argb; }

    // Deletes "PlmLastRec.wav" and "PlmLastProc.wav" in the application folder; missing files
    // are no error.
    static void deleteTempFiles();
    // The recording (the folder in use + "PlmLastRec.wav") at 8 kHz, owned by the caller, or
    // null when it is missing or cannot be read.
    static std::int32_t* loadLastRec8Khz();

    // The scratch buffers' sizes: WavFile's header and block (10240 samples of 2 bytes).
    static constexpr std::int32_t TEMP_HDR_LEN = 44;
    static constexpr std::int32_t TEMP_SMP_LEN = 20480;

    // Allocates and releases the two scratch buffers; the surround colour starts as
    // BKG_FIRST_START.
    static void static_ctor();
    static void static_dtor();

    // Writes the samples as an 8000 Hz mono 16-bit WAV file (the low 16 bits of each
    // element), converting through the scratch buffers (false when they are not allocated).
    // The file is written through Osp::Io::SafeFile: under a temporary name in the same folder,
    // synced, and renamed over the path only when complete; a path that is not a regular file is
    // refused. On any failure the temporary file is removed, an existing file at the path is
    // kept, and the result is false. The caller keeps the buffer.
    static bool save8KhzWav(std::int32_t* samples, Osp::Base::String* path);
    // Loads a WAV file of 8000 or 16000 Hz (16 kHz is halved by averaging sample pairs) into a
    // new 8000 Hz buffer owned by the caller, reading through the scratch buffers; a file cut
    // short gives the samples it holds. Null for a missing or unsupported file, for one without
    // a whole sample after the header, or when the scratch buffers are not allocated.
    static std::int32_t* loadWavTo8Khz(Osp::Base::String& path);

    // Storage preconditions; true when work may proceed (always, on this platform).
    static bool checkMemCardRemoved();
    static bool checkEnoughSpace();

    // WavFile's work buffers for save8KhzWav and loadWavTo8Khz (one call at a time: the
    // application thread's).
    static signed char* TempHdrBuf; // 44 bytes, owned
    static signed char* TempSmpBuf; // 20480 bytes, owned
};

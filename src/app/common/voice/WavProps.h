#pragma once
// The properties of a 16-bit mono PCM WAV file and its canonical 44-byte header.
//
// Header layout (little-endian): "RIFF", 36 + 2n, "WAVE", "fmt ", 16, format tag, channels,
// sample rate, byte rate, block align, bits per sample, "data", 2n; the samples follow at
// offset 44. Failed checks are reported through exc(), which changes nothing (it tells the
// Report sink, silent unless set): the parse and the write go on with the values held, and
// callers decide from the fields whether a file is acceptable.

#include <cstdint>

#include "Osp/Base/String.h"

class WavProps {
public:
    static constexpr std::int32_t HEADER_SIZE = 44;

    // Defaults: PCM, mono, 16000 Hz, 32000 bytes/s, block align 2, 16 bits, numSamples -1.
    WavProps();
    explicit WavProps(std::int32_t numSamples);
    // byteRate becomes 2 x sampleRate.
    WavProps(std::int32_t numSamples, std::int32_t sampleRate);
    explicit WavProps(WavProps* other);
    WavProps(WavProps* other, std::int32_t numSamples);
    WavProps(WavProps* other, std::int32_t numSamples, std::int32_t sampleRate);
    WavProps(std::int32_t formatTag, std::int32_t channels, std::int32_t sampleRate, std::int32_t byteRate,
             std::int32_t blockAlign, std::int32_t bitsPerSample, std::int32_t numSamples);
    // Parses a header from the start of a length-prefixed byte array (newArr). A null or
    // too short array (below 44 bytes) leaves every field 0.
    explicit WavProps(signed char* bytes);
    virtual ~WavProps();

    // A new 44-byte array (newArr) holding the header; the caller owns it.
    virtual signed char* toByteArray();
    // Writes the 44 header bytes into bytes[offset .. offset+43]; writes nothing when the
    // length-prefixed array is null or too short for them.
    virtual void toByteArray(signed char* bytes, std::int32_t offset);

    // Report hook for a failed check (code 1..12): says what failed to the Report sink, if one
    // is set, as "WAV header: WHAT (check CODE)"; changes nothing else.
    static void exc(std::int32_t code);

    static void static_ctor();
    static void static_dtor();
    // Created empty at class start-up, released at shut-down; nothing reads it.
    static Osp::Base::String* msg;

    std::int32_t formatTag;
    std::int32_t channels;
    std::int32_t sampleRate;
    std::int32_t byteRate;
    std::int32_t blockAlign;
    std::int32_t bitsPerSample;
    std::int32_t numSamples;

private:
    void zero();
};

/*
 * Translates between the seven header fields and their 44 bytes: one constructor parses with
 * hasTag(), get32() and getU16(), and toByteArray() writes with the matching put helpers. Both
 * directions measure the array first and stop if it is too short; later failed checks only report
 * through exc() and carry on. The other constructors fill the fields from defaults, another object
 * or plain arguments without checking them.
 */
#include "WavProps.h"

#include <string>

#include "fmk/GnoArray.h"
#include "fmk/Report.h"

Osp::Base::String* WavProps::msg = nullptr;

namespace {

// Shifting the unsigned form puts the lowest byte first whatever the host's byte order: 8000 is
// 0x1F40 and becomes 40 1F 00 00.
void put32(signed char* b, std::int32_t at, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<signed char>((u >> (8 * i)) & 0xFF);
}

void put16(signed char* b, std::int32_t at, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    b[at] = static_cast<signed char>(u & 0xFF);
    b[at + 1] = static_cast<signed char>((u >> 8) & 0xFF);
}

void putTag(signed char* b, std::int32_t at, const char* tag) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<signed char>(tag[i]);
}

std::int32_t get32(const signed char* b, std::int32_t at) {
    std::uint32_t u = 0;
    // Each byte passes through unsigned char first, since a negative signed byte would sign-extend
    // and set all the higher bits.
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

std::int32_t getU16(const signed char* b, std::int32_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

bool hasTag(const signed char* b, std::int32_t at, const char* tag) {
    for (int i = 0; i < 4; ++i)
        if (b[at + i] != static_cast<signed char>(tag[i])) return false;
    return true;
}

// At most one minute of audio at the given rate, computed without overflow.
bool countInRange(std::int32_t n, std::int32_t rate) {
    // A rate of zero or below puts the upper limit at 0 or less, so every n fails. At 8000 Hz the
    // largest count accepted is 480000.
    return n >= 1 && static_cast<std::int64_t>(n) <= 60 * static_cast<std::int64_t>(rate);
}

} // namespace

void WavProps::zero() { formatTag = channels = sampleRate = byteRate = blockAlign = bitsPerSample = numSamples = 0; }

WavProps::WavProps() {
    zero();
    formatTag = 1;
    channels = 1;
    sampleRate = 16000;
    byteRate = 32000;
    blockAlign = 2;
    bitsPerSample = 16;
    numSamples = -1;
}

WavProps::WavProps(std::int32_t n) : WavProps() { numSamples = n; }

WavProps::WavProps(std::int32_t n, std::int32_t rate) : WavProps() {
    numSamples = n;
    sampleRate = rate;
    byteRate = static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(rate));
}

// o is dereferenced at once, so it must not be null.
WavProps::WavProps(WavProps* o) {
    zero();
    formatTag = o->formatTag;
    channels = o->channels;
    sampleRate = o->sampleRate;
    byteRate = o->byteRate;
    blockAlign = o->blockAlign;
    bitsPerSample = o->bitsPerSample;
    numSamples = o->numSamples;
}

WavProps::WavProps(WavProps* o, std::int32_t n) : WavProps(o) { numSamples = n; }

WavProps::WavProps(WavProps* o, std::int32_t n, std::int32_t rate) : WavProps(o) {
    numSamples = n;
    sampleRate = rate;
    byteRate = static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(rate));
}

WavProps::WavProps(std::int32_t ft, std::int32_t ch, std::int32_t sr, std::int32_t br, std::int32_t ba,
                   std::int32_t bps, std::int32_t n) {
    zero();
    formatTag = ft;
    channels = ch;
    sampleRate = sr;
    byteRate = br;
    blockAlign = ba;
    bitsPerSample = bps;
    numSamples = n;
}

WavProps::WavProps(signed char* b) {
    zero();
    // Must come first, because the reads below reach byte 43. Returning here keeps the zeros just
    // set.
    if (arrLen(b) < HEADER_SIZE) {
        exc(1);
        return;
    }
    if (!hasTag(b, 0, "RIFF")) exc(2);
    if (!hasTag(b, 8, "WAVE")) exc(3);
    if (!hasTag(b, 12, "fmt ")) exc(4);
    if (get32(b, 16) != 16) exc(5);
    formatTag = getU16(b, 20);
    channels = getU16(b, 22);
    sampleRate = get32(b, 24);
    byteRate = get32(b, 28);
    blockAlign = getU16(b, 32);
    bitsPerSample = getU16(b, 34);
    // Compared in 64 bits so that doubling a large rate taken from the bytes cannot overflow.
    if (formatTag != 1 || channels != 1 ||
        static_cast<std::int64_t>(byteRate) != 2 * static_cast<std::int64_t>(sampleRate) || blockAlign != 2 ||
        bitsPerSample != 16)
        exc(6);
    if (!hasTag(b, 36, "data")) exc(7);
    // Two bytes per sample: a size of 16000 gives 8000, and an odd size rounds down. A size with
    // the top bit set reads as negative and fails the range check below.
    numSamples = get32(b, 40) >> 1;
    if (!countInRange(numSamples, sampleRate)) exc(9);
}

WavProps::~WavProps() = default;

signed char* WavProps::toByteArray() {
    signed char* b = newArr<signed char>(HEADER_SIZE);
    if (b) toByteArray(b, 0);
    return b;
}

void WavProps::toByteArray(signed char* b, std::int32_t offset) {
    // The sum is widened so that an offset near the 32-bit maximum cannot wrap and pass.
    if (offset < 0 || static_cast<std::int64_t>(offset) + 43 >= arrLen(b)) {
        exc(11);
        return;
    }
    signed char* h = b + offset;
    putTag(h, 0, "RIFF");
    if (!countInRange(numSamples, sampleRate)) exc(12);
    // For 8000 samples n2 is 16000 and the RIFF size 16036, the whole length less its first 8
    // bytes.
    auto n2 = 2u * static_cast<std::uint32_t>(numSamples);
    put32(h, 4, static_cast<std::int32_t>(36u + n2));
    putTag(h, 8, "WAVE");
    putTag(h, 12, "fmt ");
    put32(h, 16, 16);
    put16(h, 20, formatTag);
    put16(h, 22, channels);
    put32(h, 24, sampleRate);
    put32(h, 28, byteRate);
    put16(h, 32, blockAlign);
    put16(h, 34, bitsPerSample);
    putTag(h, 36, "data");
    put32(h, 40, static_cast<std::int32_t>(n2));
}

void WavProps::exc(std::int32_t code) {
    if (!Report::isSet()) return;
    const char* what = "a check failed";
    switch (code) {
    case 1: what = "shorter than 44 bytes"; break;
    case 2: what = "no \"RIFF\" tag"; break;
    case 3: what = "no \"WAVE\" tag"; break;
    case 4: what = "no \"fmt \" chunk at byte 12"; break;
    case 5: what = "the \"fmt \" chunk is not 16 bytes long"; break;
    case 6: what = "not 16-bit mono PCM (with its byte rate and block align)"; break;
    case 7: what = "no \"data\" chunk at byte 36"; break;
    case 9: what = "the sample count is not within 1 sample .. 60 s at its rate"; break;
    case 11: what = "no room for the header at this offset"; break;
    case 12: what = "the sample count to write is not within 1 sample .. 60 s at its rate"; break;
    default: break;
    }
    Report::say("WAV header", std::string(what) + " (check " + std::to_string(code) + ")");
}

void WavProps::static_ctor() {
    // Deleting first lets this run again without leaking; while msg is null the delete does
    // nothing.
    delete msg;
    msg = new Osp::Base::String();
}

void WavProps::static_dtor() {
    delete msg;
    msg = nullptr;
}

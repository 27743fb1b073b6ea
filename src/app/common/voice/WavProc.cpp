#include "WavProc.h"

#include <algorithm>

#include "fmk/GnoArray.h"
#include "fmk/Report.h"
#include "fmk/SimdDispatch.h"

WavProc::WavProc() : src(nullptr), dst(nullptr), lastProgress(PROGRESS_IDLE), srate(0) {}

WavProc::~WavProc() {
    deleteArrFunc(src);
    deleteArrFunc(dst);
}

void WavProc::init(std::int32_t* samples, std::int32_t rate) { init(samples, arrLen(samples), rate); }

void WavProc::init(const std::int32_t* samples, std::int32_t n, std::int32_t rate) {
    start(newArrCopy(samples, n), rate);
}

void WavProc::initOwned(std::int32_t* samples, std::int32_t rate) { start(samples, rate); }

void WavProc::start(std::int32_t* input, std::int32_t rate) {
    lastProgress = 0;
    src = input;
    srate = rate;
    if (!src) return; // the first process() refuses the run
    doInit();
    if (!dst || !doReady()) {
        // Nothing of the run is kept; the run stays started, so the caller's next step is
        // process(), which refuses it.
        cleanUp();
        lastProgress = 0;
    }
}

std::int32_t WavProc::process() {
    // Refuse a step when not running: finished (the output waits for getResult) or idle
    // (there is no input).
    if (lastProgress >= PROGRESS_DONE || lastProgress < 0) {
        exc("Call to process() in illegal state!");
        return PROGRESS_IDLE;
    }
    // init could not allocate the run's buffers: no output can be made.
    if (!src) {
        exc("Out of memory for the run!");
        return PROGRESS_IDLE;
    }
    std::int32_t p = doProcess();
    if (p < lastProgress || p > PROGRESS_DONE) {
        exc("Illegal progress returned!");
        return PROGRESS_IDLE;
    }
    lastProgress = p;
    return p;
}

std::int32_t* WavProc::getResult() {
    std::int32_t* out = dst; // handed over: the effect makes a new one for every run
    dst = nullptr;
    cleanUp();
    return out;
}

std::int32_t WavProc::getSrate() { return srate; }

std::int32_t WavProc::effectiveRate(std::int32_t rate) {
    return rate >= MIN_RATE && rate <= MAX_RATE ? rate : CLASSIC_RATE;
}

std::int32_t WavProc::atRate(std::int32_t n, std::int32_t rate) {
    const std::int64_t r = effectiveRate(rate);
    return static_cast<std::int32_t>((static_cast<std::int64_t>(n) * r + CLASSIC_RATE / 2) / CLASSIC_RATE);
}

std::int32_t WavProc::getLastProgress() { return lastProgress; }

void WavProc::cleanUp() {
    lastProgress = PROGRESS_IDLE;
    doCleanup();
    deleteArrFunc(src);
    deleteArrFunc(dst);
    src = nullptr;
    dst = nullptr;
}

void WavProc::exc(const char* msg) {
    Report::say("WavProc", msg);
    cleanUp();
}

void WavProc::exc(Osp::Base::String* msg) {
    if (msg) Report::say("WavProc", *msg);
    cleanUp();
}

namespace {

#if PARLOMAT_SIMD_DISPATCH
// Eight outputs at a time with AVX2 gathers: the same 32-bit arithmetic as the scalar loop.
// Returns the number of outputs written (a multiple of eight, at most count).
SIMD_AVX2 std::int32_t stretchAvx2(const std::int32_t* s, std::int32_t* d, std::int32_t p, std::int32_t step,
                                   std::int32_t count) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vp = _mm256_add_epi32(_mm256_set1_epi32(p), _mm256_mullo_epi32(lane, _mm256_set1_epi32(step)));
    const __m256i step8 = _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(step) * 8u));
    const __m256i mask = _mm256_set1_epi32(1023);
    const __m256i half = _mm256_set1_epi32(512);
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i k = _mm256_srai_epi32(vp, 10);
        __m256i f = _mm256_and_si256(vp, mask);
        __m256i a = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s), k, 4);
        __m256i b = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s + 1), k, 4);
        __m256i r = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(a, 10), half),
                                     _mm256_mullo_epi32(_mm256_sub_epi32(b, a), f));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_srai_epi32(r, 10));
        vp = _mm256_add_epi32(vp, step8);
    }
    return i;
}
#endif

} // namespace

std::int32_t WavProc::copyStretched(std::int32_t* s, std::int32_t s0, std::int32_t s1, std::int32_t* d, std::int32_t d0,
                                    std::int32_t d1) {
    if (d1 <= d0) {
        if (d1 == d0) d[d0] = s[s0];
        return 0;
    }
    std::int32_t step = static_cast<std::int32_t>(static_cast<std::uint32_t>(s1 - s0) << 10) / (d1 - d0);
    std::int32_t p = static_cast<std::int32_t>(static_cast<std::uint32_t>(s0) << 10);
    // Before the last output the position stays below s1 << 10 (for a forward range), so
    // s[k + 1] lies inside the range; the last output may sit exactly on s1 with weight 0 for
    // s[s1 + 1], which is then not read.
    // s[k] x (1024 - f) + s[k + 1] x f is computed as s[k] x 1024 + (s[k + 1] - s[k]) x f: the
    // same 32-bit value with one multiplication less.
    std::int32_t last = step >= 0 ? d1 : d0;
    std::int32_t i = d0;
#if PARLOMAT_SIMD_DISPATCH
    if (last > d0 && simdHasAvx2()) {
        std::int32_t done = stretchAvx2(s, d + d0, p, step, last - d0);
        i += done;
        p = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) +
                                      static_cast<std::uint32_t>(step) * static_cast<std::uint32_t>(done));
    }
#endif
    for (; i < last; ++i) {
        std::int32_t k = p >> 10;
        std::int32_t f = p & 1023;
        std::int32_t a = s[k];
        d[i] = (a * 1024 + 512 + (s[k + 1] - a) * f) >> 10;
        p += step;
    }
    for (; i <= d1; ++i) {
        std::int32_t k = p >> 10;
        std::int32_t f = p & 1023;
        std::int32_t next = f ? s[k + 1] * f : 0;
        d[i] = (s[k] * (1024 - f) + 512 + next) >> 10;
        p += step;
    }
    return step;
}

// Clones: the baseline has no 32-bit vector multiplication, AVX2 has.
SIMD_CLONES std::int32_t WavProc::addCrossFaded(std::int32_t* s, std::int32_t sOfs, std::int32_t* d, std::int32_t dOfs,
                                                std::int32_t n, std::int32_t len) {
    std::int32_t g = 0;
    std::int32_t fadeEnd = 0; // the fade covers i = 0 .. n, also when len is shorter
    if (n > 0) {
        g = 32768 / n;
        fadeEnd = n + 1;
    }
    std::int32_t* dd = d + dOfs;
    const std::int32_t* ss = s + sOfs;
    for (std::int32_t i = 0; i < fadeEnd; ++i) dd[i] = (g * (ss[i] * i + dd[i] * (n - i))) >> 15;
    if (len > fadeEnd) std::copy(ss + fadeEnd, ss + len, dd + fadeEnd);
    return g;
}

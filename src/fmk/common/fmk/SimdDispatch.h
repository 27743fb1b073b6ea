#pragma once
// Vector code for two processor levels, chosen at run time: the x86-64 baseline (SSE2) and
// AVX2. The results are the same to the bit on both; only the speed differs.
//
// PARLOMAT_SIMD_DISPATCH is 1 where the AVX2 versions are built (GCC on x86-64) and 0
// elsewhere, or when PARLOMAT_NO_SIMD_DISPATCH is defined: such a build has the baseline code
// only, on every processor. The sanitizer build defines it, so `make test` checks the
// baseline paths there and the processor's paths in the release build.
//
//   SIMD_CLONES    before a function definition: built for both levels, the processor's
//                  version chosen at load time (target_clones). Empty without dispatch.
//   SIMD_AVX2      before a function written with AVX2 intrinsics (<immintrin.h>); call it
//                  only when simdHasAvx2(). Only under #if PARLOMAT_SIMD_DISPATCH.
//   simdHasAvx2()  whether the processor has AVX2; false without dispatch.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(PARLOMAT_NO_SIMD_DISPATCH)
#define PARLOMAT_SIMD_DISPATCH 1
#else
#define PARLOMAT_SIMD_DISPATCH 0
#endif

#if PARLOMAT_SIMD_DISPATCH
#include <immintrin.h>
#define SIMD_CLONES __attribute__((target_clones("avx2", "default")))
#define SIMD_AVX2 __attribute__((target("avx2")))
inline bool simdHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
#define SIMD_CLONES
inline bool simdHasAvx2() { return false; }
#endif

#include <gtest/gtest.h>

#include "fmk/SimdDispatch.h"

// The sanitizer build checks the baseline vector code; the release build the processor's.
TEST(SimdDispatch, SanitizerBuildHasTheBaselineCodeOnly) {
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(PARLOMAT_SIMD_DISPATCH, 0);
#endif
#if PARLOMAT_SIMD_DISPATCH
    EXPECT_EQ(simdHasAvx2(), __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(simdHasAvx2());
#endif
}

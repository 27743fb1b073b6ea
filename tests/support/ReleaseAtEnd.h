#pragma once
// Class state that functions build on first use, released when the test program ends, so that
// every program finalises what it initialised:
//   static auto* const table = ::testing::AddGlobalTestEnvironment(new ReleaseAtEnd<&Math::static_dtor>);

#include <gtest/gtest.h>

template <void (*Release)()> class ReleaseAtEnd : public ::testing::Environment {
public:
    void TearDown() override { Release(); }
};

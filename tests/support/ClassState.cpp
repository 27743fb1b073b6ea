// The cosine table of Math, built on first use by the tests, goes when the program ends.
#include "fmk/Math.h"
#include "support/ReleaseAtEnd.h"

static auto* const mathTable = ::testing::AddGlobalTestEnvironment(new ReleaseAtEnd<&Math::static_dtor>);

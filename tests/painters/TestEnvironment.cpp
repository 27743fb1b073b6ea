// Removes the temporary resource folder once every test of the program has run.

#include "PaintersTestSupport.h"

namespace {
class CleanUp : public ::testing::Environment {
public:
    void TearDown() override { paintertest::removeResDir(); }
};
const auto* const env = ::testing::AddGlobalTestEnvironment(new CleanUp);
} // namespace

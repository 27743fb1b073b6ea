// Every test program shows the reports of failed checks (fmk/Report.h) on standard error, so
// that a failing test's log says what the code under test found wrong; a test that looks at
// the reports themselves collects them with ReportLog.
#include <gtest/gtest.h>

#include "fmk/Report.h"

namespace {

class ReportsToStandardError : public ::testing::Environment {
public:
    void SetUp() override { Report::setSink(&Report::toStandardError, const_cast<char*>("report")); }
    void TearDown() override { Report::setSink(nullptr); }
};

const auto* const env = ::testing::AddGlobalTestEnvironment(new ReportsToStandardError);

} // namespace

// The words of failure messages for an errno: the same words from every reader, writer and lock.

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Osp/Io/IoReason.h"

namespace {

using Osp::Io::IoReason;

TEST(IoReason, EveryOtherFailureSaysTheSystemsSentenceAsTheEndOfOurs) {
    struct Case {
        int errorNumber;
        std::string reason;
    } cases[] = {
        {ENOENT, "there is no such file"},    {ENOTDIR, "there is no such file"},
        {EACCES, "permission denied"},        {EWOULDBLOCK, "resource temporarily unavailable"},
        {ECONNREFUSED, "connection refused"}, {0, "an unknown error"},
    };
    for (const Case& c : cases) EXPECT_EQ(IoReason::of(c.errorNumber), c.reason) << c.errorNumber;
    // An errno of a write without words of its own says what any other failure says.
    EXPECT_EQ(IoReason::ofWrite(EPIPE), IoReason::of(EPIPE));
    EXPECT_EQ(IoReason::ofWrite(EPIPE), "broken pipe");
}

TEST(IoReason, ASentenceBecomesTheEndOfOurs) {
    struct Case {
        const char* sentence;
        const char* part;
    } cases[] = {
        {"Permission denied", "permission denied"},
        {"File contains data in an unknown format.", "file contains data in an unknown format"},
        {"Unspecified internal error. ", "unspecified internal error"},
        {"already lower", "already lower"},
        {"", ""},
        {".", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(IoReason::asPart(c.sentence), c.part) << c.sentence;
}

} // namespace

/*
 * Checks that a report given as a tag and a message reaches the current sink as one line of the
 * form "tag: message". The sink is shared by the threads, while Quiet silences just the thread
 * that holds it. ReportLog puts its own sink in place for its lifetime and collects the lines.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Osp/Base/String.h"
#include "fmk/Report.h"
#include "support/ReportLog.h"

TEST(Report, ReachesTheSinkInForceUnlessQuiet) {
    {
        testsupport::ReportLog log;
        Report::say("WavProc", "Illegal progress returned!");
        Report::say("GranularSynth", Osp::Base::String("Dst pos overlapping. 3"));
        {
            Report::Quiet q;
            // Leaving the block must undo both levels, or the next report would stay silent.
            Report::Quiet nested;
            Report::say("WAV header", "not heard");
        }
        Report::say("WAV header", std::string("heard again"));
        // A Quiet holds for its own thread only.
        Report::Quiet here;
        // Joining first makes the line visible before the log is compared.
        std::thread([] { Report::say("other thread", "heard"); }).join();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"WavProc: Illegal progress returned!",
                                                       "GranularSynth: Dst pos overlapping. 3",
                                                       "WAV header: heard again", "other thread: heard"}));
    }
    // Without a sink nothing happens, and the sink set before a log is back after it.
    Report::Sink before = Report::sink();
    Report::setSink(nullptr);
    EXPECT_FALSE(Report::isSet());
    Report::say("nobody", "hears this");
    { testsupport::ReportLog log; }
    EXPECT_FALSE(Report::isSet());
    Report::setSink(before, const_cast<char*>("report"));
}

TEST(Report, StandardErrorSinkWritesOneLine) {
    testing::internal::CaptureStderr();
    Report::toStandardError(const_cast<char*>("parlomat-fx"), "WAV header", "no \"RIFF\" tag (check 2)");
    // Without a program name the prefix and its colon are left out.
    Report::toStandardError(nullptr, "WAV file", "cut");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "parlomat-fx: WAV header: no \"RIFF\" tag (check 2)\nWAV file: cut\n");
}

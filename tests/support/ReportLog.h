#pragma once
// The reports of failed checks (fmk/Report.h) collected while a ReportLog lives, as
// "source: message" lines; the sink set before comes back afterwards:
//   testsupport::ReportLog log;
//   WavProps p(header);
//   EXPECT_TRUE(log.has("no \"RIFF\" tag"));

#include <string>
#include <vector>

#include "fmk/Report.h"

namespace testsupport {

class ReportLog {
public:
    ReportLog() : sink_(Report::sink()), context_(Report::context()) { Report::setSink(&collect, this); }
    ~ReportLog() { Report::setSink(sink_, context_); }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    // True when a line holds the text.
    bool has(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    static void collect(void* self, const char* source, const char* message) {
        static_cast<ReportLog*>(self)->lines.push_back(std::string(source) + ": " + message);
    }
    Report::Sink sink_;
    void* context_;
};

} // namespace testsupport

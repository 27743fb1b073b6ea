/*
 * Passes failure messages to one process-wide sink, held with its context in two atomics. The say
 * overloads end in the C-string one, which makes the final check and the call.
 */
#include "fmk/Report.h"

#include <atomic>
#include <cstdio>

#include "Osp/Base/String.h"

namespace {

std::atomic<Report::Sink> currentSink{nullptr}; // read by every report; set by hosts and tests
std::atomic<void*> sinkContext{nullptr};
// A count rather than a flag lets Quiets nest, and other threads stay audible.
thread_local int quietDepth = 0;

} // namespace

void Report::setSink(Sink s, void* context) {
    // Stored before the sink, so that a thread which sees the new sink also finds its context.
    sinkContext.store(context);
    currentSink.store(s);
}

bool Report::isSet() { return currentSink.load() != nullptr; }

Report::Sink Report::sink() { return currentSink.load(); }

void* Report::context() { return sinkContext.load(); }

void Report::say(const char* source, const char* message) {
    Sink s = currentSink.load();
    if (!s || quietDepth > 0) return;
    s(sinkContext.load(), source ? source : "", message ? message : "");
}

void Report::say(const char* source, const std::string& message) { say(source, message.c_str()); }

void Report::say(const char* source, const Osp::Base::String& message) {
    // Tested here as well, to spare a muted report the UTF-8 conversion.
    if (!isSet() || quietDepth > 0) return;
    say(source, message.ToUtf8());
}

void Report::toStandardError(void* context, const char* source, const char* message) {
    const char* program = static_cast<const char*>(context);
    if (program)
        std::fprintf(stderr, "%s: %s: %s\n", program, source, message);
    else
        std::fprintf(stderr, "%s: %s\n", source, message);
}

Report::Quiet::Quiet() { quietDepth++; }

Report::Quiet::~Quiet() { quietDepth--; }

#pragma once
// Where the report hooks of failed checks go (the exc() of WavProps, WavProc and GranularSynth,
// and the refusals of the WAV reader): to one sink, which is silent unless a host, a tool or a
// test sets one. A report changes nothing: the code that reports goes on (or fails) exactly as
// it would without a sink, so setting one never changes a result.
//
//   Report::setSink(&Report::toStandardError, const_cast<char*>("parlomat-fx"));
//   Report::say("WAV header", "no RIFF tag (check 2)");  // parlomat-fx: WAV header: no RIFF tag ...
//
// The sink is called on the thread that reports (an effect may run on any thread); set it
// before other threads start and keep it set while they run. A sink must not report itself.

#include <string>

namespace Osp::Base {
class String;
}

class Report {
public:
    // source: what reports ("WAV header", "WavProc"); message: what failed, in words.
    using Sink = void (*)(void* context, const char* source, const char* message);

    // Sets the sink and the context handed to it; a null sink makes reports silent again (the
    // start-up state).
    static void setSink(Sink sink, void* context = nullptr);
    static bool isSet();
    // The sink and context in use (null, null when silent), to set them back after a while.
    static Sink sink();
    static void* context();
    // Hands a report to the sink, if one is set and no Quiet is in force on this thread.
    static void say(const char* source, const char* message);
    static void say(const char* source, const std::string& message);
    static void say(const char* source, const Osp::Base::String& message);

    // A sink that writes "CONTEXT: source: message" as one line to standard error; the context
    // is the program's name as a C string (no prefix when null).
    static void toStandardError(void* context, const char* source, const char* message);

    // While a Quiet lives, reports made on its thread reach no sink: for checks whose failure is
    // an answer, not a fault (does this header look canonical?). Quiets nest.
    class Quiet {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };
};

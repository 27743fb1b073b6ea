#pragma once
// parlomat-fx: runs the application's voice effects over audio files.
//
//   parlomat-fx [OPTIONS] EFFECT INPUT OUTPUT
//   parlomat-fx [OPTIONS] EFFECT -o OUTDIR INPUT...
//   parlomat-fx [OPTIONS] --all|--effects LIST INPUT OUTDIR
//   parlomat-fx [OPTIONS] --all|--effects LIST -o OUTDIR INPUT...
//   parlomat-fx --list
//
// The pipeline is the application's own: load at 8 kHz (--quality full: at the input's own rate
// from 16 kHz on, else 48 kHz), the microphone post-processing
// (unless --no-post), the effect through the processing screen's step protocol (init,
// process until 1024, getResult), save. "-" is standard input or output. Exit status: 0
// success, 1 a file could not be read or written, 2 a usage error (also an output that is
// an input, or a format that cannot take the rate). Every output, and what can be told of every
// input without reading it (missing, a folder, empty), is checked before anything is written,
// each name looked at once; a failed write leaves the file it would replace as it was, and the
// temporaries a killed run left for these outputs are removed first.
//
// The inputs are done one at a time per job (-j N, by default one per core): loaded,
// post-processed, every effect run and written before the next input is taken, so that memory
// does not grow with their number. An input that reading refuses is named and the others go on
// (exit 1); a failed write stops the run. Messages (and --verbose reports) come in the order of
// the inputs; with one job the progress bars are those of each step, with several one bar counts
// the inputs done.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fmk/GnoArray.h"

class WavProc;

class FxTool {
public:
    // The whole command; out and err receive the normal and the error text.
    static int main(int argc, char** argv);
    static int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
    // The same with the stream that "-" reads.
    static int run(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);

    // The catalogue index of an effect key ("robot"), English name ("High pitch"), both in any
    // case, or index text ("1"); -1 when unknown.
    static std::int32_t parseEffect(const std::string& text);
    // Runs one effect over samples with the step protocol (FxRun), which takes them over; the
    // result, or null when the run fails. progress (may be null) receives 0, then every
    // progress value returned by process().
    static ArrPtr<std::int32_t> runEffect(WavProc& fx, ArrPtr<std::int32_t> samples,
                                          void (*progress)(void* ctx, std::int32_t value), void* ctx);
    // The same at rate (full quality: the input's own rate).
    static ArrPtr<std::int32_t> runEffect(WavProc& fx, ArrPtr<std::int32_t> samples, std::int32_t rate,
                                          void (*progress)(void* ctx, std::int32_t value), void* ctx);
    // One line of the progress bar for a progress value 0..1024: the whole label, the bar and
    // the percentage.
    static std::string progressLine(const std::string& label, std::int32_t value);
    // The output name of one effect in a folder: "<input stem>-<effect key>.wav" ("stdin" is
    // the stem of standard input).
    static std::string allModeName(const std::string& input, std::int32_t effect);
};

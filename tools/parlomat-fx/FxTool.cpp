#include "FxTool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>

#include "AudioFiles.h"
#include "fmk/GnoArray.h"
#include "fmk/Report.h"
#include "voice/FxRun.h"
#include "voice/FxTable.h"
#include "voice/WavProc.h"
#include "voice/WpMicPostProc.h"

#ifndef PARLOMAT_VERSION
#define PARLOMAT_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

const char* const USAGE_TEMPLATE =
    "Usage: parlomat-fx [OPTIONS] EFFECT INPUT OUTPUT\n"
    "       parlomat-fx [OPTIONS] EFFECT -o OUTDIR INPUT...\n"
    "       parlomat-fx [OPTIONS] --all INPUT OUTDIR\n"
    "       parlomat-fx [OPTIONS] --all -o OUTDIR INPUT...\n"
    "       parlomat-fx --list\n"
    "\n"
    "Runs Parlomat's voice effects over recordings, as the application does: each input is\n"
    "loaded at 8000 Hz, cleaned up by the microphone post-processing and transformed.\n"
    "\n"
    "EFFECT is a key or a name from --list (in any case) or its index 0..@LAST@. INPUT is a WAV,\n"
    "FLAC or Ogg file of any rate and channel count, at most 120 s long; '-' reads standard\n"
    "input. OUTPUT ending in .wav is an 8000 Hz mono 16-bit WAV; .flac and .ogg are written\n"
    "with libsndfile; '-' writes a WAV file to standard output. An output is never the input.\n"
    "With an output folder every input and effect give OUTDIR/INPUTNAME-EFFECT.wav.\n"
    "\n"
    "Options:\n"
    "  --all             every effect\n"
    "  --effects LIST    only the effects of LIST, comma-separated (implies --all)\n"
    "  -o, --output DIR  write into the folder DIR (made when missing)\n"
    "  --no-post         skip the microphone post-processing\n"
    "  --rate HZ         resample the result to HZ before writing\n"
    "  --seed N          repeatable noise for robot and intonation-flip\n"
    "  -q, --quiet       no progress bar\n"
    "  -v, --verbose     say why a file was refused (the loader's checks)\n"
    "  --list            list the effects\n"
    "  -h, --help        this text\n"
    "  --version         the version\n";

// The help text, with the last index of the effect table.
std::string usageText() {
    std::string text = USAGE_TEMPLATE;
    const std::string mark = "@LAST@";
    text.replace(text.find(mark), mark.size(), std::to_string(FxTable::COUNT - 1));
    return text;
}

struct Options {
    bool all = false, noPost = false, quiet = false, verbose = false, list = false, help = false, version = false;
    bool haveSeed = false;
    std::int32_t seed = 0;
    std::int32_t rate = 0;
    std::string effects; // --effects
    std::string outDir;  // -o
    std::vector<std::string> positional;
};

// One effect over one input into one output.
struct Job {
    std::size_t input;
    std::int32_t effect;
    std::string output;
};

// Reports to the error stream while it lives (with a null stream: nothing changes); the sink
// that was set before comes back afterwards.
class VerboseReports {
public:
    explicit VerboseReports(std::FILE* err)
        : active_(err != nullptr), sink_(Report::sink()), context_(Report::context()) {
        if (active_) Report::setSink(&toStream, err);
    }
    ~VerboseReports() {
        if (active_) Report::setSink(sink_, context_);
    }
    VerboseReports(const VerboseReports&) = delete;
    VerboseReports& operator=(const VerboseReports&) = delete;

private:
    static void toStream(void* stream, const char* source, const char* message) {
        std::fprintf(static_cast<std::FILE*>(stream), "parlomat-fx: %s: %s\n", source, message);
    }
    bool active_;
    Report::Sink sink_;
    void* context_;
};

// True when both names lead to one existing file (also through links).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The noise seed of a run without --seed: the wall clock and the process, so that every run
// sounds different (the application's millisecond clock starts near zero with the process).
std::int32_t freshSeed() {
    auto ns = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::uint64_t v = ns ^ (static_cast<std::uint64_t>(::getpid()) << 40);
    v ^= v >> 31;
    v *= 0x9E3779B97F4A7C15ull;
    v ^= v >> 29;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

bool parseInt(const std::string& s, long long lo, long long hi, std::int32_t& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long x = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || x < lo || x > hi) return false;
    v = static_cast<std::int32_t>(x);
    return true;
}

// A progress bar on one line of a terminal.
struct Bar {
    std::FILE* err;
    std::string label;
    std::int32_t last = -2;
};

void drawBar(void* ctx, std::int32_t value) {
    Bar* b = static_cast<Bar*>(ctx);
    if (value < 0) return;
    std::int32_t pct = value * 100 / 1024;
    if (pct == b->last) return;
    b->last = pct;
    std::fprintf(b->err, "\r%s", FxTool::progressLine(b->label, value).c_str());
    if (value >= 1024) std::fprintf(b->err, "\n");
    std::fflush(b->err);
}

} // namespace

std::string FxTool::progressLine(const std::string& label, std::int32_t value) {
    const int width = 30;
    value = std::clamp(value, 0, 1024);
    int fill = value * width / 1024;
    // The whole label, padded so that short ones line their bars up.
    std::string line = label;
    if (line.size() < 28) line.resize(28, ' ');
    line += " [" + std::string(static_cast<std::size_t>(fill), '#') +
            std::string(static_cast<std::size_t>(width - fill), ' ') + "] ";
    char pct[16];
    std::snprintf(pct, sizeof pct, "%3d%%", value * 100 / 1024);
    return line + pct;
}

std::int32_t FxTool::parseEffect(const std::string& text) { return FxTable::indexOfName(text.c_str()); }

std::string FxTool::allModeName(const std::string& input, std::int32_t effect) {
    std::string stem = input == AudioFiles::STDIO ? std::string("stdin") : fs::path(input).stem().string();
    return stem + "-" + FxTable::key(effect) + ".wav";
}

ArrPtr<std::int32_t> FxTool::runEffect(WavProc& fx, ArrPtr<std::int32_t> samples, void (*progress)(void*, std::int32_t),
                                       void* ctx) {
    if (progress) progress(ctx, 0);
    return ArrPtr<std::int32_t>(FxRun::runOwned(fx, samples.release(), 8000, progress, ctx));
}

int FxTool::main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return run(args, stdin, stdout, stderr);
}

int FxTool::run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    return run(args, stdin, out, err);
}

int FxTool::run(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err) {
    Options o;
    auto usage = [&](const std::string& msg) {
        std::fprintf(err, "parlomat-fx: %s\nTry 'parlomat-fx --help'.\n", msg.c_str());
        return 2;
    };
    auto failure = [&](const std::string& msg) {
        std::fprintf(err, "parlomat-fx: %s\n", msg.c_str());
        return 1;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value of an option given as "--name VALUE" or "--name=VALUE"; false when missing.
        auto valueOf = [&](const std::string& name, std::string& v) {
            if (a == name) {
                if (i + 1 >= args.size()) return false;
                v = args[++i];
                return true;
            }
            v = a.substr(name.size() + 1);
            return true;
        };
        auto isOption = [&](const std::string& name) { return a == name || a.rfind(name + "=", 0) == 0; };
        if (a == "--all")
            o.all = true;
        else if (a == "--no-post")
            o.noPost = true;
        else if (a == "--quiet" || a == "-q")
            o.quiet = true;
        else if (a == "--verbose" || a == "-v")
            o.verbose = true;
        else if (a == "--list")
            o.list = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (isOption("--rate")) {
            std::string v;
            if (!valueOf("--rate", v)) return usage("--rate needs a value");
            if (!parseInt(v, 1000, 384000, o.rate))
                return usage("--rate: not a sample rate in 1000..384000: '" + v + "'");
        } else if (isOption("--seed")) {
            std::string v;
            if (!valueOf("--seed", v)) return usage("--seed needs a value");
            if (!parseInt(v, INT32_MIN, INT32_MAX, o.seed)) return usage("--seed: not a 32-bit integer: '" + v + "'");
            o.haveSeed = true;
        } else if (isOption("--effects")) {
            if (!valueOf("--effects", o.effects) || o.effects.empty())
                return usage("--effects needs a list of effects");
            o.all = true;
        } else if (a == "-o" || isOption("--output")) {
            std::string v;
            if (!valueOf(a == "-o" ? "-o" : "--output", v) || v.empty()) return usage(a + " needs a folder");
            o.outDir = v;
        } else if (a == "--") {
            o.positional.insert(o.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage("unknown option '" + a + "'");
        } else {
            o.positional.push_back(a);
        }
    }
    if (o.help) {
        std::fputs(usageText().c_str(), out);
        return 0;
    }
    if (o.version) {
        std::fprintf(out, "parlomat-fx %s\n", PARLOMAT_VERSION);
        return 0;
    }
    if (o.list) {
        if (!o.positional.empty()) return usage("--list takes no arguments");
        std::fputs(FxTable::listing(false).c_str(), out);
        return 0;
    }

    // The effects, the inputs and the folder or file they go to.
    std::vector<std::int32_t> effects;
    std::vector<std::string> inputs;
    std::string folder, single;
    std::vector<std::string> rest = o.positional;
    if (o.all) {
        if (o.effects.empty()) {
            for (std::int32_t i = 0; i < FxTable::COUNT; ++i) effects.push_back(i);
        } else {
            std::size_t at = 0;
            for (;;) {
                std::size_t comma = o.effects.find(',', at);
                std::string name = o.effects.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                std::int32_t fx = parseEffect(name);
                if (fx < 0) return usage("--effects: unknown effect '" + name + "' (see --list)");
                if (std::find(effects.begin(), effects.end(), fx) == effects.end()) effects.push_back(fx);
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        }
        if (o.outDir.empty()) {
            if (rest.size() != 2) return usage("--all needs INPUT and OUTDIR (or -o OUTDIR INPUT...)");
            folder = rest[1];
            rest.pop_back();
        }
    } else {
        if (rest.empty()) return usage("expected EFFECT INPUT OUTPUT");
        std::int32_t fx = parseEffect(rest[0]);
        if (fx < 0) return usage("unknown effect '" + rest[0] + "' (see --list)");
        effects.push_back(fx);
        rest.erase(rest.begin());
        if (o.outDir.empty()) {
            if (rest.size() != 2) return usage("expected EFFECT INPUT OUTPUT");
            single = rest[1];
            rest.pop_back();
        }
    }
    if (!o.outDir.empty()) folder = o.outDir;
    inputs = rest;
    if (inputs.empty()) return usage("no INPUT given");
    if (std::count(inputs.begin(), inputs.end(), std::string(AudioFiles::STDIO)) > 1)
        return usage("standard input ('-') can be read only once");

    std::vector<Job> jobs;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (std::int32_t fx : effects)
            jobs.push_back({i, fx, single.empty() ? (fs::path(folder) / allModeName(inputs[i], fx)).string() : single});
    if (!folder.empty()) {
        std::error_code ec;
        if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return failure(folder + ": not a folder");
    }
    // Every output is checked before any work: its format and rate, a name used twice, the input.
    std::string why;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const std::string& path = jobs[j].output;
        if (!AudioFiles::checkOutput(path, o.rate, why)) return usage(why);
        for (std::size_t k = 0; k < j; ++k)
            if (jobs[k].output == path) return usage(path + " would be written twice (two inputs of the same name)");
        if (path == AudioFiles::STDIO) continue;
        if (!single.empty()) {
            std::error_code ec;
            fs::path parent = fs::path(path).parent_path();
            if (!fs::is_directory(parent.empty() ? fs::path(".") : parent, ec))
                return failure("Cannot write " + path + ": the folder does not exist.");
            if (fs::is_directory(path, ec)) return failure("Cannot write " + path + ": it is a folder, not a file.");
        }
        for (const std::string& input : inputs)
            if (input != AudioFiles::STDIO && sameFile(input, path))
                return usage("Cannot write " + path + ": it is the input file " + input + "; choose another output.");
    }

    // --verbose: the reports of the loader's and the effects' checks, on the error stream, for
    // this run only.
    VerboseReports verbose(o.verbose ? err : nullptr);
    bool showBar = !o.quiet && isatty(fileno(err));
    std::vector<ArrPtr<std::int32_t>> loaded(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        bool ok = inputs[i] == AudioFiles::STDIO ? AudioFiles::load(in, "standard input", loaded[i], why)
                                                 : AudioFiles::load(inputs[i], loaded[i], why);
        if (!ok) return failure(why);
    }
    for (std::size_t i = 0; i < inputs.size() && !o.noPost; ++i) {
        WpMicPostProc post;
        Bar bar{err, inputs.size() > 1 ? fs::path(inputs[i]).filename().string() + ": post-processing"
                                       : std::string("post-processing")};
        loaded[i] = runEffect(post, std::move(loaded[i]), showBar ? drawBar : nullptr, &bar);
        if (!loaded[i]) return failure(inputs[i] + ": the post-processing failed");
    }
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return failure(folder + ": " + ec.message());
    }
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        std::unique_ptr<WavProc> fx(FxTable::createWavProc(job.effect));
        if (fx) fx->setSeed(o.haveSeed ? o.seed : freshSeed());
        const bool toStdout = job.output == AudioFiles::STDIO;
        Bar bar{err, toStdout ? std::string("standard output") : fs::path(job.output).filename().string()};
        // The input's last job runs on the samples themselves, the others on a copy.
        const bool lastUse = std::none_of(jobs.begin() + static_cast<long>(j) + 1, jobs.end(),
                                          [&](const Job& later) { return later.input == job.input; });
        ArrPtr<std::int32_t>& samples = loaded[job.input];
        ArrPtr<std::int32_t> runOn =
            lastUse ? std::move(samples) : ArrPtr<std::int32_t>(newArrCopy(samples.get(), arrLen(samples.get())));
        ArrPtr<std::int32_t> result;
        if (fx) result = runEffect(*fx, std::move(runOn), showBar ? drawBar : nullptr, &bar);
        if (!result) return failure(inputs[job.input] + ": the effect " + FxTable::key(job.effect) + " failed");
        const std::span<const std::int32_t> outSamples(result.get(), static_cast<std::size_t>(arrLen(result.get())));
        bool saved = toStdout ? AudioFiles::save(out, "standard output", outSamples, o.rate, why)
                              : AudioFiles::save(job.output, outSamples, o.rate, why);
        if (!saved) return failure(why);
    }
    return 0;
}

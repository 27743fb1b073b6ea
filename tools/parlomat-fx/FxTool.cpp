#include "FxTool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include <unordered_set>

#include "AudioFiles.h"
#include "Osp/Io/SafeFile.h"
#include "audiofile/AudioFileReader.h"
#include "fmk/GnoArray.h"
#include "fmk/Report.h"
#include "voice/FxRun.h"
#include "voice/FxTable.h"
#include "voice/WavProc.h"
#include "voice/WpMicPostProc.h"

#ifndef PARLOMAT_VERSION
// Fallback for a build that does not define the version itself.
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
    "Inputs are read one after the other and their outputs written before the next;\n"
    "an input that cannot be read is named and the others go on (exit status 1).\n"
    "\n"
    "Options:\n"
    "  --all             every effect\n"
    "  --effects LIST    only the effects of LIST, comma-separated (implies --all)\n"
    "  -o, --output DIR  write into the folder DIR (made when missing)\n"
    "  --no-post         skip the microphone post-processing\n"
    "  --rate HZ         resample the result to HZ before writing\n"
    "  --quality Q       classic (8000 Hz, the default) or full: the input's own rate\n"
    "                    when it is 16000 Hz or more, else 48000 Hz, to the output\n"
    "  --keep-formants   high-pitch and low-pitch move the pitch and keep the formants\n"
    "  --semitones N     the amount of high-pitch (1 to 12) or low-pitch (-12 to -1) in\n"
    "                    semitones instead of their designed x 1.8 and x 0.75 (0: designed);\n"
    "                    every effect chosen must take N\n"
    "  --seed N          repeatable noise for robot and intonation-flip\n"
    "  -j, --jobs N      work on N inputs at once (default: one per core)\n"
    "  -q, --quiet       no progress bar\n"
    "  -v, --verbose     say why a file was refused (the loader's checks)\n"
    "  --list            list the effects\n"
    "  -h, --help        this text\n"
    "  --version         the version\n";

// The help text, with the last index of the effect table.
std::string usageText() {
    std::string text = USAGE_TEMPLATE;
    const std::string mark = "@LAST@";
    if (const std::size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), std::to_string(FxTable::COUNT - 1));
    return text;
}

struct Options {
    bool all = false, noPost = false, quiet = false, verbose = false, list = false, help = false, version = false;
    bool haveSeed = false;
    bool full = false;          // --quality full
    bool keepFormants = false;  // --keep-formants
    std::int32_t semitones = 0; // --semitones; 0 the designed factor
    std::int32_t seed = 0;
    std::int32_t rate = 0;
    std::int32_t jobs = 0; // -j; 0: one per core
    std::string effects;   // --effects
    std::string outDir;    // -o
    std::vector<std::string> positional;
};

// One effect over one input into one output.
struct Job {
    // Index into both inputs and loaded in run, which therefore must keep the same order.
    std::size_t input;
    std::int32_t effect;
    std::string output;
};

// Reports to the error stream while it lives (with a null stream: nothing changes); the sink
// that was set before comes back afterwards.
class VerboseReports {
public:
    // The old sink and context are read in the initialisers, before the body replaces them.
    explicit VerboseReports(std::FILE* err)
        : active_(err != nullptr), sink_(Report::sink()), context_(Report::context()) {
        if (active_) Report::setSink(&toStream, err);
    }
    ~VerboseReports() {
        if (active_) Report::setSink(sink_, context_);
    }
    // Not copyable: a second object would put the old sink back while the first is still in use.
    VerboseReports(const VerboseReports&) = delete;
    VerboseReports& operator=(const VerboseReports&) = delete;

private:
    // The context registered with the sink is the error stream itself, hence the cast.
    static void toStream(void* stream, const char* source, const char* message) {
        std::fprintf(static_cast<std::FILE*>(stream), "parlomat-fx: %s: %s\n", source, message);
    }
    bool active_;
    Report::Sink sink_;
    void* context_;
};

// The noise seed of a run without --seed: the wall clock and the process, so that every run
// sounds different (the application's millisecond clock starts near zero with the process).
std::int32_t freshSeed() {
    auto ns = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // Each call its own (runs on several threads may ask within one tick of the clock).
    static std::atomic<std::uint64_t> calls{0};
    std::uint64_t v =
        ns ^ (static_cast<std::uint64_t>(::getpid()) << 40) ^ (calls.fetch_add(1) * 0xD1B54A32D192ED03ull);
    v ^= v >> 31;
    v *= 0x9E3779B97F4A7C15ull;
    v ^= v >> 29;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Accepts a decimal number only if the whole text is used and it lies in lo..hi; v is written only
// on success. For example "8000x" stops at the x and is refused. The empty text needs its own
// test, because strtoll would return 0 with end at the terminator. errno is cleared first since
// strtoll sets it on overflow but does not reset it.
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
    // State of one bar, passed to drawBar as its context. last starts at a value that is no
    // percentage, so that the first call with 0 draws.
    std::FILE* err;
    std::string label;
    std::int32_t last = -2;
};

// Progress callback for runEffect; negative values are ignored. It redraws only when the whole
// percentage changes: 512 gives 50, and 513 gives 50 again and prints nothing. Since 1023 still
// gives 99, the closing newline comes just once, with the first value that reaches 1024.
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

// The cores this process may run on.
std::size_t coreCount() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Removes, in folder, what a run killed while writing one of these outputs left behind: the
// temporary "NAME.part<PID>.<N>" of the crash-safe writer (Osp::Io::SafeFile) for one of the
// names, of a process that no longer runs. Only regular files and links go (a link is removed,
// not followed); other names, such as a browser's "NAME.part" download, are left alone.
void removeLeftovers(const std::string& folder, const std::set<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        const std::size_t at = name.rfind(".part");
        if (at == std::string::npos || at == 0 || !names.count(name.substr(0, at))) continue;
        std::int32_t pid = 0;
        if (name.find('.', at + 5) == std::string::npos ||
            !Osp::Io::SafeFile::isTempName(name, name.substr(0, at), pid) || pid <= 0)
            continue;
        if (::kill(pid, 0) == 0 || errno == EPERM) continue; // still being written
        struct stat st;
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(dir);
}

// Text written to a stream, collected into a string (what one input says while others run).
class MemoryStream {
public:
    // fallback is written to directly when no memory stream can be made.
    MemoryStream(std::string& into, std::FILE* fallback) : into_(into), fallback_(fallback) {
        f_ = ::open_memstream(&buf_, &size_);
    }
    ~MemoryStream() { close(); }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    std::FILE* stream() const { return f_ ? f_ : fallback_; }
    // Ends the stream: the string holds everything written.
    void close() {
        if (!f_) return;
        std::fclose(f_);
        f_ = nullptr;
        into_.assign(buf_, size_);
        std::free(buf_);
        buf_ = nullptr;
    }

private:
    std::string& into_;
    std::FILE* fallback_;
    std::FILE* f_ = nullptr;
    char* buf_ = nullptr;
    std::size_t size_ = 0;
};

// --verbose with several threads: each thread's reports go to the stream of the input it works
// on (Target), so that they come out with that input's messages. Set before the threads start.
class JobReports {
public:
    explicit JobReports(bool active) : active_(active), sink_(Report::sink()), context_(Report::context()) {
        if (active_) Report::setSink(&toTarget, nullptr);
    }
    ~JobReports() {
        if (active_) Report::setSink(sink_, context_);
    }
    JobReports(const JobReports&) = delete;
    JobReports& operator=(const JobReports&) = delete;

    // The stream of this thread's reports while it lives.
    class Target {
    public:
        explicit Target(std::FILE* f) : before_(current) { current = f; }
        ~Target() { current = before_; }
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;

    private:
        std::FILE* before_;
    };

private:
    static void toTarget(void*, const char* source, const char* message) {
        if (current) std::fprintf(current, "parlomat-fx: %s: %s\n", source, message);
    }
    static thread_local std::FILE* current;
    bool active_;
    Report::Sink sink_;
    void* context_;
};
thread_local std::FILE* JobReports::current = nullptr;

enum class Result { Done, ReadFailed, WriteFailed };

// The work of a checked command line, one input at a time.
struct Batch {
    const Options& o;
    const std::vector<std::string>& inputs;
    const std::vector<std::int32_t>& effects;
    const std::vector<Job>& jobs; // the effects of input i at i * effects.size() ...
    const std::string& folder;
    std::FILE* in;  // what "-" reads
    std::FILE* out; // what "-" writes
    std::mutex folderLock{};
    bool folderMade = false, folderFailed = false;

    // Makes the output folder, once, when the first output is written (a run that writes
    // nothing makes none). False when it cannot be made, with why the first time (the others
    // that wanted it say nothing more) and empty afterwards.
    bool makeFolder(std::string& why) {
        std::lock_guard<std::mutex> g(folderLock);
        why.clear();
        if (folderMade || folderFailed) return folderMade;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            why = folder + ": " + ec.message();
            folderFailed = true;
            return false;
        }
        folderMade = true;
        return true;
    }

    // Loads input i, post-processes it and writes each of its effects; messages go to msg, the
    // progress bars to bars (none when null).
    Result process(std::size_t i, std::FILE* msg, std::FILE* bars) {
        auto say = [&](const std::string& m) { std::fprintf(msg, "parlomat-fx: %s\n", m.c_str()); };
        const std::string& input = inputs[i];
        std::string why;
        ArrPtr<std::int32_t> samples;
        std::int32_t rate = 8000; // the samples' rate: the input's own at full quality
        std::int32_t* fullRate = o.full ? &rate : nullptr;
        const bool loaded = input == AudioFiles::STDIO ? AudioFiles::load(in, "standard input", samples, why, fullRate)
                                                       : AudioFiles::load(input, samples, why, fullRate);
        if (!loaded) {
            say(why);
            return Result::ReadFailed;
        }
        auto progress = bars ? drawBar : nullptr;
        if (!o.noPost) {
            WpMicPostProc post;
            Bar bar{bars, inputs.size() > 1 ? fs::path(input).filename().string() + ": post-processing"
                                            : std::string("post-processing")};
            samples = FxTool::runEffect(post, std::move(samples), rate, progress, &bar);
            if (!samples) {
                say(input + ": the post-processing failed");
                return Result::ReadFailed;
            }
        }
        for (std::size_t e = 0; e < effects.size(); ++e) {
            const Job& job = jobs[i * effects.size() + e];
            FxVoice voice;
            voice.semitones = o.semitones;
            voice.keepFormants = o.keepFormants;
            std::unique_ptr<WavProc> fx(FxTable::createWavProc(job.effect, voice));
            if (fx) fx->setSeed(o.haveSeed ? o.seed : freshSeed());
            const bool toStdout = job.output == AudioFiles::STDIO;
            Bar bar{bars, toStdout ? std::string("standard output") : fs::path(job.output).filename().string()};
            // The last effect runs on the samples themselves, the others on a copy.
            ArrPtr<std::int32_t> runOn = e + 1 == effects.size()
                                             ? std::move(samples)
                                             : ArrPtr<std::int32_t>(newArrCopy(samples.get(), arrLen(samples.get())));
            ArrPtr<std::int32_t> result;
            if (fx) result = FxTool::runEffect(*fx, std::move(runOn), rate, progress, &bar);
            if (!result) {
                say(input + ": the effect " + FxTable::key(job.effect) + " failed");
                return Result::ReadFailed;
            }
            const std::span<const std::int32_t> outSamples(result.get(),
                                                           static_cast<std::size_t>(arrLen(result.get())));
            if (!toStdout && !folder.empty() && !makeFolder(why)) {
                if (!why.empty()) say(why);
                return Result::WriteFailed;
            }
            const bool saved = toStdout ? AudioFiles::save(out, "standard output", outSamples, o.rate, why, rate)
                                        : AudioFiles::save(job.output, outSamples, o.rate, why, rate);
            if (!saved) {
                say(why);
                return Result::WriteFailed;
            }
        }
        return Result::Done;
    }
};

} // namespace

// Clamping keeps both string lengths below from going negative. A value of 512 fills 512 * 30 /
// 1024 = 15 of the 30 places and shows 50%. Both divisions round down, so the bar is full only at
// 1024.
std::string FxTool::progressLine(const std::string& label, std::int32_t value) {
    const int width = 30;
    value = std::clamp(value, 0, 1024);
    int fill = value * width / 1024;
    // The whole label, padded so that short ones line their bars up.
    std::string line = label;
    // Only ever lengthens: a resize without the test would cut long labels.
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
    return runEffect(fx, std::move(samples), 8000, progress, ctx);
}

ArrPtr<std::int32_t> FxTool::runEffect(WavProc& fx, ArrPtr<std::int32_t> samples, std::int32_t rate,
                                       void (*progress)(void*, std::int32_t), void* ctx) {
    if (progress) progress(ctx, 0);
    return ArrPtr<std::int32_t>(FxRun::runOwned(fx, samples.release(), rate, progress, ctx));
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
        else if (a == "-j" || isOption("--jobs") || (a.rfind("-j", 0) == 0 && a.size() > 2)) {
            std::string v;
            if (a.rfind("-j", 0) == 0 && a.size() > 2)
                v = a.substr(2);
            else if (!valueOf(a == "-j" ? "-j" : "--jobs", v))
                return usage(a + " needs a number");
            if (!parseInt(v, 1, 1024, o.jobs)) return usage("--jobs: not a number of jobs in 1..1024: '" + v + "'");
        } else if (isOption("--rate")) {
            std::string v;
            if (!valueOf("--rate", v)) return usage("--rate needs a value");
            if (!parseInt(v, 1000, 384000, o.rate))
                return usage("--rate: not a sample rate in 1000..384000: '" + v + "'");
        } else if (a == "--keep-formants") {
            o.keepFormants = true;
        } else if (isOption("--semitones")) {
            std::string v;
            if (!valueOf("--semitones", v)) return usage("--semitones needs a value");
            if (!parseInt(v, -12, 12, o.semitones))
                return usage("--semitones: not a whole number of semitones from -12 to 12: '" + v + "'");
        } else if (isOption("--quality")) {
            std::string v;
            if (!valueOf("--quality", v)) return usage("--quality needs a value");
            if (v != "classic" && v != "full") return usage("--quality: classic or full, not '" + v + "'");
            o.full = v == "full";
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
    // The amount belongs to the pitch effects: every effect chosen must take it.
    for (std::int32_t fx : effects) {
        FxVoice voice;
        voice.semitones = o.semitones;
        if (FxTable::takes(fx, voice)) continue;
        if (!FxTable::hasAmount(fx))
            return usage("--semitones: " + std::string(FxTable::key(fx)) +
                         " has no amount (only high-pitch, 1 to 12, and low-pitch, -12 to -1)");
        return usage("--semitones: " + std::string(FxTable::key(fx)) + " takes " +
                     std::to_string(FxTable::minSemitones(fx)) + " to " + std::to_string(FxTable::maxSemitones(fx)) +
                     ", not " + std::to_string(o.semitones));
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
    // Every output is checked before any work: its format and rate (once per format), a name used
    // twice, the input. Each name is looked at once: the inputs' files by device and inode.
    std::string why;
    std::set<std::pair<dev_t, ino_t>> inputFiles;
    std::map<std::pair<dev_t, ino_t>, std::size_t> inputOf;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        struct stat st;
        if (inputs[i] != AudioFiles::STDIO && ::stat(inputs[i].c_str(), &st) == 0)
            inputOf.emplace(std::make_pair(st.st_dev, st.st_ino), i);
    }
    std::set<AudioFiles::OutFormat> formatsChecked;
    std::unordered_set<std::string> outputNames;
    for (const Job& job : jobs) {
        const std::string& path = job.output;
        // At full quality without --rate the rate is the input's: checked at 48000 Hz here.
        if (formatsChecked.insert(AudioFiles::formatOf(path)).second &&
            !AudioFiles::checkOutput(path, o.rate == 0 && o.full ? 48000 : o.rate, why))
            return usage(why);
        if (!outputNames.insert(path).second)
            return usage(path + " would be written twice (two inputs of the same name)");
        if (path == AudioFiles::STDIO) continue;
        if (!single.empty()) {
            std::error_code ec;
            fs::path parent = fs::path(path).parent_path();
            if (!fs::is_directory(parent.empty() ? fs::path(".") : parent, ec))
                return failure("Cannot write " + path + ": the folder does not exist.");
            if (fs::is_directory(path, ec)) return failure("Cannot write " + path + ": it is a folder, not a file.");
        }
        struct stat st;
        auto same = ::stat(path.c_str(), &st) == 0 ? inputOf.find({st.st_dev, st.st_ino}) : inputOf.end();
        if (same != inputOf.end())
            return usage("Cannot write " + path + ": it is the input file " + inputs[same->second] +
                         "; choose another output.");
    }
    // What can be told of the inputs without reading them (missing, a folder, empty) stops the
    // run before any work; what reading finds is said in its turn.
    for (const std::string& input : inputs)
        if (input != AudioFiles::STDIO && !AudioFileReader::check(input, why)) return failure(why);

    // Temporaries of these outputs that a killed run left behind.
    {
        std::map<std::string, std::set<std::string>> byFolder;
        for (const Job& job : jobs) {
            if (job.output == AudioFiles::STDIO) continue;
            fs::path p(job.output);
            byFolder[p.parent_path().empty() ? std::string(".") : p.parent_path().string()].insert(
                p.filename().string());
        }
        for (const auto& [dir, names] : byFolder) removeLeftovers(dir, names);
    }

    Batch batch{o, inputs, effects, jobs, folder, in, out};
    const std::size_t threads =
        std::min<std::size_t>(o.jobs > 0 ? static_cast<std::size_t>(o.jobs) : coreCount(), inputs.size());
    const bool showBar = !o.quiet && isatty(fileno(err));
    bool failed = false;
    if (threads <= 1) {
        // --verbose: the reports of the loader's and the effects' checks, on the error stream,
        // for this run only.
        VerboseReports verbose(o.verbose ? err : nullptr);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            Result r = batch.process(i, err, showBar ? err : nullptr);
            failed |= r != Result::Done;
            if (r == Result::WriteFailed) break;
        }
        return failed ? 1 : 0;
    }

    // Several inputs at once, one per thread at a time; what each says is kept and written out
    // in the order of the inputs.
    struct Slot {
        std::string text;
        Result result = Result::Done;
        bool done = false;
    };
    std::vector<Slot> slots(inputs.size());
    std::mutex lock;
    std::condition_variable changed;
    std::size_t next = 0, running = threads;
    bool stop = false;
    JobReports reports(o.verbose);
    auto work = [&] {
        for (;;) {
            std::size_t i;
            {
                std::lock_guard<std::mutex> g(lock);
                if (stop || next >= inputs.size()) break;
                i = next++;
            }
            std::string text;
            MemoryStream said(text, err);
            Result r;
            {
                JobReports::Target target(said.stream());
                r = batch.process(i, said.stream(), nullptr);
            }
            said.close();
            std::lock_guard<std::mutex> g(lock);
            slots[i].text = std::move(text);
            slots[i].result = r;
            slots[i].done = true;
            if (r == Result::WriteFailed) stop = true; // a full disk: no use going on
            changed.notify_all();
        }
        std::lock_guard<std::mutex> g(lock);
        running--;
        changed.notify_all();
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    Bar bar{err, "", -2};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::unique_lock<std::mutex> g(lock);
        changed.wait(g, [&] { return slots[i].done || running == 0; });
        if (!slots[i].done) break; // never started: the run stopped before it
        std::string text = std::move(slots[i].text);
        failed |= slots[i].result != Result::Done;
        g.unlock();
        if (showBar && !text.empty()) std::fputs("\r\x1b[K", err);
        std::fputs(text.c_str(), err);
        if (showBar) {
            bar.label = std::to_string(i + 1) + " of " + std::to_string(inputs.size()) + " inputs";
            bar.last = -2;
            drawBar(&bar, static_cast<std::int32_t>((i + 1) * 1024 / inputs.size()));
        }
    }
    for (std::thread& t : pool) t.join();
    if (showBar && bar.last >= 0 && bar.last < 100) std::fputc('\n', err); // a bar the run stopped
    std::fflush(err);
    return failed ? 1 : 0;
}

#include "FxTool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "AudioFiles.h"
#include "FxCatalogue.h"
#include "FxRun.h"
#include "WavProc.h"
#include "WpMicPostProc.h"
#include "WpRobot.h"
#include "fmk/GnoArray.h"

#ifndef PARLOMAT_VERSION
#define PARLOMAT_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

const char* const USAGE =
    "Usage: parlomat-fx [OPTIONS] EFFECT INPUT OUTPUT\n"
    "       parlomat-fx [OPTIONS] --all INPUT OUTDIR\n"
    "       parlomat-fx --list\n"
    "\n"
    "Runs one of Parlomat's voice effects over a recording, as the application does: the\n"
    "input is loaded at 8000 Hz, cleaned up by the microphone post-processing and transformed.\n"
    "\n"
    "EFFECT is a name from --list or its index 0..7. INPUT is a WAV, FLAC or Ogg file of\n"
    "any rate and channel count (up to 120 s). OUTPUT ending in .wav is an 8000 Hz mono\n"
    "16-bit WAV; .flac and .ogg are written with libsndfile.\n"
    "\n"
    "Options:\n"
    "  --all          write every effect into OUTDIR, as INPUTNAME-EFFECT.wav\n"
    "  --no-post      skip the microphone post-processing\n"
    "  --rate HZ      resample the result to HZ before writing\n"
    "  --seed N       repeatable noise for robot and intonation-flip\n"
    "  --quiet        no progress bar\n"
    "  --list         list the effects\n"
    "  --help         this text\n"
    "  --version      the version\n";

struct Options {
    bool all = false, noPost = false, quiet = false, list = false, help = false, version = false;
    bool haveSeed = false;
    std::int32_t seed = 0;
    std::int32_t rate = 0;
    std::vector<std::string> positional;
};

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
    const int width = 30;
    int fill = value * width / 1024;
    std::fprintf(b->err, "\r%-28.28s [%.*s%.*s] %3d%%", b->label.c_str(), fill, "##############################",
                 width - fill, "                              ", pct);
    if (value >= 1024) std::fprintf(b->err, "\n");
    std::fflush(b->err);
}

} // namespace

std::int32_t FxTool::parseEffect(const std::string& text) {
    std::int32_t i = FxCatalogue::indexOfKey(text.c_str());
    if (i >= 0) return i;
    std::int32_t n;
    if (parseInt(text, 0, FxCatalogue::COUNT - 1, n)) return n;
    return -1;
}

std::string FxTool::allModeName(const std::string& input, std::int32_t effect) {
    return fs::path(input).stem().string() + "-" + FxCatalogue::key(effect) + ".wav";
}

bool FxTool::runEffect(WavProc& fx, const std::vector<std::int32_t>& in, std::vector<std::int32_t>& out,
                       void (*progress)(void*, std::int32_t), void* ctx) {
    if (in.size() > static_cast<size_t>(ARR_MAX_LEN)) return false;
    if (progress) progress(ctx, 0);
    std::int32_t* result = FxRun::run(fx, in.data(), static_cast<std::int32_t>(in.size()), 8000, progress, ctx);
    if (!result) return false;
    out.assign(result, result + arrLen(result));
    deleteArrFunc(result);
    return true;
}

int FxTool::main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return run(args, stdout, stderr);
}

int FxTool::run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Options o;
    auto usage = [&](const std::string& msg) {
        std::fprintf(err, "parlomat-fx: %s\nTry 'parlomat-fx --help'.\n", msg.c_str());
        return 2;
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
        if (a == "--all") o.all = true;
        else if (a == "--no-post") o.noPost = true;
        else if (a == "--quiet" || a == "-q") o.quiet = true;
        else if (a == "--list") o.list = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (isOption("--rate")) {
            std::string v;
            if (!valueOf("--rate", v)) return usage("--rate needs a value");
            if (!parseInt(v, 1000, 384000, o.rate)) return usage("--rate: not a sample rate in 1000..384000: '" + v + "'");
        } else if (isOption("--seed")) {
            std::string v;
            if (!valueOf("--seed", v)) return usage("--seed needs a value");
            if (!parseInt(v, INT32_MIN, INT32_MAX, o.seed)) return usage("--seed: not a 32-bit integer: '" + v + "'");
            o.haveSeed = true;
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
        std::fputs(USAGE, out);
        return 0;
    }
    if (o.version) {
        std::fprintf(out, "parlomat-fx %s\n", PARLOMAT_VERSION);
        return 0;
    }
    if (o.list) {
        if (!o.positional.empty()) return usage("--list takes no arguments");
        for (std::int32_t i = 0; i < FxCatalogue::COUNT; ++i)
            std::fprintf(out, "%d  %-16s %s\n", i, FxCatalogue::key(i), FxCatalogue::englishName(i));
        return 0;
    }

    // The jobs: (effect, output path).
    std::vector<std::pair<std::int32_t, std::string>> jobs;
    std::string input;
    if (o.all) {
        if (o.positional.size() != 2) return usage("--all needs INPUT and OUTDIR");
        input = o.positional[0];
        const std::string& dir = o.positional[1];
        std::error_code ec;
        if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
            std::fprintf(err, "parlomat-fx: %s: not a folder\n", dir.c_str());
            return 1;
        }
        for (std::int32_t i = 0; i < FxCatalogue::COUNT; ++i)
            jobs.emplace_back(i, (fs::path(dir) / allModeName(input, i)).string());
    } else {
        if (o.positional.size() != 3) return usage("expected EFFECT INPUT OUTPUT");
        std::int32_t fx = parseEffect(o.positional[0]);
        if (fx < 0) return usage("unknown effect '" + o.positional[0] + "' (see --list)");
        input = o.positional[1];
        if (AudioFiles::formatOf(o.positional[2]) == AudioFiles::OutFormat::None)
            return usage(o.positional[2] + ": unknown output format (use .wav, .flac or .ogg)");
        jobs.emplace_back(fx, o.positional[2]);
    }

    std::vector<std::int32_t> samples;
    std::string why;
    if (!AudioFiles::load(input, samples, why)) {
        std::fprintf(err, "parlomat-fx: %s\n", why.c_str());
        return 1;
    }
    bool showBar = !o.quiet && isatty(fileno(err));

    if (!o.noPost) {
        WpMicPostProc post;
        Bar bar{err, "post-processing"};
        std::vector<std::int32_t> cleaned;
        if (!runEffect(post, samples, cleaned, showBar ? drawBar : nullptr, &bar)) {
            std::fprintf(err, "parlomat-fx: %s: the post-processing failed\n", input.c_str());
            return 1;
        }
        samples.swap(cleaned);
    }
    if (o.all) {
        std::error_code ec;
        fs::create_directories(o.positional[1], ec);
        if (ec) {
            std::fprintf(err, "parlomat-fx: %s: %s\n", o.positional[1].c_str(), ec.message().c_str());
            return 1;
        }
    }
    for (auto& [index, path] : jobs) {
        std::unique_ptr<WavProc> fx(FxCatalogue::createWavProc(index));
        if (auto* robot = dynamic_cast<WpRobot*>(fx.get()); robot && o.haveSeed) robot->setSeed(o.seed);
        Bar bar{err, fs::path(path).filename().string()};
        std::vector<std::int32_t> result;
        if (!fx || !runEffect(*fx, samples, result, showBar ? drawBar : nullptr, &bar)) {
            std::fprintf(err, "parlomat-fx: %s: the effect %s failed\n", input.c_str(), FxCatalogue::key(index));
            return 1;
        }
        if (!AudioFiles::save(path, result, o.rate, why)) {
            std::fprintf(err, "parlomat-fx: %s\n", why.c_str());
            return 1;
        }
    }
    return 0;
}

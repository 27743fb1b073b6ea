#include "Process.h"

#include <sys/stat.h>

#include <string>

#include "AskDiscard.h"
#include "G.h"
#include "MessageAndQuit.h"
#include "Osp/Io/FileRoots.h"
#include "Progress.h"
#include "SkBar.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "voice/FxRun.h"
#include "voice/WavProc.h"
#include "voice/WavStore.h"

Process::Process(std::int32_t* s, WavProc* p, Osp::Base::String* pa, State* n, State* c)
    : samples(s), rate(SAMPLE_RATE), proc(p), next(n), cancel(c), path(pa), steps(0), stepBound(0) {}

Process::~Process() {
    dropSamples();
    delete path;
}

void Process::dropSamples() {
    deleteArrFunc(samples);
    samples = nullptr;
}

Process* Process::prepare(WavProc* p, Osp::Base::String* pa, State* n, State* c) {
    std::int32_t rate = SAMPLE_RATE;
    std::int32_t* s = G::loadLastRec(rate);
    if (s == nullptr) {
        // The recording is gone or damaged: nothing to run the effect over.
        delete pa;
        MessageAndQuit::show(MessageAndQuit::FILE_ERROR);
        return nullptr;
    }
    auto* job = new Process(s, p, pa, n, c);
    job->rate = rate;
    G::replaceProcess(job);
    return job;
}

bool Process::start(WavProc* p, Osp::Base::String* pa, State* n, State* c) {
    Process* job = prepare(p, pa, n, c);
    if (job != nullptr) State::setState(job, true, true);
    return job != nullptr;
}

namespace {

// The native path of a file in the data folder, named in its folder (so that a link there that
// leads elsewhere, which the mapping of paths refuses, is named too).
std::string nativeName(const Osp::Base::String& path) {
    std::string native;
    if (Osp::Io::FileRoots::toNativePath(path, native)) return native;
    std::string p = path.ToUtf8();
    std::string::size_type slash = p.rfind('/');
    std::string folder;
    if (slash != std::string::npos &&
        Osp::Io::FileRoots::toNativePath(Osp::Base::String(p.substr(0, slash + 1).c_str()), folder))
        return folder + (folder.empty() || folder.back() != '/' ? "/" : "") + p.substr(slash + 1);
    return p;
}

} // namespace

bool Process::writesRecording() const {
    Osp::Base::String* recorded = G::newRecordedPath();
    bool same = path != nullptr && path->Equals(*recorded, false);
    delete recorded;
    return same;
}

void Process::fail(std::int32_t code) { failFile(code, std::string(), std::string()); }

void Process::failFile(std::int32_t code, const std::string& nativePath, const std::string& why) {
    if (proc != nullptr) proc->cleanUp();
    dropSamples();
    // Half a job on a fresh recording leaves a raw take that must not pass for a ready one.
    if (writesRecording()) {
        G::takeUnsaved = false;
        FileOps::deleteFile(G::getPlmFolderUri(), G::uriPartWavRecorded);
    }
    if (why.empty())
        MessageAndQuit::show(code);
    else
        MessageAndQuit::showFileReason(code, nativePath, why);
}

Osp::Base::String** Process::getSubscriptions() { return G::eventTypesAllStd; }

void Process::onEnter() {
    Progress::paintInit(Str::str_PLEASE_WAIT);
    SkBar::setStr(Res::Null, Res::Null, Res::Null);
    SkBar::paint(true);
    Tf::flush();
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
}

void Process::onExit() {
    // The job is over either way: its input (or result) goes with it.
    dropSamples();
    proc = nullptr;
    next = nullptr;
    delete path;
    path = nullptr;
}

void Process::onEvent(Event* ev) {
    if (ev->type == Tf::EV_T_SYS_PAUSE) {
        if (cancel == nullptr) return; // goes on after the pause
        if (proc != nullptr) proc->cleanUp();
        dropSamples();
        State::setState(cancel, true, true);
    } else if (ev->type == Tf::EV_T_UPDATE) {
        step();
    }
}

void Process::step() {
    if (proc == nullptr || samples == nullptr) return;
    std::int32_t p = proc->getLastProgress();
    if (p == WavProc::PROGRESS_IDLE) {
        steps = 0;
        stepBound = FxRun::maxSteps(arrLen(samples));
        proc->init(samples, rate);
        Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
        return;
    }
    if (p >= WavProc::PROGRESS_DONE) return;
    std::int32_t q = proc->process();
    if (q < 0 || ++steps > stepBound) {
        // The effect refused the step (its working memory could not be had) or makes no
        // headway: nothing to save.
        fail(MessageAndQuit::LOW_MEMORY);
        return;
    }
    Progress::paintProgress(q);
    Progress::flushProgress();
    if (q != WavProc::PROGRESS_DONE) {
        Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
        return;
    }
    dropSamples();
    samples = proc->getResult();
    proc->cleanUp();
    if (samples == nullptr) {
        fail(MessageAndQuit::LOW_MEMORY);
        return;
    }
    std::string why;
    bool saved = WavStore::saveWav(samples, path, rate, &why);
    if (!saved && writesRecording() && MessageAndQuit::isDiskFull(why)) {
        // A full disk has no room for the result beside the raw recording, which is half as
        // large again; the take is in memory now, so the raw file makes room for it.
        FileOps::deleteFile(path);
        saved = WavStore::saveWav(samples, path, rate, &why);
    }
    if (!saved) {
        // A full disk is said as such; any other failure with the file and the writer's reason.
        if (MessageAndQuit::isDiskFull(why)) {
            fail(writesRecording() ? MessageAndQuit::RECORDING_LOST : MessageAndQuit::FOLDER_FULL);
        } else {
            std::string native = nativeName(*path);
            struct stat st;
            if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) why = "it is a link, not a file";
            failFile(writesRecording() ? MessageAndQuit::REC_WRITE_FAILED : MessageAndQuit::FILE_WRITE_FAILED, native,
                     why);
        }
        return;
    }
    // A fresh take is ready: it is at risk until some effect of it has been saved.
    if (writesRecording()) G::takeUnsaved = true;
    Osp::Base::String* processed = G::newProcessedPath();
    if (path->Equals(*processed, false)) G::setLastPlayedFx(G::getCurrFx());
    delete processed;
    dropSamples();
    State::setState(next, true, true);
}

bool Process::onQuitRequest() {
    if (!G::takeAtRisk() || cancel == nullptr) return true; // no take, or a take not made yet
    if (proc != nullptr) proc->cleanUp();
    return AskDiscard::askBeforeQuit(cancel);
}

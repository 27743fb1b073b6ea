#include "Process.h"

#include "G.h"
#include "MessageAndQuit.h"
#include "Parlomat.h"
#include "Progress.h"
#include "SkBar.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "voice/FxRun.h"
#include "voice/WavProc.h"

Process::Process(std::int32_t* s, WavProc* p, Osp::Base::String* pa, State* n, State* c)
    : samples(s), proc(p), next(n), cancel(c), path(pa), steps(0), stepBound(0) {}

Process::~Process() {
    dropSamples();
    delete path;
}

void Process::dropSamples() {
    deleteArrFunc(samples);
    samples = nullptr;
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
        proc->init(samples, SAMPLE_RATE);
        Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, 0);
        return;
    }
    if (p >= WavProc::PROGRESS_DONE) return;
    std::int32_t q = proc->process();
    if (q < 0 || ++steps > stepBound) {
        // The effect refused the step (its working memory could not be had) or makes no
        // headway: nothing to save.
        proc->cleanUp();
        dropSamples();
        MessageAndQuit::show(2);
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
    if (samples == nullptr || !Parlomat::save8KhzWav(samples, path)) {
        dropSamples();
        MessageAndQuit::show(2);
        return;
    }
    Osp::Base::String* processed = G::newProcessedPath();
    if (path->Equals(*processed, false)) G::setLastPlayedFx(G::getCurrFx());
    delete processed;
    dropSamples();
    State::setState(next, true, true);
}

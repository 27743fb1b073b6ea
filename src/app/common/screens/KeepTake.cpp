#include "KeepTake.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "G.h"
#include "Main.h"
#include "Message.h"
#include "MessageAndQuit.h"
#include "Osp/Io/FileRoots.h"
#include "Parlomat.h"
#include "SkBar.h"
#include "TakeImport.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "voice/WavFile.h"
#include "voice/WavProps.h"
#include "voice/WavStore.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The samples of a recording whose header was never written (44 zero bytes, then the
// microphone's mono 16-bit little-endian samples at the recorder's rate), at most 20 s of them.
bool readRaw(std::FILE* f, std::vector<std::int16_t>& samples) {
    unsigned char head[WavProps::HEADER_SIZE];
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(head, 1, sizeof head, f) != sizeof head) return false;
    for (unsigned char b : head)
        if (b != 0) return false;
    const std::size_t most =
        static_cast<std::size_t>(TakeImport::MAX_SECONDS) * static_cast<std::size_t>(AudioDev::recRate);
    unsigned char pair[2];
    while (samples.size() < most && std::fread(pair, 1, 2, f) == 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(pair[0] | pair[1] << 8)));
    return samples.size() >= 2;
}

} // namespace

KeepTake::KeepTake() = default;
KeepTake::~KeepTake() = default;

Osp::Base::String** KeepTake::getSubscriptions() { return G::eventTypesAllStd; }

void KeepTake::onEnter() {
    Main::paintBgAndFx();
    SkBar::setStr(Str::str_SK_YES, Res::Null, Str::str_SK_NO);
    SkBar::paint(true);
    Message::setText(Str::str_KEEP_LAST_TAKE, G::fntMedium);
    Message::paint();
    Tf::flush();
    Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
}

void KeepTake::onEvent(Event* ev) {
    std::int32_t l = SkBar::update(ev, true);
    bool yes = l == Str::str_SK_YES || (ev->type == Tf::EV_T_KEY_PRESS && ev->subType == Tf::EV_ST_KEY_MSK);
    if (yes) {
        keep();
    } else if (l == Str::str_SK_NO) {
        Parlomat::deleteTempFiles();
        State::setState(G::stateOptions, true, true);
    }
}

void KeepTake::keep() {
    std::unique_ptr<Osp::Base::String> path(G::newRecordedPath());
    std::string native;
    std::vector<std::int16_t> samples;
    std::int32_t rate = 0;
    bool read = false;
    unsigned char head[WavProps::HEADER_SIZE] = {};
    if (Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Read)) {
        std::unique_ptr<std::FILE, FileCloser> f(std::fopen(native.c_str(), "rb"));
        if (f && std::fread(head, 1, sizeof head, f.get()) == sizeof head) {
            // A header never written: the microphone's samples at the recorder's rate.
            rate = AudioDev::recRate;
            read = readRaw(f.get(), samples);
        }
    }
    const std::int32_t headerRate = head[24] | head[25] << 8 | head[26] << 16 | head[27] << 24;
    if (!read && !G::fullQuality && headerRate == 8000 && WavFile::isCanonical(head, sizeof head)) {
        // A classic take post-processed already (8000 Hz): the take as it was on the play screen.
        G::setLastPlayedFx(-1);
        G::takeUnsaved = true;
        State::setState(G::statePlay, true, true);
        return;
    }
    if (!read) {
        // A whole WAV file (a recording stopped, at any rate): post-processed as a fresh one.
        ArrPtr<std::int32_t> loaded(WavStore::loadWav(*path, rate, true));
        if (loaded) {
            for (std::int32_t i = 0; i < arrLen(loaded.get()); i++)
                samples.push_back(static_cast<std::int16_t>(loaded.get()[i]));
            read = samples.size() >= 2;
        }
    }
    if (read && TakeImport::take(samples.data(), static_cast<std::int32_t>(samples.size()), rate, false)) return;
    if (State::currState != G::stateKeepTake) return; // the error screen of the import says why
    Parlomat::deleteTempFiles();
    MessageAndQuit::show(MessageAndQuit::FILE_ERROR);
}

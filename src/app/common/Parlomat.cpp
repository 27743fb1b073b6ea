/*
 * Picks the first screen at start-up, removes temporary recordings at shut-down, and converts
 * between WAV files and 8 kHz sample arrays. Saving and loading both move their data through the
 * same two static buffers, a header and a block of samples, so static_ctor() must run first and
 * two conversions must not overlap. A save goes through a temporary file that is renamed at the
 * end; a load checks the header before it allocates the result.
 */
#include "Parlomat.h"

#include <memory>

#include "AppImage.h"
#include "FileOps.h"
#include "G.h"
#include "Osp/Io/File.h"
#include "Res.h"
#include "State.h"
#include "Tf.h"
#include "WavProps.h"
#include "fmk/FileInputStream.h"
#include "fmk/GnoArray.h"

std::uint32_t Parlomat::pBkgColor = Parlomat::BKG_FIRST_START;
signed char* Parlomat::TempHdrBuf = nullptr;
signed char* Parlomat::TempSmpBuf = nullptr;

Parlomat::Parlomat() = default;
Parlomat::~Parlomat() = default;

// The screen is filled and flushed before the saved language is read, so a plain background shows
// while the first state is prepared. A saved language of -1 means none was chosen yet and leads to
// the language selection; any other value is applied before the splash state starts.
void Parlomat::onInit() {
    AppImage* scr = Tf::getScreen();
    if (scr != nullptr) scr->set(BKG_FIRST_START);
    Tf::flush();
    std::int32_t lang = G::getSavedLang();
    if (lang == -1) {
        pBkgColor = BKG_FIRST_START;
        State::setState(G::stateFirstLang, true, true);
    } else {
        pBkgColor = BKG_RUNNING;
        Res::setCurrLangIndex(lang);
        State::setState(G::stateSplash, true, true);
    }
}

void Parlomat::onShutDown() { deleteTempFiles(); }

void Parlomat::deleteTempFiles() {
    // Without a folder there is nothing to delete from, as when the application ends before one
    // was set. Failed deletions are ignored.
    if (G::uriWavFolder == nullptr) return;
    FileOps::deleteFile(G::uriWavFolder, G::uriPartWavRecorded);
    FileOps::deleteFile(G::uriWavFolder, G::uriPartWavProcessed);
}

// The caller owns the returned array. Null means that there is no folder or that the file could
// not be loaded.
std::int32_t* Parlomat::loadLastRec8Khz() {
    Osp::Base::String* path = G::newRecordedPath();
    std::int32_t* samples = G::getPlmFolderUri() != nullptr ? loadWavTo8Khz(*path) : nullptr;
    delete path;
    return samples;
}

void Parlomat::static_ctor() {
    pBkgColor = BKG_FIRST_START;
    // Releasing first keeps a repeated call from leaking the earlier buffers.
    deleteArrFunc(TempHdrBuf);
    deleteArrFunc(TempSmpBuf);
    TempHdrBuf = newArr<signed char>(TEMP_HDR_LEN);
    TempSmpBuf = newArr<signed char>(TEMP_SMP_LEN);
}

void Parlomat::static_dtor() {
    deleteArrFunc(TempHdrBuf);
    deleteArrFunc(TempSmpBuf);
    TempHdrBuf = nullptr;
    TempSmpBuf = nullptr;
}

bool Parlomat::checkMemCardRemoved() { return true; }

bool Parlomat::checkEnoughSpace() { return true; }

Osp::Base::String Parlomat::tempPathFor(const Osp::Base::String& path) {
    Osp::Base::String t(path);
    t.Append(".part");
    return t;
}

namespace {

// Writes the header and the samples to an open file; false at the first failed write.
bool writeWav(Osp::Io::File& file, std::int32_t* samples) {
    // The sample count comes from the array itself, so samples must be an array that arrLen() can
    // measure. An empty one yields a file with a header only.
    std::int32_t n = arrLen(samples);
    WavProps props(n, 8000);
    props.toByteArray(Parlomat::TempHdrBuf, 0);
    if (file.Write(Parlomat::TempHdrBuf, Parlomat::TEMP_HDR_LEN) != Parlomat::TEMP_HDR_LEN) return false;
    const std::int32_t chunk = Parlomat::TEMP_SMP_LEN / 2;
    for (std::int32_t at = 0; at < n; at += chunk) {
        std::int32_t count = n - at < chunk ? n - at : chunk;
        signed char* b = Parlomat::TempSmpBuf;
        for (std::int32_t i = 0; i < count; ++i) {
            // Low byte first, as WAV requires: 300 becomes 44, 1 and -2 becomes 254, 255. Higher
            // bits are dropped without clamping.
            auto v = static_cast<std::uint32_t>(samples[at + i]);
            b[2 * i] = static_cast<signed char>(v & 0xFF);
            b[2 * i + 1] = static_cast<signed char>((v >> 8) & 0xFF);
        }
        if (file.Write(b, 2 * count) != 2 * count) return false;
    }
    // The data must reach storage before the caller renames the file, or a crash could leave the
    // final name on incomplete contents.
    return file.Sync();
}

} // namespace

bool Parlomat::save8KhzWav(std::int32_t* samples, Osp::Base::String* path) {
    if (!checkMemCardRemoved() || !checkEnoughSpace()) return false;
    if (!path || !samples || !TempHdrBuf || !TempSmpBuf) return false;
    Osp::Base::String temp = tempPathFor(*path);
    bool ok;
    {
        Osp::Io::File file;
        ok = file.Construct(temp, "wb+") && writeWav(file, samples);
    }  // the file closes here, before the rename
    if (ok) ok = Osp::Io::File::Rename(temp, *path);
    if (!ok) Osp::Io::File::Remove(temp);
    return ok;
}

namespace {

// Fills buf[0..count-1] by repeated reads; false when the stream ends or fails first.
bool readFully(FileInputStream& in, signed char* buf, std::int32_t count) {
    std::int32_t got = 0;
    // A single read may deliver fewer bytes than asked for, so the rest is requested until the
    // block is full.
    while (got < count) {
        std::int32_t r = in.read(buf, got, count - got);
        if (r <= 0) return false;
        got += r;
    }
    return true;
}

// Only the high byte carries the sign: bytes 254, 255 give -256 + 254 = -2.
inline std::int32_t sampleAt(const signed char* b, std::int32_t i) {
    return b[2 * i + 1] * 256 + static_cast<unsigned char>(b[2 * i]);
}

} // namespace

std::int32_t* Parlomat::loadWavTo8Khz(Osp::Base::String& path) {
    if (!checkMemCardRemoved()) return nullptr;
    if (!TempHdrBuf || !TempSmpBuf) return nullptr;
    FileInputStream in(&path);
    // One read for the header, as written by this program; a short read leaves a header that
    // fails the checks below.
    for (std::int32_t i = 0; i < TEMP_HDR_LEN; ++i) TempHdrBuf[i] = 0;
    // The buffer was zeroed because it may still hold the header of an earlier save or load, which
    // a failed read would otherwise pass off as this file's.
    in.read(TempHdrBuf, 0, TEMP_HDR_LEN);
    WavProps props(TempHdrBuf);
    std::int32_t rate = props.sampleRate;
    std::int32_t n = props.numSamples;
    if (rate != 8000 && rate != 16000) return nullptr;
    // At most 60 seconds are accepted, 480000 samples at 8000 Hz or 960000 at 16000 Hz, which also
    // bounds the allocation below.
    if (n < 1 || static_cast<std::int64_t>(n) > 60 * static_cast<std::int64_t>(rate)) return nullptr;
    if (rate == 16000 && n < 2) return nullptr;

    // An odd last sample at 16000 Hz has no partner and is left out: 5 samples give 2.
    std::int32_t m = rate == 8000 ? n : n / 2;
    std::int32_t* out = newArr<std::int32_t>(m);
    if (!out) return nullptr;
    // Source samples per output sample, and output samples per chunk of TempSmpBuf.
    const std::int32_t per = rate == 8000 ? 1 : 2;
    // Either way a full chunk fills the 20480 bytes: 10240 outputs from single samples, or 5120
    // from pairs.
    const std::int32_t outPerChunk = TEMP_SMP_LEN / (2 * per);
    for (std::int32_t at = 0; at < m; at += outPerChunk) {
        std::int32_t count = m - at < outPerChunk ? m - at : outPerChunk;
        if (!readFully(in, TempSmpBuf, 2 * per * count)) {
            // The file ends before the length its header announces.
            deleteArrFunc(out);
            return nullptr;
        }
        if (per == 1) {
            for (std::int32_t i = 0; i < count; ++i) out[at + i] = sampleAt(TempSmpBuf, i);
        } else {
            for (std::int32_t i = 0; i < count; ++i)
                out[at + i] = (sampleAt(TempSmpBuf, 2 * i) + sampleAt(TempSmpBuf, 2 * i + 1)) >> 1;
        }
    }
    return out;
}

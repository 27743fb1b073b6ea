#include "Parlomat.h"

#include <string>

#include "Osp/Io/FileRoots.h"
#include "WavFile.h"
#include "fmk/GnoArray.h"

signed char* Parlomat::TempHdrBuf = nullptr;
signed char* Parlomat::TempSmpBuf = nullptr;

void Parlomat::static_ctor() {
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

bool Parlomat::save8KhzWav(std::int32_t* samples, Osp::Base::String* path) {
    if (!checkMemCardRemoved() || !checkEnoughSpace()) return false;
    if (!path || !samples || !TempHdrBuf || !TempSmpBuf) return false;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write)) return false;
    return WavFile::save8Khz(native, samples, arrLen(samples));
}

std::int32_t* Parlomat::loadWavTo8Khz(Osp::Base::String& path) {
    if (!checkMemCardRemoved()) return nullptr;
    if (!TempHdrBuf || !TempSmpBuf) return nullptr;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(path, native)) return nullptr;
    return WavFile::load8Khz(native);
}

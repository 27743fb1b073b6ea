#include "WavStore.h"

#include <string>

#include "Osp/Io/FileRoots.h"
#include "WavFile.h"
#include "fmk/GnoArray.h"

static_assert(WavStore::TEMP_HDR_LEN == WavFile::HEADER_SIZE && WavStore::TEMP_SMP_LEN == WavFile::BLOCK_BYTES,
              "the scratch buffers are WavFile's work buffers");

signed char* WavStore::TempHdrBuf = nullptr;
signed char* WavStore::TempSmpBuf = nullptr;

void WavStore::static_ctor() {
    deleteArrFunc(TempHdrBuf);
    deleteArrFunc(TempSmpBuf);
    TempHdrBuf = newArr<signed char>(TEMP_HDR_LEN);
    TempSmpBuf = newArr<signed char>(TEMP_SMP_LEN);
}

void WavStore::static_dtor() {
    deleteArrFunc(TempHdrBuf);
    deleteArrFunc(TempSmpBuf);
    TempHdrBuf = nullptr;
    TempSmpBuf = nullptr;
}

bool WavStore::save8KhzWav(std::int32_t* samples, Osp::Base::String* path) {
    if (!path || !samples || !TempHdrBuf || !TempSmpBuf) return false;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write)) return false;
    return WavFile::save(native, samples, arrLen(samples), 8000, WavFile::Buffers{TempHdrBuf, TempSmpBuf});
}

std::int32_t* WavStore::loadWavTo8Khz(Osp::Base::String& path) {
    if (!TempHdrBuf || !TempSmpBuf) return nullptr;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(path, native)) return nullptr;
    return WavFile::load8Khz(native, WavFile::Buffers{TempHdrBuf, TempSmpBuf});
}

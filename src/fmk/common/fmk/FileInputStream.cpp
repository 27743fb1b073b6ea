#include "fmk/FileInputStream.h"

#include "Osp/Io/File.h"
#include "fmk/GnoArray.h"

FileInputStream::FileInputStream(Osp::Base::String* path) { dynamic_ctor(path ? *path : Osp::Base::String()); }

FileInputStream::FileInputStream(const char* utf8Path) { dynamic_ctor(Osp::Base::String(utf8Path)); }

FileInputStream::~FileInputStream() { dynamic_dtor(); }

void FileInputStream::dynamic_ctor(const Osp::Base::String& path) {
    file = new Osp::Io::File();
    // A failed open is not reported here: the stream then reads -1 and has nothing available.
    file->Construct(path, "rb");
}

void FileInputStream::dynamic_dtor() {
    delete file;
    file = nullptr;
}

bool FileInputStream::isOpen() const { return file && file->IsOpen(); }

std::int32_t FileInputStream::read() {
    unsigned char b = 0;
    if (file->Read(&b, 1) != 1) return -1;
    return b;
}

std::int32_t FileInputStream::read(signed char* buffer, std::int32_t offset, std::int32_t count) {
    std::int32_t len = arrLen(buffer);
    if (!buffer || offset < 0 || offset > len || count <= 0) return -1;
    // Never read past the end of the array.
    if (count > len - offset) count = len - offset;
    std::int32_t n = file->Read(buffer + offset, count);
    return n > 0 ? n : -1;
}

std::int32_t FileInputStream::skip(std::int32_t n) {
    std::int32_t before = file->Tell();
    if (before < 0) return 0;
    // The platform lets a seek pass the end of the file; stop there, so that the result is
    // the number of bytes really skipped.
    if (n > 0) {
        std::int32_t left = available();
        if (n > left) n = left;
    }
    file->Seek(Osp::Io::FileSeekPosition::Current, n);
    std::int32_t after = file->Tell();
    return after < 0 ? 0 : after - before;
}

void FileInputStream::reset() { file->Seek(Osp::Io::FileSeekPosition::Begin, 0); }

std::int32_t FileInputStream::available() {
    std::int32_t here = file->Tell();
    if (here < 0) return 0;
    if (!file->Seek(Osp::Io::FileSeekPosition::End, 0)) return 0;
    std::int32_t end = file->Tell();
    file->Seek(Osp::Io::FileSeekPosition::Begin, here);
    return end > here ? end - here : 0;
}

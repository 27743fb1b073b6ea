/*
 * Replaces a file on the platform and writes bytes to it, measuring each result from the file
 * position and not from the size of the request. Both constructors open through dynamic_ctor,
 * which reports no failure, so isOpen is how a caller learns whether the file can be used.
 */
#include "fmk/FileOutputStream.h"

#include "Osp/Io/File.h"
#include "fmk/GnoArray.h"

FileOutputStream::FileOutputStream(const char* utf8Path) { dynamic_ctor(Osp::Base::String(utf8Path)); }

FileOutputStream::FileOutputStream(Osp::Base::String* path) { dynamic_ctor(path ? *path : Osp::Base::String()); }

FileOutputStream::~FileOutputStream() { dynamic_dtor(); }

void FileOutputStream::dynamic_ctor(const Osp::Base::String& path) {
    if (Osp::Io::File::IsFileExist(path)) Osp::Io::File::Remove(path);
    file = new Osp::Io::File();
    file->Construct(path, "wb+");
}

void FileOutputStream::dynamic_dtor() {
    if (file) file->Flush();
    delete file;
    file = nullptr;
}

bool FileOutputStream::isOpen() const { return file && file->IsOpen(); }

std::int32_t FileOutputStream::write(signed char b) {
    std::int32_t before = file->Tell();
    if (before < 0) return -1;
    if (file->Write(&b, 1) != 1) return -1;
    if (!file->Flush()) return -1;
    std::int32_t after = file->Tell();
    return after < 0 ? -1 : after - before;
}

std::int32_t FileOutputStream::write(signed char* buffer, std::int32_t offset, std::int32_t count) {
    std::int32_t len = arrLen(buffer);
    // An offset equal to the length passes: the count is then clipped to 0 and the call returns 0
    // after a flush. With 10 elements, offset 8 and count 5, two bytes are written. A negative
    // count survives the clipping and is refused below it.
    if (!buffer || offset < 0 || offset > len) return -1;
    if (count > len - offset) count = len - offset;
    if (count < 0) return -1;
    std::int32_t before = file->Tell();
    if (before < 0) return -1;
    // A short write (full disk) shows as a smaller growth of the position.
    if (count > 0 && file->Write(buffer + offset, count) < 0) return -1;
    if (!file->Flush()) return -1;
    std::int32_t after = file->Tell();
    return after < 0 ? -1 : after - before;
}

void FileOutputStream::flush() { file->Flush(); }

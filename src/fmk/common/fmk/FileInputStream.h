#pragma once
// Reads a platform file ("/Res/..." or "/Home/..."). A file that failed to open reads as -1
// and has 0 bytes available.

#include <cstdint>

#include "fmk/InputStream.h"

namespace Osp::Io {
class File;
}

class FileInputStream : public InputStream {
public:
    explicit FileInputStream(Osp::Base::String* path);
    explicit FileInputStream(const char* utf8Path);
    // Deletes (and so closes) the file.
    ~FileInputStream() override;

    using InputStream::read;
    std::int32_t read() override;
    // One platform read, clipped to the array; -1 when nothing came.
    std::int32_t read(signed char* buffer, std::int32_t offset, std::int32_t count) override;
    // Seeks forward, at most to the end of the file; returns how far the position moved.
    std::int32_t skip(std::int32_t n) override;
    // Back to the beginning of the file.
    void reset() override;
    // Bytes from the position to the end of the file.
    std::int32_t available() override;

    // True when the file opened.
    bool isOpen() const;

    Osp::Io::File* file; // owned

protected:
    void dynamic_ctor(const Osp::Base::String& path);
    void dynamic_dtor();
};

#pragma once
// Writes a new platform file (an existing one is deleted first). Every write is flushed, so the
// file is complete after each call. Writes return the growth of the file position, or -1.

#include <cstdint>

#include "fmk/OutputStream.h"

namespace Osp::Io {
class File;
}

class FileOutputStream : public OutputStream {
public:
    explicit FileOutputStream(const char* utf8Path);
    explicit FileOutputStream(Osp::Base::String* path);
    // Flushes, then deletes (and so closes) the file.
    ~FileOutputStream() override;

    using OutputStream::write;
    std::int32_t write(signed char b) override;
    // count is clipped to the end of the array; -1 for an offset outside it.
    std::int32_t write(signed char* buffer, std::int32_t offset, std::int32_t count) override;
    void flush() override;

    // True when the file opened.
    bool isOpen() const;

    Osp::Io::File* file; // owned

protected:
    void dynamic_ctor(const Osp::Base::String& path);
    void dynamic_dtor();
};

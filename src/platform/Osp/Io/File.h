#pragma once
// A file of the application, addressed by a virtual path under "/Res/" (resources, read only) or
// "/Home/" (the user's data folder). Paths that leave their root are refused (see FileRoots).

#include <cstdint>
#include <cstdio>
#include <string>

#include "Osp/Base/String.h"
#include "Osp/Io/FileAttributes.h"

namespace Osp::Io {

enum class FileSeekPosition { Begin, Current, End };

class File {
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the file with an fopen mode: "rb", "wb", "wb+", "r+b" or "ab" ("w+b", "rb+" and "a+b"
    // are accepted as the same), or "wb+x" ("w+bx"): created new, read and written, failing when
    // anything (a file, a link) is at the name already. A file already open is closed first.
    // Only a regular file is opened: the open never blocks (a pipe at the name is refused, not
    // waited on), and a mode that writes never follows a link at the name. False when the mode
    // or the path is refused or the file cannot be opened; errorNumber() then says why (EISDIR
    // for a folder, EINVAL for a pipe, a device or a socket, else the system's errno).
    bool Construct(const Osp::Base::String& path, const char* openMode);
    // The errno of the last failed Construct (0 after a success).
    int errorNumber() const { return errno_; }
    bool IsOpen() const { return file_ != nullptr; }

    // Bytes read; 0 at the end of the file; -1 on error or when not open.
    std::int32_t Read(void* buffer, std::int32_t size);
    // Bytes written; -1 on error or when not open.
    std::int32_t Write(const void* buffer, std::int32_t size);
    bool Seek(FileSeekPosition from, std::int32_t offset);
    // The current position; -1 on error or when not open.
    std::int32_t Tell() const;
    bool Flush();
    // Flush, then make the data durable (fsync).
    bool Sync();

    static bool Remove(const Osp::Base::String& path);
    // True for files and folders.
    static bool IsFileExist(const Osp::Base::String& path);
    static bool Rename(const Osp::Base::String& from, const Osp::Base::String& to);
    // The size, kind and modification time of a file or folder (a link is followed); false,
    // attributes untouched, when the path is refused or nothing is there.
    static bool GetAttributes(const Osp::Base::String& path, FileAttributes& attributes);
    // Copies a regular file through SafeFile: the copy is written to a temporary file beside the
    // destination and renamed over it only when complete, so a failed copy never leaves a cut
    // destination, and a destination that is not a regular file (a link, a device) is refused.
    // With failIfExist an existing destination makes the copy fail, also one that appears while
    // the copy is written (the last step never replaces). Copying a file onto itself is true.
    // On failure *reason, when given, says why in a few words (IoReason's, or SafeFile's).
    static bool Copy(const Osp::Base::String& from, const Osp::Base::String& to, bool failIfExist,
                     std::string* reason = nullptr);

private:
    enum class LastOp { None, Read, Write };
    bool prepare(LastOp op);

    std::FILE* file_ = nullptr;
    bool canRead_ = false;
    bool canWrite_ = false;
    LastOp last_ = LastOp::None;
    int errno_ = 0;
};

} // namespace Osp::Io

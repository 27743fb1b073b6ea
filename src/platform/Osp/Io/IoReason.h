#pragma once
// The words of the program's failure messages for an errno ("Cannot write PATH: the disk is
// full.", "cannot lock PATH: resource temporarily unavailable"), the same words wherever a
// failure is reported: every reader, writer and lock of the program takes them from here.
//
// Writes and creates (ofWrite) have words of their own for the faults a user can mend (a full
// disk, a folder that is not writable, a read-only file system); everything else, and any other
// errno of a write, says the system's sentence, begun in lower case and without its full stop, as
// the end of the caller's sentence. A missing file or folder is "there is no such file" in every
// case but a write, where it is the folder that is missing.

#include <string>

namespace Osp::Io {

class IoReason {
public:
    // A few words for the errno of a failed write or create: "the disk is full" (ENOSPC,
    // EDQUOT, EFBIG), "the folder is not writable" (EACCES, EPERM), "the file system is
    // read-only" (EROFS), "the folder does not exist" (ENOENT, ENOTDIR), "the name is too long"
    // (ENAMETOOLONG), "the disk reported an input/output error" (EIO), "the file could not be
    // written" (0); else as of().
    static std::string ofWrite(int errorNumber);
    // A few words for the errno of any other failed call (open, read, stat, lock, connect):
    // "there is no such file" (ENOENT, ENOTDIR), else the system's sentence as by asPart
    // ("permission denied"); "an unknown error" for 0.
    static std::string of(int errorNumber);
    // A sentence of the system or of a library as the end of one of ours: its first letter in
    // lower case, without its full stop or trailing spaces.
    static std::string asPart(std::string sentence);
};

} // namespace Osp::Io

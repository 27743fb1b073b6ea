/*
 * Turns an errno into a short phrase that can end a caller's sentence: ofWrite leaves codes
 * without words of its own to of, which passes the system's text through asPart.
 */
#include "Osp/Io/IoReason.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace Osp::Io {

std::string IoReason::ofWrite(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "the disk is full";
    case EACCES:
    case EPERM: return "the folder is not writable";
    case EROFS: return "the file system is read-only";
    case ENOENT:
    case ENOTDIR: return "the folder does not exist";
    case ENAMETOOLONG: return "the name is too long";
    case EIO: return "the disk reported an input/output error";
    case 0: return "the file could not be written";
    default: return of(e);
    }
}

std::string IoReason::of(int e) {
    switch (e) {
    case 0: return "an unknown error";
    case ENOENT:
    case ENOTDIR: return "there is no such file";
    default: return asPart(std::strerror(e));
    }
}

std::string IoReason::asPart(std::string s) {
    // The cast is needed because tolower is undefined for a negative char, as a byte of non-ASCII
    // text can be.
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    return s;
}

} // namespace Osp::Io

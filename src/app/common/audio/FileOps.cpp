/*
 * Wraps the platform's file calls for virtual paths and picks the names of new recordings. The
 * pointer overloads turn null into false and pass on to the reference ones; the folder-and-name
 * forms join both strings as they are, adding no slash. Saving takes two steps:
 * getNextAvailableName proposes a name from one directory listing without reserving it, and
 * copyAsNew then takes that name or reports it taken, so that the caller can ask for another.
 */
#include "FileOps.h"

#include <memory>
#include <vector>

#include "Osp/Io/Directory.h"
#include "Osp/Io/File.h"
#include "Osp/Io/FileRoots.h"
#include "Osp/Io/SafeFile.h"
#include "Osp/System/RuntimeInfo.h"

using Osp::Base::String;

String* FileOps::URI_PHONE_ROOT = nullptr;
String* FileOps::URI_MEM_CARD_ROOT = nullptr;
String* FileOps::exception = nullptr;

void FileOps::static_ctor() {
    URI_PHONE_ROOT = nullptr;
    URI_MEM_CARD_ROOT = nullptr;
    exception = new String();
}

void FileOps::static_dtor() {
    delete URI_PHONE_ROOT;
    delete URI_MEM_CARD_ROOT;
    delete exception;
    // The pointers are cleared because deleting null does nothing, so a second call finds nothing
    // to release.
    URI_PHONE_ROOT = URI_MEM_CARD_ROOT = exception = nullptr;
}

bool FileOps::exists(String& path) { return Osp::Io::File::IsFileExist(path); }

bool FileOps::exists(String* path) { return path && exists(*path); }

bool FileOps::exists(String* folder, String* name) {
    if (!folder || !name) return false;
    String p = *folder + *name;
    return exists(p);
}

bool FileOps::deleteFile(String& path) {
    if (!exists(path)) return false;
    return Osp::Io::File::Remove(path);
}

bool FileOps::deleteFile(String* path) { return path && deleteFile(*path); }

bool FileOps::deleteFile(String* folder, String* name) {
    if (!folder || !name) return false;
    String p = *folder + *name;
    return deleteFile(p);
}

bool FileOps::mkdir(String& path) {
    // Something that is there already counts only when it is a folder (a plain file of that
    // name is no place for the recordings).
    if (exists(path)) {
        Osp::Io::Directory dir;
        return dir.Construct(path);
    }
    return Osp::Io::Directory::Create(path, false);
}

bool FileOps::mkdir(String* path) { return path && mkdir(*path); }

bool FileOps::copy(String& from, String& to) { return Osp::Io::File::Copy(from, to, false); }

void (*FileOps::beforeCopyAsNew)(const String& to) = nullptr;

FileOps::CopyResult FileOps::copyAsNew(String& from, String& to, std::string* reason) {
    if (beforeCopyAsNew != nullptr) beforeCopyAsNew(to);
    if (Osp::Io::File::Copy(from, to, true, reason)) return COPY_DONE;
    // The destination is looked at only after the copy has failed. A check made beforehand would
    // miss a file that takes the name between the check and the copy.
    return exists(to) ? COPY_TAKEN : COPY_FAILED;
}

std::int32_t FileOps::removeLeftovers(String& folder) {
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(folder, native, Osp::Io::FileRoots::Access::Write)) return 0;
    return Osp::Io::SafeFile::removeLeftovers(native, ".wav");
}

// Fits a 64-bit figure into the 32-bit result: 5000000000 becomes 2147483647, while a failed query
// and a negative figure both become -1.
std::int32_t FileOps::availValue(const char* key) {
    std::int64_t v = 0;
    if (!Osp::System::RuntimeInfo::GetValue(String(key), v)) return -1;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < 0) return -1;
    return static_cast<std::int32_t>(v);
}

std::int32_t FileOps::getAvailMemCard() { return availValue("AvailableExternalStorage"); }

std::int32_t FileOps::getAvailPhone() { return availValue("AvailableInternalStorage"); }

String* FileOps::getNextAvailableName(String& folder, String& prefix, String& suffix) {
    Osp::Io::Directory dir;
    if (!dir.Construct(folder)) {
        // The folder is created under its name without the closing slash, "/Home/a/" as "/Home/a",
        // and then opened again under the name given.
        String bare = folder.EndsWith(String("/")) ? folder.SubString(0, folder.GetLength() - 1) : folder;
        if (!Osp::Io::Directory::Create(bare, false) || !dir.Construct(folder)) return nullptr;
    }
    std::unique_ptr<Osp::Io::DirEnumerator> entries(dir.ReadN());
    if (!entries) return nullptr;
    std::int32_t highest = -1;
    // One flag for each number from 0 to 99999. Five digits cannot give a larger value, so the
    // value read below is always a valid index.
    std::vector<bool> used(MAX_NUMBER + 1, false);
    const std::int32_t pl = prefix.GetLength();
    while (entries->MoveNext()) {
        const String& name = entries->GetCurrentDirEntry().GetName();
        if (!name.StartsWith(prefix) || !name.EndsWith(suffix)) continue;
        // Keeps the five CharAt calls inside the name. The suffix may still overlap the digits:
        // "rec_1.wav" has 9 characters and passes here, then fails at the dot.
        if (name.GetLength() < pl + NAME_DIGITS) continue;
        std::int32_t value = 0;
        bool digits = true;
        for (std::int32_t i = 0; i < NAME_DIGITS && digits; i++) {
            char16_t c = name.CharAt(pl + i);
            digits = c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        if (!digits) continue;
        // Numbering follows the highest number of the loose reading (rec_00007x.wav counts as 7);
        // a gap is taken only by the exact name, the one a save would write.
        if (value > highest) highest = value;
        if (name.GetLength() == pl + NAME_DIGITS + suffix.GetLength()) used[static_cast<std::size_t>(value)] = true;
    }
    // With no numbered file highest is still -1, so the first number is 0.
    std::int32_t next = highest + 1;
    if (next > MAX_NUMBER) {
        // Past the last number: the lowest free one, so that saving goes on while any is free.
        next = 0;
        while (next <= MAX_NUMBER && used[static_cast<std::size_t>(next)]) next++;
        if (next > MAX_NUMBER) return nullptr;
    }
    String number = String::FromInt(next);
    String* result = new String(prefix);
    // Pads to five digits: 42 gets three zeros, giving rec_00042.wav.
    for (std::int32_t i = number.GetLength(); i < NAME_DIGITS; i++) result->Append(u'0');
    result->Append(number).Append(suffix);
    return result;
}

bool FileOps::testWrite(String*, std::int32_t) { return false; }

void FileOps::setRoot() {}

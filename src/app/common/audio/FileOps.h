#pragma once
// The file-system operations the screens need: existence, deletion, folder creation, copying, free
// space and the numbering of saved recordings (rec_00000.wav, rec_00001.wav, ...). Paths are
// virtual ("/Home/..."); a folder path ends with "/" and the two-argument forms concatenate folder
// and name.

#include <cstdint>
#include <string>

#include "Osp/Base/String.h"

class FileOps {
public:
    virtual ~FileOps() = default;

    static void static_ctor();
    static void static_dtor();

    // Files and folders.
    static bool exists(Osp::Base::String& path);
    static bool exists(Osp::Base::String* path);
    static bool exists(Osp::Base::String* folder, Osp::Base::String* name);
    // False when the path does not exist or cannot be removed.
    static bool deleteFile(Osp::Base::String& path);
    static bool deleteFile(Osp::Base::String* path);
    static bool deleteFile(Osp::Base::String* folder, Osp::Base::String* name);
    // True when the folder exists already or was created (its parent must exist); false when
    // the path is taken by something that is not a folder.
    static bool mkdir(Osp::Base::String& path);
    static bool mkdir(Osp::Base::String* path);
    // Replaces the destination with a copy of the source. The copy is complete or not there: a
    // failed copy leaves the destination as it was.
    static bool copy(Osp::Base::String& from, Osp::Base::String& to);
    // Copies the source to a destination that must not exist: COPY_TAKEN when a file of that
    // name exists (before or at the moment the complete copy takes the name; it is never
    // replaced), COPY_FAILED when the copy cannot be made (nothing is left at the destination).
    enum CopyResult : std::int32_t { COPY_DONE = 0, COPY_TAKEN = 1, COPY_FAILED = 2 };
    // *reason, when given, says why a COPY_FAILED failed (the writer's words).
    static CopyResult copyAsNew(Osp::Base::String& from, Osp::Base::String& to, std::string* reason = nullptr);
    // For tests: when set, called with the destination just before copyAsNew copies, so that a
    // test can take the name at that moment, as another program saving at once would. Null in
    // the program.
    static void (*beforeCopyAsNew)(const Osp::Base::String& to);

    // Removes from the folder the temporary files of WAV writes that a killed run of the program
    // left ("rec_00000.wav.part<PID>.<N>" of no running process, Osp::Io::SafeFile); nothing
    // else. The number removed.
    static std::int32_t removeLeftovers(Osp::Base::String& folder);

    // Free bytes, at most 2147483647; -1 when the storage is not there (a desktop has no card).
    static std::int32_t getAvailMemCard();
    static std::int32_t getAvailPhone();

    // The next free name in the folder (a new string owned by the caller): prefix + five digits
    // + suffix, the number one above the highest in use, or, once 99999 is in use, the lowest
    // number not in use. A missing folder is created first. Null when the folder can be neither
    // read nor created, or when all 100000 numbers are in use. Only names of exactly prefix, five
    // digits and suffix count as in use. The name is free at the moment of the listing; a writer
    // takes it with copyAsNew and asks again if it has been taken meanwhile.
    static Osp::Base::String* getNextAvailableName(Osp::Base::String& folder, Osp::Base::String& prefix,
                                                   Osp::Base::String& suffix);

    // Always false; nothing calls it.
    static bool testWrite(Osp::Base::String* path, std::int32_t bytes);
    // Does nothing.
    static void setRoot();

    static constexpr std::int32_t NAME_DIGITS = 5;
    static constexpr std::int32_t MAX_NUMBER = 99999;

    // Never filled in (null); released at shut-down.
    static Osp::Base::String* URI_PHONE_ROOT;
    static Osp::Base::String* URI_MEM_CARD_ROOT;
    // Created empty, released at shut-down; nothing reads it.
    static Osp::Base::String* exception;

private:
    static std::int32_t availValue(const char* key);
};

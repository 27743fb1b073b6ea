#pragma once
// The saved takes of a folder: every file named "rec_" + five digits + ".wav", newest first, with
// what the list of saved recordings shows of each (its length and when it was saved) and
// whether it can be played at all.
//
// A take is damaged when its first 44 bytes are not the canonical header of a 16-bit mono PCM
// WAV file (at 8000 or 16000 Hz, 1 sample to MAX_SECONDS), or when the file is shorter than its
// header says; a damaged take is listed like the others, with length 0, and never played.
// Nothing here writes a file.

#include <cstdint>
#include <string>
#include <vector>

#include "Osp/Base/String.h"
#include "Osp/Io/FileAttributes.h"

class TakeList {
public:
    // The longest take called sound (saved takes are at most 20 s, but a file put there by hand
    // may be longer).
    static constexpr std::int32_t MAX_SECONDS = 3600;

    struct Take {
        Osp::Base::String name;  // "rec_00003.wav"
        std::int32_t number = 0; // 3
        std::int32_t lengthMs = 0;
        bool damaged = false;
        std::int64_t modified = 0; // seconds since 1970 (UTC)
        Osp::Io::LocalDateTime when;
    };

    // The takes of the virtual folder (ending in "/"), newest first: by modification time, the
    // higher number first between equal times. False, takes empty, when the folder cannot be
    // read; a folder without takes is true and empty.
    static bool list(const Osp::Base::String& folder, std::vector<Take>& takes);
    // Whether a virtual path is a playable take (see above); its length in lengthMs when it is.
    static bool probe(const Osp::Base::String& path, std::int32_t& lengthMs);
    // Whether name is exactly "rec_" + five digits + ".wav"; its number in number when it is.
    static bool isTakeName(const Osp::Base::String& name, std::int32_t& number);
};

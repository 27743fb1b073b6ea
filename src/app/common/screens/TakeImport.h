#pragma once
// Samples handed over by the host (a file dropped on the window, or opened with the
// application) becoming the current recording, and when that may happen. GameInterface hands
// its import calls on to these functions; they run on the application thread.

#include <cstdint>
#include <string>

class TakeImport {
public:
    // The longest recording, as the recording screen's time limit.
    static constexpr std::int32_t MAX_SECONDS = 20;

    // Why a file handed over could not be imported (the reader's kinds of failure).
    enum class Problem { Missing, Folder, Unreadable, Empty, NotAudio, Damaged };

    // What became of samples offered as the recording.
    enum class Outcome {
        Taken,    // accepted (or kept while the discard question is up)
        NotNow,   // not accepts(): the same samples may be offered again later
        TooShort, // too few to make one 8000 Hz sample (at 16000 Hz a lone sample)
        Refused,  // another rate, or the recording file cannot be written or read back
    };

    // Whether an import is taken now: the options or the play screen is current (also while it
    // plays: the playback stops), the scheduler runs and no question is up.
    static bool accepts();

    // Offers samples (mono, rate 8000 or 16000 Hz, at most MAX_SECONDS are used) as the current
    // recording, as if just recorded: written as the 16 kHz recording file in the data folder,
    // then post-processed like a fresh recording on the processing screen, which leads to the
    // play screen. cut (or more than MAX_SECONDS of samples): the file was longer; a notice says
    // that only the first seconds were kept, and its OK starts the processing. When the current
    // take has not been saved, the samples are kept and the discard question is asked first
    // (Taken; a No leaves everything as it was). Unless Taken, why holds the reason as the end
    // of a sentence that can be shown after the file's name ("it is too short: ...", "the
    // recording cannot be written to PATH: the disk is full"), and nothing is changed.
    static Outcome offer(const std::int16_t* samples, std::int32_t count, std::int32_t rate, std::string& why,
                         bool cut);

    // The import itself, without the checks and the question; false when the file cannot be
    // written or read back (a file error is shown then and the recording file is removed), with
    // the reason in *why when given.
    static bool take(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut,
                     std::string* why = nullptr);

    // Tells the user in the window that the file name (shown as given, usually without its
    // folder) was not imported and why: a notice over the current screen whose OK returns
    // there (to the play screen, not playing, when it was playing). Only while accepts();
    // false (nothing shown) otherwise.
    static bool showRefused(Problem why, const std::string& name);
};

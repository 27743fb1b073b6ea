// The quality setting: the options list's top row switches between Classic and Full and keeps the
// choice; at full quality a recording is made at 48000 Hz, an import keeps its own rate, and the
// effects' results and the saved files are at that rate.

#include "AppTestSupport.h"

using namespace apptest;

namespace {

// The rate and the sample count a WAV file's canonical header states.
struct Header {
    std::int32_t rate = 0, samples = 0;
};
Header headerOf(const std::vector<char>& b) {
    Header h;
    if (b.size() < 44) return h;
    auto le32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
                                         static_cast<std::uint8_t>(b[at + 2]) << 16 |
                                         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
    };
    h.rate = le32(24);
    h.samples = le32(40) / 2;
    return h;
}

// A tone at rate for seconds, 16-bit.
std::vector<std::int16_t> toneAt(std::int32_t rate, double seconds) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); i++)
        s[i] = static_cast<std::int16_t>(9000.0 * std::sin(2 * M_PI * 180.0 * static_cast<double>(i) / rate) +
                                         3000.0 * std::sin(2 * M_PI * 6100.0 * static_cast<double>(i) / rate));
    return s;
}

} // namespace

TEST_F(AppTest, TheQualityRowSwitchesAndIsKept) {
    startToOptions();
    EXPECT_FALSE(G::fullQuality);
    EXPECT_EQ(AudioDev::recRate, 16000);
    // The top row of the five: Quality, above Record (which keeps the focus).
    activateRow(-1, optionsRows());
    ASSERT_EQ(host->current(), G::stateOptions);
    EXPECT_TRUE(G::fullQuality);
    EXPECT_EQ(AudioDev::recRate, 48000);
    EXPECT_NE(settingsText().find("quality"), std::string::npos) << settingsText();
    EXPECT_TRUE(matchesRef(*host, "options-full"));
    // The next start reads it back.
    restart();
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateOptions);
    EXPECT_TRUE(G::fullQuality);
    // And back to Classic, also kept.
    activateRow(-1, optionsRows());
    EXPECT_FALSE(G::fullQuality);
    EXPECT_EQ(AudioDev::recRate, 16000);
    restart();
    host->advance(3000);
    EXPECT_FALSE(G::fullQuality);
}

TEST_F(AppTest, FullQualityRecordsAt48kHzAndSavesAtIt) {
    startToOptions();
    activateRow(-1, optionsRows()); // Full
    ASSERT_TRUE(G::fullQuality);
    record(1.0);
    ASSERT_EQ(host->current(), G::statePlay);
    const Header rec = headerOf(appBytes("PlmLastRec.wav"));
    EXPECT_EQ(rec.rate, 48000);
    EXPECT_GT(rec.samples, 40000);
    host->key(GameInterface::KEY_RIGHT); // Robot
    host->advance(1000);
    EXPECT_TRUE(playToEnd());
    const Header proc = headerOf(appBytes("PlmLastProc.wav"));
    EXPECT_EQ(proc.rate, 48000);
    EXPECT_EQ(proc.samples, rec.samples);
}

TEST_F(AppTest, AtFullQualityAnImportKeepsItsRateToTheSavedFile) {
    startToOptions();
    std::string why;
    // Classic refuses what full quality takes.
    std::vector<std::int16_t> tone = toneAt(44100, 1.5);
    const auto n = static_cast<std::int32_t>(tone.size());
    EXPECT_EQ(host->game()->offerRecording(tone.data(), n, 44100, why), GameInterface::Import::Refused);
    activateRow(-1, optionsRows()); // Full
    for (std::int32_t rate : {44100, 48000, 22050}) {
        SCOPED_TRACE(rate);
        tone = toneAt(rate, 1.5);
        const auto count = static_cast<std::int32_t>(tone.size());
        ASSERT_EQ(host->game()->offerRecording(tone.data(), count, rate, why), GameInterface::Import::Taken) << why;
        if (host->current() == G::stateAskDiscard) host->tap(LSK_X, SK_Y); // the take before goes: Yes
        host->advance(500);
        ASSERT_EQ(host->current(), G::statePlay);
        EXPECT_EQ(headerOf(appBytes("PlmLastRec.wav")).rate, rate);
        EXPECT_EQ(headerOf(appBytes("PlmLastRec.wav")).samples, count);
        EXPECT_TRUE(playToEnd());
        EXPECT_EQ(headerOf(appBytes("PlmLastProc.wav")).rate, rate);
        host->tap(LSK_X, SK_Y); // Options
        ASSERT_EQ(host->current(), G::stateOptions);
        activateRow(1, optionsRows()); // Save
        ASSERT_EQ(host->current(), G::stateSave);
        const std::string saved = host->game()->takeSavedPath();
        ASSERT_FALSE(saved.empty());
        const Header h = headerOf(fileBytes(saved));
        EXPECT_EQ(h.rate, rate);
        EXPECT_GT(h.samples, count * 9 / 10);
        host->tap(MSK_X, SK_Y); // OK
        host->advance(500);
        if (host->current() != G::stateOptions) host->tap(LSK_X, SK_Y);
        ASSERT_EQ(host->current(), G::stateOptions);
    }
    // A full-quality take back on the classic road: the effects run at 8000 Hz on it.
    activateRow(-1, optionsRows()); // Classic
    ASSERT_FALSE(G::fullQuality);
    host->tap(RSK_X, SK_Y); // Back to the play screen
    ASSERT_EQ(host->current(), G::statePlay);
    host->key(GameInterface::KEY_RIGHT);
    host->advance(1000);
    EXPECT_TRUE(playToEnd());
    const Header classic = headerOf(appBytes("PlmLastProc.wav"));
    EXPECT_EQ(classic.rate, 8000);
    EXPECT_NEAR(classic.samples, 12000, 2);
}

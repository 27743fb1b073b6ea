// The tuning of the pitch effects: the amount of High pitch and Low pitch in semitones on the Live
// screen (its - and + buttons and the host's pitch keys) and the Natural voice switch on the Live
// and the play screens, kept in the settings, and what the voice and the processed take then
// carry.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "fmk/GnoArray.h"
#include "resources/Res.h"
#include "screens/Fx.h"
#include "screens/Live.h"
#include "screens/PanelDraw.h"
#include "screens/Play.h"
#include "testhost/FakeLiveSession.h"
#include "voice/FxTable.h"
#include "voice/LiveTestUtil.h"
#include "voice/LiveVoice.h"
#include "voice/WavStore.h"
#include "voice/WpNaturalPitch.h"
#include "voice/WpPitchAndTimeStretch.h"

using namespace apptest;

namespace {

constexpr int RATE = Osp::Testhost::FakeLiveSession::kRate;
// The middle of the amount's buttons and of the Natural line on the Live screen.
constexpr int MINUS_X = Live::MINUS_X + Live::BUTTON_W / 2, PLUS_X = Live::PLUS_X + Live::BUTTON_W / 2;
constexpr int PITCH_Y = Live::PITCH_Y + 8, NATURAL_Y = Live::NATURAL_Y + 8;

// The fundamental of x by autocorrelation (the shortest lag between rate / hi and rate / lo that
// correlates nearly as well as the best, refined by a parabola through its neighbours).
double autocorrPitch(const std::vector<float>& x, double lo, double hi) {
    const int minLag = static_cast<int>(RATE / hi), maxLag = static_cast<int>(RATE / lo) + 1;
    const int n = static_cast<int>(x.size()) - maxLag - 1;
    std::vector<double> r(static_cast<std::size_t>(maxLag + 2), 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; lag++) {
        double s = 0, e0 = 0, e1 = 0;
        for (int i = 0; i < n; i++) {
            s += static_cast<double>(x[i]) * x[i + lag];
            e0 += static_cast<double>(x[i]) * x[i];
            e1 += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        r[lag] = e0 > 0 && e1 > 0 ? s / std::sqrt(e0 * e1) : 0.0;
    }
    // The first peak near the highest: multiples of the period correlate about as well.
    double top = 0;
    for (int lag = minLag; lag <= maxLag; lag++) top = std::max(top, r[lag]);
    int best = minLag;
    while (best < maxLag && !(r[best] >= 0.9 * top && r[best] >= r[best - 1] && r[best] >= r[best + 1])) best++;
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    const double den = a - 2 * b + c;
    return RATE / (best + (den != 0 ? 0.5 * (a - c) / den : 0.0));
}

std::vector<float> buzz(double f0, double seconds) { return livetest::buzz(f0, seconds, RATE); }

class AppVoiceTuningTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        startToOptions();
    }
    void openLive() { activateRow(optionsRows() - 1, optionsRows()); }
    LiveVoice* voice() { return static_cast<Live*>(G::stateLive)->voice; }
    // On the Live screen: the effect fx, through the command the desktop's shortcuts use.
    void liveEffect(std::int32_t fx) {
        std::string said;
        voice()->collect();
        ASSERT_TRUE(Live::remoteEffect(fx, said)) << said;
    }
    // The pitch the voice gives a buzz at 150 Hz, once a switch has had the time to end.
    double livePitch() {
        voice()->collect();
        host->live().feed(buzz(150.0, 0.4)); // warm-up and cross-fade of a switch
        voice()->collect();
        std::vector<float> out = host->live().feed(buzz(150.0, 0.5));
        return autocorrPitch(std::vector<float>(out.begin() + RATE / 10, out.end()), 50.0, 400.0);
    }
};

} // namespace

TEST_F(AppVoiceTuningTest, TheButtonsAndThePitchKeysStepTheAmountAroundTheDesignedFactor) {
    openLive();
    liveEffect(FxTable::HIGH_PITCH);
    host->advance(Live::UPDATE_MS);
    EXPECT_EQ(G::getSemitones(FxTable::HIGH_PITCH), 0);
    EXPECT_TRUE(matchesRef(*host, "live-high-pitch"));
    // x 1.8 lies between +10 and +11 semitones; the ends of the range hold.
    struct Step {
        const char* what;
        std::function<void(AppVoiceTuningTest&)> press;
        std::int32_t then;
    };
    auto tap = [](int x) { return [x](AppVoiceTuningTest& t) { t.host->tap(x, PITCH_Y); }; };
    auto key = [](int dir) { return [dir](AppVoiceTuningTest& t) { EXPECT_TRUE(t.host->game()->stepPitch(dir)); }; };
    const Step steps[] = {{"+", tap(PLUS_X), 11},   {"+", tap(PLUS_X), 12}, {"+ at the top", tap(PLUS_X), 12},
                          {"-", tap(MINUS_X), 11},  {"-", tap(MINUS_X), 0}, {"-", tap(MINUS_X), 10},
                          {"key down", key(-1), 9}, {"key up", key(1), 10}, {"key up", key(1), 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.press(*this);
        EXPECT_EQ(G::getSemitones(FxTable::HIGH_PITCH), s.then);
        EXPECT_EQ(voice()->voiceOf(FxTable::HIGH_PITCH).semitones, s.then);
        voice()->collect();
    }
    for (int i = 0; i < 12; i++) host->tap(MINUS_X, PITCH_Y);
    EXPECT_EQ(G::getSemitones(FxTable::HIGH_PITCH), 1);
    host->tap(PLUS_X, PITCH_Y); // +2
    host->advance(Live::UPDATE_MS);
    EXPECT_TRUE(matchesRef(*host, "live-high-pitch-semitones"));

    // Low pitch has its own amount, below x 0.75 from -5 down to an octave.
    liveEffect(FxTable::LOW_PITCH);
    EXPECT_EQ(G::getSemitones(FxTable::LOW_PITCH), 0);
    host->tap(MINUS_X, PITCH_Y);
    EXPECT_EQ(G::getSemitones(FxTable::LOW_PITCH), -5);
    for (int i = 0; i < 10; i++) host->tap(MINUS_X, PITCH_Y);
    EXPECT_EQ(G::getSemitones(FxTable::LOW_PITCH), -12);
    EXPECT_EQ(G::getSemitones(FxTable::HIGH_PITCH), 2);

    // An effect without an amount: the buttons' places and the keys change nothing.
    liveEffect(FxTable::ROBOT);
    host->tap(PLUS_X, PITCH_Y);
    EXPECT_TRUE(host->game()->stepPitch(1));
    EXPECT_EQ(voice()->voiceOf(FxTable::ROBOT).semitones, 0);
    EXPECT_EQ(G::getSemitones(FxTable::HIGH_PITCH), 2);
    EXPECT_EQ(G::getSemitones(FxTable::LOW_PITCH), -12);
    EXPECT_EQ(host->current(), G::stateLive);

    // Kept: the next start's voice has them from its first sample.
    host->tap(RSK_X, SK_Y);
    EXPECT_FALSE(host->game()->stepPitch(1)) << "the options screen has no amount";
    restart();
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateOptions);
    EXPECT_EQ(G::getSemitones(FxTable::HIGH_PITCH), 2);
    EXPECT_EQ(G::getSemitones(FxTable::LOW_PITCH), -12);
    openLive();
    EXPECT_EQ(voice()->voiceOf(FxTable::HIGH_PITCH).semitones, 2);
    EXPECT_EQ(voice()->voiceOf(FxTable::LOW_PITCH).semitones, -12);
}

TEST_F(AppVoiceTuningTest, TheVoiceCarriesTheChosenAmount) {
    openLive();
    // The designed factors first, then amounts set by the buttons: the measured pitch of a buzz at
    // 150 Hz within 1 % of 150 x the factor.
    struct Case {
        std::int32_t fx;
        int taps; // + taps (> 0) or - taps (< 0) from the amount before
        double factor;
    };
    const Case cases[] = {{FxTable::HIGH_PITCH, 0, 1.8},
                          {FxTable::HIGH_PITCH, -4, std::pow(2.0, 7 / 12.0)},
                          {FxTable::HIGH_PITCH, 6, 2.0}, // +7 to +10, x 1.8, +11, +12
                          {FxTable::LOW_PITCH, 0, 0.75},
                          {FxTable::LOW_PITCH, -8, 0.5},
                          {FxTable::LOW_PITCH, 13, std::pow(2.0, -1 / 12.0)}}; // up to -1 and no further
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FxTable::key(c.fx)) + " " + std::to_string(c.taps));
        liveEffect(c.fx);
        for (int i = 0; i < std::abs(c.taps); i++) {
            host->tap(c.taps > 0 ? PLUS_X : MINUS_X, PITCH_Y);
            voice()->collect();
        }
        const double f = livePitch();
        EXPECT_NEAR(f / 150.0, c.factor, 0.01 * c.factor) << f << " Hz";
    }
    // A command that switches the effect keeps its amount.
    liveEffect(FxTable::ROBOT);
    livePitch();
    liveEffect(FxTable::HIGH_PITCH);
    EXPECT_NEAR(livePitch() / 150.0, 2.0, 0.02);
}

TEST_F(AppVoiceTuningTest, TheNaturalSwitchOnTheLiveScreenIsKept) {
    openLive();
    liveEffect(FxTable::LOW_PITCH);
    EXPECT_FALSE(G::getNaturalVoice());
    host->tap(60, NATURAL_Y);
    EXPECT_TRUE(G::getNaturalVoice());
    EXPECT_TRUE(voice()->voiceOf(FxTable::LOW_PITCH).keepFormants);
    EXPECT_TRUE(voice()->voiceOf(FxTable::HIGH_PITCH).keepFormants);
    host->advance(Live::UPDATE_MS);
    EXPECT_TRUE(matchesRef(*host, "live-natural"));
    EXPECT_NE(settingsText().find("natural_voice=1"), std::string::npos) << settingsText();
    // The key switches it too; Robot has no Natural voice, so neither the line nor the key does.
    voice()->collect();
    EXPECT_TRUE(host->game()->toggleNatural());
    EXPECT_FALSE(G::getNaturalVoice());
    voice()->collect();
    EXPECT_TRUE(host->game()->toggleNatural());
    liveEffect(FxTable::ROBOT);
    host->tap(60, NATURAL_Y);
    host->game()->toggleNatural();
    EXPECT_TRUE(G::getNaturalVoice());
    EXPECT_FALSE(voice()->voiceOf(FxTable::ROBOT).keepFormants);

    host->tap(RSK_X, SK_Y);
    restart();
    host->advance(3000);
    EXPECT_TRUE(G::getNaturalVoice());
    openLive();
    EXPECT_TRUE(voice()->voiceOf(FxTable::HIGH_PITCH).keepFormants);
}

TEST_F(AppVoiceTuningTest, DamagedOrForeignSettingsLeaveTheDesignedVoice) {
    // Values no effect takes, or no number at all: the designed amount and the plain voice. The
    // other settings of the file stay as they were.
    const char* bad[] = {"high_pitch_semitones=13\nlow_pitch_semitones=3\nnatural_voice=2\n",
                         "high_pitch_semitones=-1\nlow_pitch_semitones=-13\nnatural_voice=yes\n",
                         "high_pitch_semitones=x\nlow_pitch_semitones=\nnatural_voice=-1\n"};
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        host.reset();
        std::ofstream(dir / "settings") << "lang=0\nmonitor_level=30\n" << b;
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        host->start();
        host->advance(3000);
        ASSERT_EQ(host->current(), G::stateOptions);
        EXPECT_EQ(G::getSemitones(FxTable::HIGH_PITCH), 0);
        EXPECT_EQ(G::getSemitones(FxTable::LOW_PITCH), 0);
        EXPECT_FALSE(G::getNaturalVoice());
        EXPECT_EQ(G::loadMonitorLevel(), 30);
        EXPECT_EQ(dynamic_cast<WpNaturalPitch*>(G::fxs[FxTable::HIGH_PITCH]->wavProc), nullptr);
    }
}

TEST_F(AppVoiceTuningTest, TheNaturalSwitchOnThePlayScreenRunsTheNaturalVoice) {
    record(2.0);
    ASSERT_EQ(host->current(), G::statePlay);
    // No effect has no switch: a tap where it would be and the key change nothing.
    int x, y, w, h;
    Play::naturalBox(x, y, w, h);
    host->tap(x + w / 2, y + h / 2);
    EXPECT_FALSE(host->game()->toggleNatural());
    EXPECT_FALSE(G::getNaturalVoice());

    // High pitch, played plain: the take through the plain effect.
    for (int i = 0; i < 3; i++) host->key(GameInterface::KEY_RIGHT);
    ASSERT_EQ(G::getCurrFx(), FxTable::HIGH_PITCH);
    EXPECT_TRUE(matchesRef(*host, "play-high-pitch"));
    EXPECT_TRUE(playToEnd());
    const std::vector<char> plain = appBytes("PlmLastProc.wav");
    EXPECT_FALSE(playToEnd()) << "the same voice again plays the same file";

    // Natural on: the next Play runs the effect anew, through the Natural voice.
    host->tap(x + w / 2, y + h / 2);
    EXPECT_TRUE(G::getNaturalVoice());
    EXPECT_NE(dynamic_cast<WpNaturalPitch*>(G::fxs[FxTable::HIGH_PITCH]->wavProc), nullptr);
    EXPECT_NE(dynamic_cast<WpNaturalPitch*>(G::fxs[FxTable::LOW_PITCH]->wavProc), nullptr);
    EXPECT_NE(dynamic_cast<WpPitchAndTimeStretch*>(G::fxs[FxTable::DRUNK]->wavProc), nullptr);
    EXPECT_TRUE(matchesRef(*host, "play-high-pitch-natural"));
    EXPECT_TRUE(playToEnd());
    const std::vector<char> natural = appBytes("PlmLastProc.wav");
    EXPECT_EQ(natural.size(), plain.size());
    EXPECT_NE(natural, plain);
    // The same as the effect table's Natural voice over the recording.
    {
        std::int32_t rate = 0;
        std::unique_ptr<std::int32_t[], void (*)(std::int32_t*)> take(G::loadLastRec(rate), [](std::int32_t* p) {
            if (p) deleteArrFunc(p);
        });
        ASSERT_NE(take, nullptr);
        FxVoice natural;
        natural.keepFormants = true;
        std::unique_ptr<WavProc> byHand(FxTable::createWavProc(FxTable::HIGH_PITCH, natural));
        ASSERT_NE(dynamic_cast<WpNaturalPitch*>(byHand.get()), nullptr);
        byHand->init(take.get(), rate);
        while (byHand->process() < 1024) {
        }
        std::int32_t* out = byHand->getResult();
        ASSERT_NE(out, nullptr);
        std::int32_t loadedRate = 0;
        std::unique_ptr<Osp::Base::String> processed(G::newProcessedPath());
        std::int32_t* file = WavStore::loadWav(*processed, loadedRate, true);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(arrLen(file), arrLen(out));
        EXPECT_TRUE(std::equal(out, out + arrLen(out), file));
        deleteArrFunc(file);
        deleteArrFunc(out);
    }

    // Off again, by the key: the plain file to the byte, as before.
    EXPECT_TRUE(host->game()->toggleNatural());
    EXPECT_FALSE(G::getNaturalVoice());
    EXPECT_TRUE(playToEnd());
    EXPECT_EQ(appBytes("PlmLastProc.wav"), plain);
}

TEST_F(AppVoiceTuningTest, TheLinesAndTheSwitchFitInEveryLanguage) {
    // The longest amounts of either effect beside the buttons, the Natural line on the panel, the
    // play screen's switch within the picture.
    const struct {
        std::int32_t fx, semitones;
    } amounts[] = {{FxTable::HIGH_PITCH, 0}, {FxTable::HIGH_PITCH, 10}, {FxTable::HIGH_PITCH, 1},
                   {FxTable::LOW_PITCH, 0},  {FxTable::LOW_PITCH, -12}, {FxTable::LOW_PITCH, -1}};
    for (std::int32_t lang = 0; lang < Res::LANG_COUNT; lang++) {
        Res::setCurrLangIndex(lang);
        for (const auto& a : amounts) {
            ASSERT_TRUE(G::setSemitones(a.fx, a.semitones));
            std::unique_ptr<Osp::Base::String> line(Live::pitchLine(a.fx));
            EXPECT_LT(Live::PANEL_X + 10 + PanelDraw::width(line.get(), G::fntSmall), Live::MINUS_X - 2)
                << lang << " " << a.semitones;
        }
        for (bool on : {false, true}) {
            G::setNaturalVoice(on);
            int x, y, w, h;
            Play::naturalBox(x, y, w, h);
            EXPECT_GE(x, 4) << lang;
            EXPECT_LE(w, 232) << lang;
        }
    }
    // One semitone is said in the singular.
    Res::setCurrLangIndex(0);
    G::setSemitones(FxTable::LOW_PITCH, -1);
    std::unique_ptr<Osp::Base::String> one(Live::pitchLine(FxTable::LOW_PITCH));
    EXPECT_EQ(*one, Osp::Base::String("Pitch: -1 semitone"));
    G::setSemitones(FxTable::HIGH_PITCH, 3);
    std::unique_ptr<Osp::Base::String> three(Live::pitchLine(FxTable::HIGH_PITCH));
    EXPECT_EQ(*three, Osp::Base::String("Pitch: +3 semitones"));
}

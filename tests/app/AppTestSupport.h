#pragma once
// The whole application in the headless test host: a fixture with a fresh data folder per test,
// a speech-like test signal, and screen pictures compared pixel for pixel with the committed
// references in tests/ref/.
//
// A mismatch names the first differing pixel (expected and actual colour) and writes the actual
// picture beside the reference as NAME.actual.png. PARLOMAT_UPDATE_REFS=1 writes the references
// anew instead; whoever does that looks at every changed picture before committing it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "AppTestHost.h"
#include "Osp/System/SettingInfo.h"
#include "audio/AudioDev.h"
#include "events/State.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "pixels/AppImage.h"
#include "png/PngFile.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "screens/G.h"
#include "screens/GameInterface.h"
#include "screens/MessageAndQuit.h"
#include "screens/SilentQuestion.h"
#include "screens/SkBar.h"
#include "voice/FxTable.h"

namespace apptest {

constexpr int W = GameInterface::PIC_W;
constexpr int H = GameInterface::PIC_H;

inline bool writePng(const std::string& path, const std::vector<std::uint32_t>& rgb) {
    std::string error;
    return rgb.size() == static_cast<std::size_t>(W) * H && PngFile::writeXrgb(path, rgb.data(), W, H, 1, error);
}

// The picture of an RGB or RGBA PNG as 0xRRGGBB; empty when it cannot be read.
inline std::vector<std::uint32_t> readPng(const std::string& path, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    std::vector<std::uint32_t> out;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    img.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return out;
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    out.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < out.size(); i++)
        out[i] = std::uint32_t(buf[i * 3]) << 16 | std::uint32_t(buf[i * 3 + 1]) << 8 | buf[i * 3 + 2];
    return out;
}

inline std::string hex(std::uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "#%06X", v & 0xFFFFFF);
    return b;
}

// Compares a picture (0xRRGGBB, W x H) with tests/ref/NAME.png.
inline ::testing::AssertionResult matchesRef(const std::vector<std::uint32_t>& actual, const std::string& name) {
    if (actual.size() != static_cast<std::size_t>(W) * H) return ::testing::AssertionFailure() << "no picture";
    std::string ref = std::string(PARLOMAT_REF_DIR) + "/" + name + ".png";
    const char* update = std::getenv("PARLOMAT_UPDATE_REFS");
    if (update != nullptr && std::string(update) == "1") {
        if (!writePng(ref, actual)) return ::testing::AssertionFailure() << "cannot write " << ref;
        return ::testing::AssertionSuccess();
    }
    std::string actualPath = std::string(PARLOMAT_REF_DIR) + "/" + name + ".actual.png";
    int w = 0, h = 0;
    std::vector<std::uint32_t> expected = readPng(ref, w, h);
    if (expected.empty() || w != W || h != H) {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure()
               << "no usable reference picture " << ref << " (actual written to " << actualPath << ")";
    }
    for (int i = 0; i < W * H; i++) {
        if (expected[i] != actual[i]) {
            writePng(actualPath, actual);
            return ::testing::AssertionFailure()
                   << name << ": first difference at (" << i % W << ", " << i / W << "): expected " << hex(expected[i])
                   << ", actual " << hex(actual[i]) << "; actual picture written to " << actualPath;
        }
    }
    std::filesystem::remove(actualPath);
    return ::testing::AssertionSuccess();
}

// Compares the host's picture with tests/ref/NAME.png.
inline ::testing::AssertionResult matchesRef(const Osp::Testhost::AppTestHost& host, const std::string& name) {
    return matchesRef(host.picture(), name);
}

// The back buffer as the picture would show it: each ARGB pixel cut to RGB565 and widened again
// as the host widens its picture.
inline std::vector<std::uint32_t> backBufferPicture() {
    AppImage* scr = Tf::getScreen();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(W) * H);
    for (std::size_t i = 0; i < out.size(); i++) {
        std::uint32_t p = scr->pixels[i];
        std::uint32_t r = (p >> 19) & 0x1F, g = (p >> 10) & 0x3F, b = (p >> 3) & 0x1F;
        out[i] = ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
    }
    return out;
}

// The code of the error screen that is current, or -1 when another screen is.
inline int errorCode() {
    auto* m = dynamic_cast<MessageAndQuit*>(State::currState);
    return m != nullptr ? m->code : -1;
}

struct Labels {
    std::int32_t lsk, msk, rsk;
    bool operator==(const Labels& o) const { return lsk == o.lsk && msk == o.msk && rsk == o.rsk; }
};
inline Labels labels() { return {SkBar::strLsk, SkBar::strMsk, SkBar::strRsk}; }
inline std::ostream& operator<<(std::ostream& os, const Labels& l) {
    return os << "{" << l.lsk << ", " << l.msk << ", " << l.rsk << "}";
}

// The text of a string id in the current language.
inline std::string text(std::int32_t id) {
    Osp::Base::String* s = Res::getStr(id);
    return s != nullptr ? s->ToUtf8() : std::string();
}

// A voiced, speech-like signal at 16 kHz: a 120 Hz buzz through a moving formant, in syllables.
inline std::vector<std::int16_t> speech16k(double seconds) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * 16000));
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); i++) {
        double t = static_cast<double>(i) / 16000.0;
        double f0 = 120 + 20 * std::sin(2 * M_PI * 0.7 * t);
        phase += f0 / 16000.0;
        double env = 0.5 + 0.5 * std::sin(2 * M_PI * 3.0 * t);
        double v = 0;
        for (int k = 1; k <= 12; k++) {
            double fk = k * f0;
            double formant = std::exp(-std::pow((fk - 700 - 300 * std::sin(2 * M_PI * 0.5 * t)) / 250.0, 2));
            v += (0.3 + formant) / k * std::sin(2 * M_PI * k * phase);
        }
        s[i] = static_cast<std::int16_t>(std::lround(6000 * env * v));
    }
    return s;
}

inline std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// HOME set to a folder for the life of the object, then back as it was.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& home) {
        const char* old = std::getenv("HOME");
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() {
        if (had_)
            ::setenv("HOME", old_.c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

// Logical points of the soft keys and the menu rows.
constexpr int SK_Y = 304;
// The rows of the options list below the Quality row at its top (which moves the list up by one
// row, so that rowY(i, n) of the rows below it hits the same places): Record, Help, Language, My
// recordings, Live; with a recording Save after Record.
constexpr int OPTIONS_ROWS = 5;
constexpr int OPTIONS_ROWS_SAVE = 6;
constexpr int LSK_X = 40, MSK_X = 120, RSK_X = 200;

class AppTest : public ::testing::Test {
public: // open to the tables of cases that drive the fixture
    void SetUp() override {
        // A new process for every test: the canvas flags that outlive the application object
        // start cleared, and the phone is not silent unless a test says so.
        SilentQuestion::asked = false;
        SilentQuestion::mayAsk = false;
        AudioDev::isSilent = false;
        Osp::System::SettingInfo::SetSilentMode(false);
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("parlomat-app-" + std::to_string(::getpid()) + "-" + t->test_suite_name() + "-" + t->name());
        std::filesystem::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
    }
    void TearDown() override {
        host.reset();
        Osp::System::SettingInfo::ResetSilentMode();
        std::filesystem::remove_all(dir);
    }

    // The application ends and starts again on the same data folder (settings included).
    void restart() {
        host.reset();
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        host->start();
    }
    bool has(const std::string& name) const { return std::filesystem::exists(host->appFile(name)); }
    std::vector<char> appBytes(const std::string& name) const { return fileBytes(host->appFile(name)); }
    std::string settingsText() const {
        std::vector<char> b = fileBytes(dir / "settings");
        return std::string(b.begin(), b.end());
    }
    // First start up to the play screen with a recording of the given length, stopped by Stop.
    void startToPlay(double seconds = 2.0) {
        startToOptions();
        record(seconds);
        ASSERT_EQ(host->current(), G::statePlay);
    }
    // On the play screen: Play, then wait for the end of the sound. True when a processing job
    // was made for it.
    bool playToEnd() {
        State* job = G::stateProcess;
        host->tap(MSK_X, SK_Y);
        bool processed = G::stateProcess != job;
        EXPECT_EQ(host->current(), G::statePlaying);
        for (int i = 0; i < 600 && host->current() == G::statePlaying; i++) host->advance(100);
        EXPECT_EQ(host->current(), G::statePlay);
        return processed;
    }
    // Taps the middle soft key without letting the loop run.
    void pressMskOnly() {
        host->game()->pointerPressed(MSK_X, SK_Y);
        host->game()->pointerReleased(MSK_X, SK_Y);
    }

    // The centre of menu row i of a list of n rows.
    static int rowY(int i, int n) {
        int rh = 15; // the medium font's line height
        int y = H - 32 - ((rh + 12) * n + 23);
        return y + 16 + (rh + 12) * i + rh / 2;
    }
    void tapRow(int i, int n) { host->tap(120, rowY(i, n)); }
    void activateRow(int i, int n) {
        tapRow(i, n);
        tapRow(i, n);
    }
    // First start up to the options screen, in English.
    void startToOptions() {
        host->start();
        ASSERT_EQ(host->current(), G::stateFirstLang);
        host->tap(MSK_X, SK_Y);
        ASSERT_EQ(host->current(), G::stateSplash);
        host->advance(3000);
        ASSERT_EQ(host->current(), G::stateOptions);
    }
    // From the options screen: record seconds of the microphone and stop (or let it time out).
    void record(double seconds, bool stop = true) {
        host->setMicrophone(speech16k(seconds + 1));
        activateRow(0, optionsRows());
        ASSERT_EQ(host->current(), G::stateRecord);
        host->tap(MSK_X, SK_Y);
        ASSERT_EQ(host->current(), G::stateRecording);
        host->advance(static_cast<std::int32_t>(seconds * 1000));
        if (stop) host->tap(MSK_X, SK_Y);
        host->advance(20);
    }
    int optionsRows() const {
        return std::filesystem::exists(host->appFile("PlmLastRec.wav")) ? OPTIONS_ROWS_SAVE : OPTIONS_ROWS;
    }

    std::filesystem::path dir;
    std::unique_ptr<Osp::Testhost::AppTestHost> host;
};

// The drags every effect picker answers alike (the play and the Live screens): horizontal drags
// in moves of 10 px, msPerMove apart (0: all at one moment, a flick), and how many stops they
// move the selection (+ towards the next effect).
struct PickerDrag {
    int x1, x2, y;
    int msPerMove;
    int steps;
    const char* what;
};
inline const std::vector<PickerDrag>& pickerDrags() {
    static const std::vector<PickerDrag> drags = {
        {170, 70, 250, 0, 1, "100 px to the left, anywhere: next"},
        {70, 170, 250, 0, -1, "100 px to the right: previous"},
        {170, 71, 250, 0, 0, "99 px off the picture: nothing"},
        {170, 71, 100, 50, 1, "99 px of the picture, slowly: past a third of the width"},
        {170, 80, 100, 50, 1, "90 px of the picture to the left, slowly: next"},
        {80, 170, 100, 50, -1, "and to the right: previous"},
        {150, 70, 100, 50, 1, "exactly a third"},
        {70, 149, 100, 50, 0, "one short of a third, slowly: slides back"},
        {120, 140, 100, 0, -1, "a flick of 20 px to the right: previous"},
        {140, 120, 100, 0, 1, "and to the left: next"},
        {120, 113, 100, 0, 0, "7 px is no flick"},
        {120, 120, 100, 0, 0, "a tap in the picture"},
    };
    return drags;
}

// Plays a picker drag on host; a slow drag rests 200 ms before the release.
inline void dragInSteps(Osp::Testhost::AppTestHost& host, const PickerDrag& d) {
    GameInterface* gi = host.game();
    gi->pointerPressed(d.x1, d.y);
    int dir = d.x2 > d.x1 ? 1 : -1;
    for (int x = d.x1; x != d.x2;) {
        x = dir * (d.x2 - x) > 10 ? x + 10 * dir : d.x2;
        if (d.msPerMove) host.advance(d.msPerMove);
        gi->pointerDragged(x, d.y);
        host.settle();
    }
    if (d.msPerMove) host.advance(200);
    gi->pointerReleased(d.x2, d.y);
    host.settle();
}

// The effect steps stops away from fx (+ towards the next, wrapping round): every effect is a
// stop, or with liveOnly those that can run live.
inline int stepEffects(int fx, int steps, bool liveOnly) {
    const int n = FxTable::COUNT;
    for (int k = 0; k < (steps < 0 ? -steps : steps); k++) {
        do {
            fx = ((steps < 0 ? fx - 1 : fx + 1) % n + n) % n;
        } while (liveOnly && !FxTable::availableLive(fx));
    }
    return fx;
}

} // namespace apptest

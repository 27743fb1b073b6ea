// The real parlomat binary, headless: SDL's dummy video driver and its disk audio driver, the
// microphone fed from a recorded English sentence (tests/data/speech-16k-mono.raw: raw 16 kHz
// mono signed 16-bit, made with
//   espeak-ng -v en -s 160 -w s.wav "Hello, this is Parlomat speaking."
//   sox s.wav -r 16000 -c 1 -b 16 -e signed-integer -L -t raw speech-16k-mono.raw),
// driven by a --script of taps. The disk driver runs in real time, so a run lasts as long as
// its script waits.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "png/PngFile.h"
#include "screens/GameInterface.h"
#include "support/ReadOnlyFolder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("parlomat-e2e-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        home = dir / "home";
        env = {{"SDL_VIDEODRIVER", "dummy"},
               {"SDL_AUDIODRIVER", "disk"},
               {"SDL_DISKAUDIOFILEIN", std::string(PARLOMAT_TEST_DATA) + "/speech-16k-mono.raw"},
               {"SDL_DISKAUDIOFILE", (dir / "played.raw").string()}};
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!HasFailure()) fs::remove_all(dir);
    }

    void writeScript(const std::string& text) { std::ofstream(dir / "script.txt") << text; }
    static std::string script(const char* name) {
        return std::string(PARLOMAT_SOURCE_DIR) + "/tests/host/scripts/" + name;
    }

    // Starts parlomat in the test's folder with the arguments (after --home DIR) and the
    // environment above.
    void start(std::vector<std::string> args) { pid = spawn(std::move(args)); }
    // The same for another instance beside the first: its output goes to stdout-TAG.txt and
    // stderr-TAG.txt.
    pid_t spawn(std::vector<std::string> args, const std::string& tag = "") {
        args.insert(args.begin(), {PARLOMAT_BIN, "--home", home.string()});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (char** e = environ; *e; e++) {
            std::string kv = *e, key = kv.substr(0, kv.find('='));
            if (!env.count(key) && key != "PARLOMAT_HOME" && key != "PARLOMAT_SILENT") envText.push_back(kv);
        }
        // An empty value leaves the variable out altogether.
        for (auto& [k, v] : env)
            if (!v.empty()) envText.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string suffix = tag.empty() ? ".txt" : "-" + tag + ".txt";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
        posix_spawn_file_actions_addopen(&fa, 1, (dir / ("stdout" + suffix)).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&fa, 2, (dir / ("stderr" + suffix)).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t p = -1;
        EXPECT_EQ(posix_spawn(&p, PARLOMAT_BIN, &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        return p;
    }
    // The exit status of another instance (-1 when it was killed or had to be killed).
    static int finish(pid_t p) {
        int st = 0;
        for (int i = 0; waitpid(p, &st, WNOHANG) != p; i++) {
            if (i > 2400) {
                kill(p, SIGKILL);
                waitpid(p, &st, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    // Waits until the file exists or the program has ended (false then). The bound only keeps
    // a broken build from hanging the test run.
    bool waitForFile(const fs::path& p) {
        for (int i = 0; i < 2400; i++) {
            if (fs::exists(p)) return true;
            int st;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                status = st;
                return fs::exists(p);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The exit status of the program (-1 when it was killed or had to be killed).
    int finish() {
        if (pid > 0) {
            int st = 0, i = 0;
            while (waitpid(pid, &st, WNOHANG) != pid) {
                if (++i > 2400) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &st, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            pid = -1;
            status = st;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out() const { return readAll(dir / "stdout.txt"); }
    std::string err() const { return readAll(dir / "stderr.txt"); }

    fs::path dir, home;
    std::map<std::string, std::string> env;
    pid_t pid = -1;
    int status = 0;
};

// The picture of a PNG file reduced to RGB565 (how the application's pixels are held).
std::vector<std::uint16_t> png565(const fs::path& p) {
    std::string data = readAll(p);
    std::vector<std::uint32_t> argb;
    std::int32_t w = 0, h = 0;
    std::vector<std::uint16_t> out;
    if (!PngFile::decodeArgb(reinterpret_cast<const unsigned char*>(data.data()), data.size(), argb, w, h) ||
        w != GameInterface::PIC_W || h != GameInterface::PIC_H)
        return out;
    for (std::uint32_t c : argb)
        out.push_back(static_cast<std::uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F)));
    return out;
}

} // namespace

TEST_F(EndToEnd, FirstStartRecordPlayAnEffectSave) {
    start({"--script", script("record-play-save.txt")});
    ASSERT_TRUE(waitForFile(dir / "final.png")) << err();
    fs::path folder = home / "Parlomat";
    std::string processed = readAll(folder / "PlmLastProc.wav");
    kill(pid, SIGTERM); // the same clean end as closing the window, with the shells' status
    EXPECT_EQ(finish(), 128 + SIGTERM) << err();

    std::string saved = readAll(folder / "rec_00000.wav");
    EXPECT_GT(saved.size(), 44u + 8000); // more than a second of sound at 8 kHz
    EXPECT_EQ(saved, processed);
    EXPECT_EQ(out(), (folder / "rec_00000.wav").string() + "\n");
    EXPECT_FALSE(fs::exists(folder / "PlmLastProc.wav")); // the temporary files went at the end
    EXPECT_FALSE(fs::exists(folder / "PlmLastRec.wav"));
    EXPECT_GT(fs::file_size(dir / "played.raw"), 16000u); // the speaker got the effect

    std::vector<std::uint16_t> ref = png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref/play.png");
    std::vector<std::uint16_t> shot = png565(dir / "final.png");
    ASSERT_EQ(ref.size(), static_cast<std::size_t>(GameInterface::PIC_W * GameInterface::PIC_H))
        << "tests/ref/play.png";
    ASSERT_EQ(shot.size(), ref.size());
    for (std::size_t i = 0; i < ref.size(); i++)
        ASSERT_EQ(shot[i], ref[i]) << "first difference at (" << i % GameInterface::PIC_W << ", "
                                   << i / GameInterface::PIC_W << "); the picture is " << (dir / "final.png");
}

TEST_F(EndToEnd, NoSoundDeviceIsSaidAtStartAndAtRecordAndTheApplicationGoesOn) {
    env["SDL_AUDIODRIVER"] = "no-such-driver";
    start({"--script", script("no-sound-device.txt")});
    EXPECT_EQ(finish(), 0) << err();
    EXPECT_NE(err().find("no sound system"), std::string::npos) << err();
    EXPECT_NE(err().find("parlomat: No sound device was found"), std::string::npos) << err();
    EXPECT_NE(err().find("parlomat: Cannot use the sound device"), std::string::npos) << err();
    const struct {
        const char* shot;
        const char* ref;
    } pictures[] = {{"notice.png", "no-sound-device.png"}, {"options.png", "options.png"}};
    for (const auto& p : pictures) {
        std::vector<std::uint16_t> ref = png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref" / p.ref);
        ASSERT_FALSE(ref.empty()) << p.ref;
        EXPECT_TRUE(png565(dir / p.shot) == ref) << p.shot;
    }
    EXPECT_TRUE(fs::exists(dir / "error.png"));
    EXPECT_FALSE(fs::exists(home / "Parlomat" / "PlmLastRec.wav"));
}

TEST_F(EndToEnd, AMinimisedWindowGoesOnRecordingAndClosingAsksAboutTheTake) {
    start({"--script", script("minimize-while-recording.txt")});
    ASSERT_TRUE(waitForFile(dir / "play.png")) << err();
    fs::path rec = home / "Parlomat" / "PlmLastRec.wav";
    ASSERT_TRUE(fs::exists(rec)) << err();
    // Stopped 3.8 s after the start, post-processed at 8 kHz: the minimised time is in it.
    EXPECT_GT(fs::file_size(rec), 44u + 2 * 8000 * 3) << err();
    std::vector<std::uint16_t> play = png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref/play.png");
    EXPECT_TRUE(png565(dir / "play.png") == play) << "the play screen: " << (dir / "play.png");
    ASSERT_TRUE(waitForFile(dir / "question.png")) << err();
    std::vector<std::uint16_t> question = png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref/discard.png");
    EXPECT_TRUE(png565(dir / "question.png") == question) << "the question: " << (dir / "question.png");
    EXPECT_EQ(finish(), 0) << err(); // Yes ended it
    EXPECT_FALSE(fs::exists(rec));
}

TEST_F(EndToEnd, FailuresBeforeTheStartAreClearAndChangeNothing) {
    struct Case {
        const char* script;
        const char* videoDriver;
        int status;
        const char* message;
    } cases[] = {
        {"wait 10\ntap 1 2 3\n", "dummy", 2, "script.txt: line 2: tap takes 2 numbers"},
        {"quit\n", "no-such-display", 1, "cannot open a window: no display"},
        // No desktop at all: SDL would fall back to a driver that shows nothing.
        {"quit\n", "", 1, "cannot open a window: no display"},
    };
    for (const Case& c : cases) {
        env["SDL_VIDEODRIVER"] = c.videoDriver;
        env["DISPLAY"] = "";
        env["WAYLAND_DISPLAY"] = "";
        writeScript(c.script);
        start({"--script", (dir / "script.txt").string()});
        EXPECT_EQ(finish(), c.status) << c.message;
        EXPECT_NE(err().find(c.message), std::string::npos) << err();
        EXPECT_FALSE(fs::exists(home / "settings")) << c.message;
        EXPECT_FALSE(fs::exists(home / "Parlomat")) << c.message;
    }
}

TEST_F(EndToEnd, LifeCycleStepsReachTheApplication) {
    struct Case {
        std::vector<std::string> args;
        const char* steps;
        const char* ref;
    } cases[] = {
        // Minimised while recording: the recording screen gives way to the options.
        {{},
         "tap 120 153\ntap 120 153\nwait 300\ntap 120 304\nwait 1500\nbackground\nwait 500\nforeground\n",
         "options"},
        // In silent mode the options screen asks whether to play sound anyway.
        {{"--silent"}, "", "silent"},
    };
    for (const Case& c : cases) {
        fs::remove_all(home);
        writeScript(std::string("wait 200\ntap 120 153\ntap 120 153\nwait 4000\n") + c.steps +
                    "wait 500\nscreenshot shot.png\nquit\n");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--script", (dir / "script.txt").string()});
        start(args);
        EXPECT_EQ(finish(), 0) << err();
        std::vector<std::uint16_t> ref =
            png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref" / (std::string(c.ref) + ".png"));
        ASSERT_FALSE(ref.empty()) << c.ref;
        EXPECT_TRUE(png565(dir / "shot.png") == ref) << c.ref;
    }
}

// The test sentence as a 16 kHz WAV file.
void writeSpeechWav(const fs::path& p) {
    std::string pcm = readAll(std::string(PARLOMAT_TEST_DATA) + "/speech-16k-mono.raw");
    auto le = [](std::uint32_t v, int n) {
        std::string b;
        for (int i = 0; i < n; i++) b += static_cast<char>(v >> (8 * i));
        return b;
    };
    std::ofstream(p, std::ios::binary) << "RIFF" << le(36 + static_cast<std::uint32_t>(pcm.size()), 4) << "WAVEfmt "
                                       << le(16, 4) << le(1, 2) << le(1, 2) << le(16000, 4) << le(32000, 4) << le(2, 2)
                                       << le(16, 2) << "data" << le(static_cast<std::uint32_t>(pcm.size()), 4) << pcm;
}

// The "key value..." lines of a script's window step.
std::map<std::string, std::string> windowInfo(const fs::path& p) {
    std::map<std::string, std::string> m;
    std::istringstream in(readAll(p));
    for (std::string line; std::getline(in, line);) {
        std::size_t sp = line.find(' ');
        if (sp != std::string::npos) m[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return m;
}

TEST_F(EndToEnd, AnImportedFileBecomesTheRecording) {
    writeSpeechWav(dir / "speech.wav");
    struct Case {
        std::vector<std::string> args;
        const char* steps;
    } cases[] = {
        {{"--import", "speech.wav"}, ""}, // taken as soon as the options screen shows
        // Dropped on the window: refused while the first-language list is up, taken on the
        // options screen.
        {{}, "drop speech.wav\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(home);
        writeScript(std::string("wait 200\ndrop speech.wav\n") + "tap 120 153\ntap 120 153\nwait 4000\n" + c.steps +
                    "wait 1500\nscreenshot play.png\n" // imported, post-processed
                    "quit\nwait 300\nkey lsk\n");      // the take was never saved: F1 answers Yes
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--script", (dir / "script.txt").string()});
        start(args);
        EXPECT_EQ(finish(), 0) << err();
        EXPECT_NE(err().find("speech.wav not imported"), std::string::npos) << err(); // the early drop
        EXPECT_NE(err().find("imported speech.wav"), std::string::npos) << err();
        std::vector<std::uint16_t> ref = png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref/play.png");
        ASSERT_FALSE(ref.empty()) << "tests/ref/play.png";
        EXPECT_TRUE(png565(dir / "play.png") == ref) << "the play screen, No effect: " << (dir / "play.png");
    }
}

TEST_F(EndToEnd, TheDesktopEntryOpensTheFileItIsGiven) {
    // "Open with Parlomat" in a file manager: the entry's Exec line with %f the file.
    writeSpeechWav(dir / "speech.wav");
    std::ifstream entry(std::string(PARLOMAT_SOURCE_DIR) + "/data/org.parlomat.Parlomat.desktop");
    std::string exec;
    for (std::string line; std::getline(entry, line) && line.rfind("[Desktop Action", 0) != 0;)
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    std::istringstream words(exec);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w == "%f" ? (dir / "speech.wav").string() : w);
    ASSERT_GE(args.size(), 2u) << exec;
    ASSERT_EQ(args[0], "parlomat") << exec;
    args.erase(args.begin());
    // Closing asks about the take (never saved): Enter and Escape answer No (the play screen
    // again), Y answers Yes.
    writeScript("wait 200\ntap 120 153\ntap 120 153\nwait 4000\nwait 1500\nscreenshot play.png\nquit\nwait 300\n"
                "press Return\nwait 300\nscreenshot no1.png\nquit\nwait 300\npress Escape\nwait 300\n"
                "screenshot no2.png\nquit\nwait 300\npress Y\nwait 60000\n");
    args.insert(args.end(), {"--script", (dir / "script.txt").string()});
    start(args);
    EXPECT_EQ(finish(), 0) << err();
    EXPECT_NE(err().find("imported " + (dir / "speech.wav").string()), std::string::npos) << err();
    std::vector<std::uint16_t> ref = png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref/play.png");
    ASSERT_FALSE(ref.empty());
    EXPECT_TRUE(png565(dir / "play.png") == ref) << "the play screen with the file: " << (dir / "play.png");
    for (const char* no : {"no1.png", "no2.png"}) EXPECT_TRUE(png565(dir / no) == ref) << "after No: " << (dir / no);
}

TEST_F(EndToEnd, TheNKeySwitchesTheNaturalVoiceWhereTheEffectHasOne) {
    // On No effect N does nothing; on High pitch it switches the Natural voice, kept in the
    // settings; in the discard question it still answers No. Page Up has no amount to step there.
    writeSpeechWav(dir / "speech.wav");
    writeScript("wait 200\ntap 120 153\ntap 120 153\nwait 4000\nwait 1500\npress N\nwait 200\n"
                "key right\nwait 700\nkey right\nwait 700\nkey right\nwait 700\nscreenshot plain.png\n"
                "press N\nwait 300\npress PageUp\nwait 200\nscreenshot natural.png\n"
                "quit\nwait 300\npress N\nwait 300\nscreenshot no.png\nquit\nwait 300\npress Y\nwait 60000\n");
    start({"--script", (dir / "script.txt").string(), (dir / "speech.wav").string()});
    EXPECT_EQ(finish(), 0) << err();
    const fs::path refs = fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref";
    EXPECT_TRUE(png565(dir / "plain.png") == png565(refs / "play-high-pitch.png")) << (dir / "plain.png");
    EXPECT_TRUE(png565(dir / "natural.png") == png565(refs / "play-high-pitch-natural.png")) << (dir / "natural.png");
    EXPECT_TRUE(png565(dir / "no.png") == png565(refs / "play-high-pitch-natural.png")) << (dir / "no.png");
    EXPECT_NE(readAll(home / "settings").find("natural_voice=1"), std::string::npos) << readAll(home / "settings");
}

TEST_F(EndToEnd, TheWindowHintsItsMinimumSizeAndF11SwitchesFullscreenAndBack) {
    writeScript("wait 300\nwindow w0.txt\nscreenshot s0.png\n"
                "press F11\nwait 300\nwindow w1.txt\nscreenshot s1.png\n"
                "press F11\nwait 300\nwindow w2.txt\nquit\n");
    start({"--script", (dir / "script.txt").string()});
    EXPECT_EQ(finish(), 0) << err();
    std::map<std::string, std::string> w0 = windowInfo(dir / "w0.txt"), w1 = windowInfo(dir / "w1.txt"),
                                       w2 = windowInfo(dir / "w2.txt");
    // The dummy display (1024 x 768) has room for twice the picture; the window manager is told
    // it may not make the window smaller than the picture once.
    EXPECT_EQ(w0["size"], "480 640");
    EXPECT_EQ(w0["minimum"], "240 320");
    EXPECT_EQ(w0["fullscreen"], "0");
    EXPECT_EQ(w1["fullscreen"], "1");
    EXPECT_EQ(w2["fullscreen"], "0");
    EXPECT_EQ(w2["minimum"], "240 320");
    // The picture itself is the same: fullscreen only places it (letterboxed) on a larger area.
    EXPECT_FALSE(png565(dir / "s0.png").empty());
    EXPECT_TRUE(png565(dir / "s0.png") == png565(dir / "s1.png"));
}

// A change made by time alone reaches the window: the volume overlay's going is presented a
// second after the key, with no input after it.
TEST_F(EndToEnd, TheVolumeOverlayGoesFromTheWindowByItself) {
    env["PARLOMAT_FRAME_LOG"] = (dir / "frames.txt").string();
    writeScript("wait 500\npress =\nwait 2500\nquit\n");
    start({"--script", (dir / "script.txt").string()});
    EXPECT_EQ(finish(), 0) << err();
    struct Line {
        double ms;
        std::string what;
        bool overlayRows; // a present that covers a row of the overlay (y 30..97)
    };
    std::vector<Line> lines;
    std::istringstream in(readAll(dir / "frames.txt"));
    for (std::string text; std::getline(in, text);) {
        std::istringstream l(text);
        Line line{0, "", false};
        l >> line.ms >> line.what;
        for (std::string r; l >> r;) {
            int x = 0, y = 0, w = 0, h = 0;
            if (r == "whole" || (std::sscanf(r.c_str(), "%d,%d,%dx%d", &x, &y, &w, &h) == 4 && y < 98 && y + h > 30))
                line.overlayRows = true;
        }
        lines.push_back(line);
    }
    std::size_t k = 0;
    while (k < lines.size() && lines[k].what != "key") k++;
    ASSERT_LT(k, lines.size()) << readAll(dir / "frames.txt");
    double keyMs = lines[k].ms;
    std::vector<double> presents; // after the key, over the overlay's rows
    for (std::size_t i = k + 1; i < lines.size(); i++) {
        EXPECT_EQ(lines[i].what, "present") << "no input after the key: " << readAll(dir / "frames.txt");
        if (lines[i].overlayRows) presents.push_back(lines[i].ms - keyMs);
    }
    // Shown at once, then gone after its second (and not before).
    ASSERT_EQ(presents.size(), 2u) << readAll(dir / "frames.txt");
    EXPECT_LT(presents[0], 500.0);
    EXPECT_GE(presents[1], 1000.0 - 1);
}

TEST_F(EndToEnd, SignalsEndCleanlyWithTheShellsStatus) {
    writeSpeechWav(dir / "speech.wav");
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* steps;
    } cases[] = {
        {"an imported take", {"speech.wav"}, ""},
        {"while recording", {}, "wait 4000\ntap 120 153\ntap 120 153\nwait 300\ntap 120 304\n"},
    };
    for (const auto& c : cases) {
        writeScript(std::string("wait 200\ntap 120 153\ntap 120 153\n") + c.steps + "wait 60000\n");
        for (int sig : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(sig));
            fs::remove_all(home);
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--script", (dir / "script.txt").string()});
            start(args);
            ASSERT_TRUE(waitForFile(home / "Parlomat" / "PlmLastRec.wav")) << err();
            kill(pid, sig);
            EXPECT_EQ(finish(), 128 + sig) << err();
            EXPECT_FALSE(fs::exists(home / "Parlomat" / "PlmLastRec.wav")); // the same clean end
        }
    }
}

TEST_F(EndToEnd, AnUnreadableImportIsReportedAndChangesNothing) {
    std::ofstream(dir / "damaged.wav") << "RIFF\x10\0\0\0WAVEjunk";
    // A canonical header with the rate 0, which libsndfile refuses with a sentence of its own.
    const char rate0[] =
        "RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\0\0\0\0\0\0\0\0\x02\0\x10\0data\x04\0\0\0\x10\x27\x10\x27";
    std::ofstream(dir / "rate0.wav", std::ios::binary).write(rate0, sizeof rate0 - 1);
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"missing.wav", "there is no such file."}, Case{"damaged.wav", "it is not a readable audio file"},
          Case{"rate0.wav", "it announces a sample rate of 0 Hz; only 1 Hz to 768 kHz can be read."}}) {
        const char* file = c.file;
        writeScript("wait 300\nscreenshot first.png\nquit\n");
        start({"--import", file, "--script", (dir / "script.txt").string()});
        EXPECT_EQ(finish(), 0) << err();
        // The file named once, then the reason.
        EXPECT_NE(err().find(std::string("parlomat: cannot import ") + file + ": " + c.reason), std::string::npos)
            << err();
        EXPECT_EQ(err().find(file), err().rfind(file)) << err();
        EXPECT_TRUE(fs::exists(dir / "first.png"));
        EXPECT_FALSE(fs::exists(home / "Parlomat" / "PlmLastRec.wav"));
        fs::remove(dir / "first.png");
    }
}

// A file read but too short for a recording: refused with its reason once the options screen
// could take it, not kept pending without a word.
TEST_F(EndToEnd, AnImportTooShortIsRefusedWithItsReason) {
    const char oneSample[] = "RIFF\x26\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\x3e\0\0\0\x7d\0\0\x02\0\x10\0"
                             "data\x02\0\0\0\x10\x27";
    std::ofstream(dir / "one.wav", std::ios::binary).write(oneSample, sizeof oneSample - 1);
    writeScript("wait 200\ntap 120 153\ntap 120 153\nwait 3500\nwait 300\nscreenshot options.png\nquit\n");
    start({"--import", "one.wav", "--script", (dir / "script.txt").string()});
    EXPECT_EQ(finish(), 0) << err();
    EXPECT_NE(err().find("cannot import one.wav: it is too short: 1 sample at 16000 Hz"), std::string::npos) << err();
    EXPECT_FALSE(fs::exists(home / "Parlomat" / "PlmLastRec.wav"));
    // The window says so too, over the options screen.
    std::vector<std::uint16_t> ref = png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref/options.png");
    EXPECT_FALSE(png565(dir / "options.png") == ref) << (dir / "options.png");
}

// A long run of steps without waits (here 90,000 taps) still ends at a signal between two
// steps: the screenshot after them is never taken, and the program ends cleanly.
TEST_F(EndToEnd, ASignalEndsAScriptBetweenTwoSteps) {
    std::string text = "wait 300\nscreenshot started.png\n";
    for (int i = 0; i < 90000; i++) text += "tap 5 5\n";
    writeScript(text + "screenshot late.png\nwait 600000\nquit\n");
    start({"--script", (dir / "script.txt").string()});
    ASSERT_TRUE(waitForFile(dir / "started.png")) << err();
    kill(pid, SIGTERM);
    EXPECT_EQ(finish(), 128 + SIGTERM) << err(); // after the clean shut-down
    EXPECT_FALSE(fs::exists(dir / "late.png"));
    EXPECT_FALSE(fs::exists(home / "Parlomat" / "PlmLastRec.wav"));
}

// Two instances on one data folder: the second is turned away before it touches anything,
// whenever it comes (at the first start, while the first records, after it saved), and once
// the first has ended the folder is free again. Started at the same moment, exactly one runs.
TEST_F(EndToEnd, ASecondInstanceOnTheSameFolderIsTurnedAway) {
    const fs::path folder = home / "Parlomat";
    writeScript("wait 100\nquit\n");
    const std::string quick = (dir / "script.txt").string();
    auto turnedAway = [&](const char* when) {
        pid_t second = spawn({"--script", quick}, "second");
        EXPECT_EQ(finish(second), 1) << when;
        std::string e = readAll(dir / "stderr-second.txt");
        EXPECT_NE(e.find("parlomat: Parlomat is already running with the data folder " + home.string() + " (process " +
                         std::to_string(pid) + ")"),
                  std::string::npos)
            << when << ": " << e;
        EXPECT_EQ(readAll(dir / "stdout-second.txt"), "") << when;
    };
    start({"--script", script("record-play-save.txt")});
    ASSERT_TRUE(waitForFile(home / ".lock")) << err();
    turnedAway("at the first start");
    ASSERT_TRUE(waitForFile(folder / "PlmLastRec.wav")) << err();
    turnedAway("while the first records");
    ASSERT_TRUE(waitForFile(dir / "final.png")) << err();
    turnedAway("after the first saved");
    const std::string processed = readAll(folder / "PlmLastProc.wav");
    kill(pid, SIGTERM);
    EXPECT_EQ(finish(), 128 + SIGTERM) << err();
    EXPECT_EQ(readAll(folder / "rec_00000.wav"), processed); // the first one's take, untouched
    EXPECT_EQ(out(), (folder / "rec_00000.wav").string() + "\n");
    EXPECT_FALSE(fs::exists(folder / "rec_00001.wav"));

    // Free again, and at the same moment only one of two (each staying long enough to be met).
    EXPECT_EQ(finish(spawn({"--script", quick}, "second")), 0) << readAll(dir / "stderr-second.txt");
    std::ofstream(dir / "stay.txt") << "wait 1500\nquit\n";
    const std::string stay = (dir / "stay.txt").string();
    for (int round = 0; round < 3; round++) {
        pid_t a = spawn({"--script", stay}, "a"), b = spawn({"--script", stay}, "b");
        int sa = finish(a), sb = finish(b);
        EXPECT_EQ(std::min(sa, sb), 0) << "round " << round;
        EXPECT_EQ(std::max(sa, sb), 1) << "round " << round;
        std::string turned = readAll(dir / (sa == 1 ? "stderr-a.txt" : "stderr-b.txt"));
        EXPECT_NE(turned.find("already running"), std::string::npos) << turned;
    }
}

// Resources that cannot be used are said on standard error: a resource folder that is missing
// or not Parlomat's stops the start; a damaged picture or font is named once, with its reason.
TEST_F(EndToEnd, ResourceProblemsAreSaid) {
    writeScript("wait 600\nquit\n");
    fs::create_directories(dir / "empty-res");
    for (const char* res : {"no-such-res", "empty-res"}) {
        env["PARLOMAT_RES"] = (dir / res).string();
        start({"--script", (dir / "script.txt").string()});
        EXPECT_EQ(finish(), 1) << res;
        const std::string said =
            std::string(res) == "empty-res"
                ? "the resource folder " + (dir / res).string() + " (PARLOMAT_RES) holds no bmf15.bmf"
                : "PARLOMAT_RES names " + (dir / res).string() + ", which is not a folder";
        EXPECT_NE(err().find(said), std::string::npos) << err();
    }
    // Every picture cut short, the small font cut inside its characters.
    fs::copy(fs::path(PARLOMAT_SOURCE_DIR) / "Res", dir / "res", fs::copy_options::recursive);
    for (const auto& e : fs::directory_iterator(dir / "res"))
        if (e.path().extension() == ".png" || e.path().filename() == "bmf13.bmf") fs::resize_file(e.path(), 60);
    env["PARLOMAT_RES"] = (dir / "res").string();
    start({"--script", (dir / "script.txt").string()});
    EXPECT_EQ(finish(), 0) << err();
    const std::string e = err();
    EXPECT_NE(
        e.find("parlomat: cannot load the font /Res/bmf13.bmf (" + (dir / "res/bmf13.bmf").string() + "): it ends "),
        std::string::npos)
        << e;
    std::map<std::string, int> said;
    for (std::size_t at = 0; (at = e.find("parlomat: cannot load the picture /Res/", at)) != std::string::npos; at++)
        said[e.substr(at, e.find(' ', at + 35) - at)]++;
    EXPECT_GT(said.size(), 3u) << e;
    for (const auto& [line, n] : said) EXPECT_EQ(n, 1) << line;
}

TEST_F(EndToEnd, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--version"}, 0, "parlomat ", ""},
        {{"--help"}, 0, "usage: parlomat", ""},
        {{"--list-devices"}, 0, "capture devices (--input)", ""},
        {{"--frobnicate"}, 2, "", "unknown option: --frobnicate"},
        {{"--input", "No Such Microphone"}, 2, "", "no capture device named \"No Such Microphone\""},
    };
    for (const Case& c : cases) {
        start(c.args);
        EXPECT_EQ(finish(), c.status) << c.args[0];
        EXPECT_NE(out().find(c.out), std::string::npos) << out();
        EXPECT_NE(err().find(c.err), std::string::npos) << err();
    }
    // Listing the devices draws nothing: it needs no resources.
    env["PARLOMAT_RES"] = (dir / "no-such-folder").string();
    start({"--list-devices"});
    EXPECT_EQ(finish(), 0) << err();
    EXPECT_NE(out().find("capture devices (--input)"), std::string::npos) << out();
}

// The mouse wheel through SDL's queue: on the first-language list it moves the focus (and the
// focused language takes effect), Enter keeps it.
TEST_F(EndToEnd, TheWheelMovesTheRows) {
    env["PARLOMAT_FRAME_LOG"] = (dir / "frames.txt").string();
    writeScript("wait 300\nwheel -2\nwait 300\npress Return\nwait 300\nquit\n");
    start({"--script", (dir / "script.txt").string()});
    EXPECT_EQ(finish(), 0) << err();
    EXPECT_NE(readAll(home / "settings").find("lang=2"), std::string::npos) << readAll(home / "settings"); // Español
    EXPECT_NE(readAll(dir / "frames.txt").find(" wheel"), std::string::npos);
}

// A lock that cannot be taken fails closed: the second Parlomat it would have missed could
// delete the first one's take at its start. Whatever lies at .lock (a folder, a link, a pipe,
// a hard link to a file elsewhere) or a folder where it cannot be made, the program says why,
// exits with 1 and touches nothing: the take of the folder stays, the file a link or a hard link
// leads to keeps its bytes, no settings are written.
TEST_F(EndToEnd, ALockThatCannotBeTakenStopsTheStartAndTouchesNothing) {
    enum class At { Folder, Link, DanglingLink, HardLink, Pipe, Unwritable };
    const struct {
        At at;
        const char* said;
    } cases[] = {
        {At::Folder, "it is a folder, not a file"},     {At::Link, "it is a link, not a file"},
        {At::DanglingLink, "it is a link, not a file"}, {At::HardLink, "it has other names (hard links) elsewhere"},
        {At::Pipe, "it is not a regular file"},         {At::Unwritable, "the folder or the file is not writable"},
    };
    writeScript("wait 100\nquit\n");
    const fs::path other = dir / "other.txt";
    const std::string otherText = "a file of the user's, not a lock\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        fs::remove_all(home);
        fs::create_directories(home / "Parlomat");
        std::ofstream(home / "Parlomat" / "PlmLastRec.wav") << "the take of the Parlomat that holds the folder";
        std::ofstream(other) << otherText;
        const fs::path lock = home / ".lock";
        std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
        switch (c.at) {
        case At::Folder: fs::create_directory(lock); break;
        case At::Link: fs::create_symlink(other, lock); break;
        case At::DanglingLink: fs::create_symlink(dir / "nowhere", lock); break;
        case At::HardLink: fs::create_hard_link(other, lock); break;
        case At::Pipe: ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); break;
        case At::Unwritable:
            readOnly = std::make_unique<testsupport::ReadOnlyFolder>(home.string());
            if (!readOnly->active) continue; // neither permissions nor attributes stop this user here
            break;
        }
        start({"--script", (dir / "script.txt").string()});
        EXPECT_EQ(finish(), 1) << err();
        readOnly.reset();
        EXPECT_NE(err().find("parlomat: Parlomat cannot use the lock file " + lock.string() + ": " + c.said),
                  std::string::npos)
            << err();
        EXPECT_NE(err().find("could not be noticed, so this one does not start."), std::string::npos) << err();
        EXPECT_EQ(readAll(home / "Parlomat" / "PlmLastRec.wav"), "the take of the Parlomat that holds the folder");
        EXPECT_EQ(readAll(other), otherText);
        EXPECT_FALSE(fs::exists(home / "settings"));
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        EXPECT_EQ(out(), "");
    }
}

// Killed while recording (kill -9: no clean-up at all), the take is not lost: the next start
// asks whether to keep it, and Yes makes it the recording, post-processed as a fresh one.
TEST_F(EndToEnd, ATakeLeftByAKillIsOfferedBackAtTheNextStart) {
    const fs::path rec = home / "Parlomat" / "PlmLastRec.wav";
    writeScript("wait 200\ntap 120 153\ntap 120 153\nwait 4000\ntap 120 153\ntap 120 153\nwait 300\n"
                "tap 120 304\nwait 600000\n");
    start({"--script", (dir / "script.txt").string()});
    for (int i = 0; i < 2400 && !(fs::exists(rec) && fs::file_size(rec) > 44 + 32000); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(fs::file_size(rec), 44u + 32000) << err();
    kill(pid, SIGKILL);
    finish();
    writeScript("wait 3800\nscreenshot question.png\ntap 40 304\nwait 2500\nscreenshot play.png\n"
                "quit\nwait 300\nkey lsk\n"); // never saved: closing asks, F1 answers Yes
    start({"--script", (dir / "script.txt").string()});
    EXPECT_EQ(finish(), 0) << err();
    const struct {
        const char* shot;
        const char* ref;
    } pictures[] = {{"question.png", "keep-take.png"}, {"play.png", "play.png"}};
    for (const auto& p : pictures) {
        std::vector<std::uint16_t> ref = png565(fs::path(PARLOMAT_SOURCE_DIR) / "tests/ref" / p.ref);
        ASSERT_FALSE(ref.empty()) << p.ref;
        EXPECT_TRUE(png565(dir / p.shot) == ref) << p.shot;
    }
}

// A pipe where a regular file is meant (a file to import, given or dropped; a resource) never
// holds the loop: it is refused with its reason, the application goes on, and a signal ends it
// at once with the shells' status.
TEST_F(EndToEnd, PipesWhereAFileIsMeantAreRefusedAndASignalStillEndsTheProgram) {
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    fs::copy(fs::path(PARLOMAT_SOURCE_DIR) / "Res", dir / "res", fs::copy_options::recursive);
    for (const char* res : {"splash_top.png", "bmf13.bmf"}) {
        fs::remove(dir / "res" / res);
        ASSERT_EQ(::mkfifo((dir / "res" / res).c_str(), 0600), 0);
    }
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* steps;
        std::vector<std::string> said;
    } cases[] = {
        {"a file to open", {"fifo.wav"}, "", {"cannot import fifo.wav: it is not a regular file"}},
        {"--import", {"--import", "fifo.wav"}, "", {"cannot import fifo.wav: it is not a regular file"}},
        {"a drop", {}, "drop fifo.wav\n", {"cannot import fifo.wav: it is not a regular file"}},
        {"resources", {}, "", {"/Res/splash_top.png", "/Res/bmf13.bmf", "it is not a regular file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::remove(dir / "up.png");
        env["PARLOMAT_RES"] = std::string(c.what) == "resources" ? (dir / "res").string() : "";
        writeScript(std::string("wait 200\ntap 120 153\ntap 120 153\nwait 4000\n") + c.steps +
                    "wait 300\nscreenshot up.png\nwait 600000\n");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--script", (dir / "script.txt").string()});
        start(args);
        ASSERT_TRUE(waitForFile(dir / "up.png")) << err(); // the loop runs
        kill(pid, SIGTERM);
        EXPECT_EQ(finish(), 128 + SIGTERM) << err();
        for (const std::string& s : c.said) EXPECT_NE(err().find(s), std::string::npos) << s << "\n" << err();
    }
}

#ifdef PARLOMAT_AUDIOCHECK_BIN
// The sound check writes through the safe path too: a file to play that is not a regular file
// is refused at once, a link planted at its copy's name in the data folder is not followed (the
// file it leads to keeps its bytes), and a recording goes to a name of its own, so that a take
// of the application in the same folder is never touched; nothing of its own stays behind.
TEST_F(EndToEnd, TheSoundCheckWritesNothingThroughALinkAndLeavesTheTakeAlone) {
    writeSpeechWav(dir / "speech.wav");
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    const fs::path folder = home / "Parlomat";
    const fs::path victim = dir / "victim.txt";
    auto check = [&](std::vector<std::string> args) {
        std::vector<std::string> all = {PARLOMAT_AUDIOCHECK_BIN, "--home", home.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText = {
            "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=" + std::string(PARLOMAT_TEST_DATA) + "/speech-16k-mono.raw",
            "SDL_DISKAUDIOFILE=" + (dir / "played.raw").string()};
        std::vector<char*> envp;
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
        posix_spawn_file_actions_addopen(&fa, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        pid_t p = -1;
        EXPECT_EQ(posix_spawn(&p, all[0].c_str(), &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        return finish(p);
    };
    fs::create_directories(folder);
    std::ofstream(folder / "PlmLastRec.wav") << "the application's take";
    std::ofstream(victim) << "a file of the user's";
    fs::create_symlink(victim, folder / "audiocheck.wav");
    EXPECT_EQ(check({"--play", "speech.wav"}), 1);
    EXPECT_NE(err().find("cannot write " + (folder / "audiocheck.wav").string() + ": it is a link"), std::string::npos)
        << err();
    EXPECT_EQ(readAll(victim), "a file of the user's");
    fs::remove(folder / "audiocheck.wav");

    EXPECT_EQ(check({"--play", "pipe.wav"}), 1); // returns at once: nothing waits for a writer
    EXPECT_NE(err().find("cannot read pipe.wav: it is not a regular file"), std::string::npos) << err();

    EXPECT_EQ(check({"--play", "speech.wav"}), 0) << err();
    EXPECT_EQ(check({"--seconds", "1"}), 0) << err();
    EXPECT_EQ(readAll(folder / "PlmLastRec.wav"), "the application's take");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"PlmLastRec.wav"});
}
#endif

// A data folder that cannot be had ends the program before anything is asked (no language
// list, no settings written), names the folder and why in the window and on standard error, and
// exits with 1; what is in the way is left as it is.
TEST_F(EndToEnd, AFolderThatCannotBeMadeEndsTheStartWithItsCause) {
    enum class Way { HomeIsAFile, FileAtTheFolder, PipeAtTheFolder, LinkAtTheFolder };
    const struct {
        const char* what;
        Way way;
    } cases[] = {
        {"the data folder is a file", Way::HomeIsAFile},
        {"a file at Parlomat/", Way::FileAtTheFolder},
        {"a pipe at Parlomat/", Way::PipeAtTheFolder},
        {"a link at Parlomat/ to a folder elsewhere", Way::LinkAtTheFolder},
    };
    writeScript("wait 300\nscreenshot shown.png\ntap 120 304\nwait 60000\n"); // OK ends it
    const std::string cause = "Something that is not a folder is in the way (a file, a link or a pipe).";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::remove_all(dir / "elsewhere");
        fs::create_directories(dir / "elsewhere");
        fs::path folder = home / "Parlomat";
        switch (c.way) {
        case Way::HomeIsAFile: std::ofstream(home) << "a file"; break;
        case Way::FileAtTheFolder:
            fs::create_directories(home);
            std::ofstream(folder) << "a file";
            break;
        case Way::PipeAtTheFolder:
            fs::create_directories(home);
            ASSERT_EQ(::mkfifo(folder.c_str(), 0600), 0);
            break;
        case Way::LinkAtTheFolder:
            fs::create_directories(home);
            fs::create_directory_symlink(dir / "elsewhere", folder);
            break;
        }
        start({"--script", (dir / "script.txt").string()});
        EXPECT_EQ(finish(), 1) << err();
        EXPECT_NE(err().find("parlomat: Cannot create the folder " + folder.string() + ". " + cause +
                             " The application will end."),
                  std::string::npos)
            << err();
        EXPECT_TRUE(fs::exists(dir / "shown.png")); // the window said it
        EXPECT_FALSE(fs::exists(home / "settings"));
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
        EXPECT_EQ(out(), "");
    }
}

// The main font is checked as the folder is: one that does not parse (empty, random bytes) stops
// the start with its name and reason, as a missing one does, instead of every text drawn as
// boxes.
TEST_F(EndToEnd, ADamagedMainFontStopsTheStartAsAMissingOneDoes) {
    writeScript("wait 300\nquit\n");
    fs::copy(fs::path(PARLOMAT_SOURCE_DIR) / "Res", dir / "res", fs::copy_options::recursive);
    env["PARLOMAT_RES"] = (dir / "res").string();
    for (const std::string& bytes : {std::string(), std::string("\x13\x37 not a font of this program, not at all")}) {
        std::ofstream(dir / "res" / "bmf15.bmf", std::ios::binary | std::ios::trunc) << bytes;
        fs::remove_all(home);
        start({"--script", (dir / "script.txt").string()});
        EXPECT_EQ(finish(), 1) << err();
        EXPECT_NE(err().find("parlomat: the main font " + (dir / "res").string() +
                             "/bmf15.bmf (PARLOMAT_RES) cannot "
                             "be used: "),
                  std::string::npos)
            << err();
        EXPECT_FALSE(fs::exists(home / "settings"));
    }
}

// The box a second Parlomat shows on a real display ("already running") runs a loop of its own,
// which SDL's quit event never reaches: SIGINT and SIGTERM end the program there at once, as
// their default does, since it holds nothing yet. On a private X server (Xvfb).
TEST_F(EndToEnd, TheAlreadyRunningBoxEndsAtASignal) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh test)";
    const int display = 70 + getpid() % 200;
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    std::string displayArg = ":" + std::to_string(display);
    std::vector<std::string> xargs = {"/usr/bin/Xvfb", displayArg, "-nolisten", "tcp", "-screen", "0", "640x480x24"};
    std::vector<char*> xv;
    for (std::string& a : xargs) xv.push_back(a.data());
    xv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t xvfb = -1;
    ASSERT_EQ(posix_spawn(&xvfb, xv[0], &fa, nullptr, xv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    struct XvfbEnd {
        pid_t p;
        ~XvfbEnd() {
            kill(p, SIGTERM);
            waitpid(p, nullptr, 0);
        }
    } xvfbEnd{xvfb};
    for (int i = 0; i < 400 && !fs::exists(socket); i++) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(socket)) << "Xvfb did not start";

    writeScript("wait 600000\n");
    start({"--script", (dir / "script.txt").string()});
    ASSERT_TRUE(waitForFile(home / ".lock")) << err();
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        env["SDL_VIDEODRIVER"] = "x11";
        env["DISPLAY"] = displayArg;
        pid_t second = spawn({"--script", (dir / "script.txt").string()}, "second");
        env["SDL_VIDEODRIVER"] = "dummy";
        // Said on standard error before the box opens.
        for (int i = 0; i < 2400 && readAll(dir / "stderr-second.txt").find("already running") == std::string::npos;
             i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_NE(readAll(dir / "stderr-second.txt").find("already running"), std::string::npos);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the box is up and waiting
        kill(second, sig);
        int st = 0;
        bool ended = false;
        for (int i = 0; i < 400 && !ended; i++) {
            ended = waitpid(second, &st, WNOHANG) == second;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (!ended) {
            kill(second, SIGKILL);
            waitpid(second, &st, 0);
        }
        EXPECT_TRUE(ended) << "the box held the program past the signal";
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig);
    }
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0); // the first one runs on, untouched
}

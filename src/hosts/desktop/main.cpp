// parlomat: the voice changer as a desktop application. See HostOptions::usage() for the options.
//
// Start-up order: options and script first (a bad one stops before anything runs), the data and
// settings folders, SDL's video, the lock on the data folder (a second Parlomat on it stops
// here with status 1), the window, the sound system and its wake-up hook; then the application
// runs (GEngine). Shut-down in reverse, the sound system only after the
// application's class finalisers.
//
// Exit status: 0, 1 (no display, no resources, a failed script step), 2 (bad usage); ended by
// SIGINT or SIGTERM, after the same clean shut-down as closing the window, 128 plus the
// signal's number (130, 143), as shells expect.

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DataFolderLock.h"
#include "DesktopActions.h"
#include "GEngine.h"
#include "HostOptions.h"
#include "HostScript.h"
#include "HostSignals.h"
#include "fmk/FileInputStream.h"
#include "fonts/BitMapFont.h"
#include "png/PngFile.h"
#include "screens/GameInterface.h"
#include "voice/LiveVoice.h"

#include "Osp/App/AppRegistry.h"
#include "Osp/Io/FileRoots.h"
#include "Osp/System/SettingInfo.h"
#include "core/AudioBackend.h"
#include "core/LiveSession.h"
#ifdef PARLOMAT_HAVE_DBUS
#include "dbus/BusClient.h"
#endif
#ifdef PARLOMAT_HAVE_PIPEWIRE
#include "pipewire/PwLiveSession.h"
#endif
#include "sdl/SdlAudioBackend.h"
#include "sdl/SdlWake.h"
#include "sdl/SdlWindow.h"
#include "voice/FxTable.h"

#ifndef PARLOMAT_VERSION
#define PARLOMAT_VERSION "unknown"
#endif

// The window icon: the 64 x 64 PNG of the installed icons, built into the program.
extern const unsigned char kParlomatIconPng[];
extern const std::size_t kParlomatIconPngSize;

namespace {

const Osp::Sdl::SdlAudioBackend::Naming kNaming{"Parlomat", "production"};

void printDevices(const char* title, const std::vector<std::string>& names) {
    std::printf("%s:\n", title);
    if (names.empty()) std::printf("  (none listed)\n");
    for (const std::string& n : names) std::printf("  %s\n", n.c_str());
}

int listDevices() {
    Osp::Sdl::SdlAudioBackend audio(kNaming);
    if (!audio.ok()) {
        std::fprintf(stderr, "parlomat: no sound system: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("sound system: %s\n", audio.name());
    printDevices("capture devices (--input)", audio.deviceNames(true));
    printDevices("playback devices (--output)", audio.deviceNames(false));
    return 0;
}

// A named device must be one the sound system lists (when it lists any).
bool checkDevice(const Osp::Sdl::SdlAudioBackend& audio, const std::string& name, bool capture) {
    if (name.empty()) return true;
    std::vector<std::string> names = audio.deviceNames(capture);
    if (names.empty() || std::find(names.begin(), names.end(), name) != names.end()) return true;
    std::fprintf(stderr, "parlomat: no %s device named \"%s\" (parlomat --list-devices shows them)\n",
                 capture ? "capture" : "playback", name.c_str());
    return false;
}

// A message box of the desktop before the application runs. Only a real desktop gets it: the
// drivers of tests and demos show nothing, and a box there could wait for a click that never
// comes. Nothing is held yet, so SIGINT and SIGTERM end the program at once while it waits
// (the box runs its own loop, which SDL's quit event does not reach).
void showStartBox(const std::string& text) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (SDL_strcmp(driver, "x11") != 0 && SDL_strcmp(driver, "wayland") != 0)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Parlomat", text.c_str(), nullptr);
}

// Takes the data folder for this process. False when another Parlomat holds it or the lock
// cannot be taken at all (a second Parlomat could not be noticed, and its clean-up would delete
// this one's take): said on standard error and, on a desktop, in a message window.
bool lockDataFolder(DataFolderLock& lock) {
    std::string folder = Osp::Io::FileRoots::getHomeRoot();
    if (folder.empty()) return true; // the application says that the folder cannot be made
    std::string why;
    std::string text;
    switch (lock.acquire(folder, why)) {
    case DataFolderLock::Result::Locked: return true;
    case DataFolderLock::Result::Failed:
        text = "Parlomat " + why + ".\nWithout it a second Parlomat on the data folder " + folder +
               " could not be noticed, so this one does not start.\nRemove it, or start Parlomat with another "
               "folder (--home DIR).";
        break;
    case DataFolderLock::Result::Busy: {
        std::string holder = lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : "";
        text = "Parlomat is already running with the data folder " + folder + holder +
               ".\nClose it first, or start this one with another folder (--home DIR).";
        break;
    }
    }
    // Nothing is held: from here on a signal ends the program at once (SDL's handler would only
    // queue a quit event that no loop reads).
    HostSignals::endAtOnce();
    std::fprintf(stderr, "parlomat: %s\n", text.c_str());
    showStartBox(text);
    return false;
}

// The resource folder must be there and hold the main font; said in full when it is not.
bool checkResources() {
    const char* env = std::getenv("PARLOMAT_RES");
    const std::string named = env != nullptr ? env : "";
    std::string root = Osp::Io::FileRoots::getResRoot();
    if (root.empty()) {
        if (!named.empty())
            std::fprintf(stderr,
                         "parlomat: PARLOMAT_RES names %s, which is not a folder;\n"
                         "set it to the folder of Parlomat's resources (Res/ with bmf15.bmf).\n",
                         named.c_str());
        else
            std::fprintf(stderr, "parlomat: the resources (Res/ with bmf15.bmf) are not found beside the program;\n"
                                 "set PARLOMAT_RES to their folder.\n");
        return false;
    }
    struct stat st;
    if (::stat((root + "/bmf15.bmf").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr,
                     "parlomat: the resource folder %s%s holds no bmf15.bmf: it is not Parlomat's resources;\n"
                     "set PARLOMAT_RES to the folder of Parlomat's resources.\n",
                     root.c_str(), named.empty() ? "" : " (PARLOMAT_RES)");
        return false;
    }
    // Damaged is refused as missing is: every text would be drawn as boxes.
    FileInputStream in("/Res/bmf15.bmf");
    std::string problem;
    std::unique_ptr<BitMapFont> font(BitMapFont::createFrom(&in, &problem));
    in.close();
    // A font that does not parse comes back as boxes only, with the problem named.
    if (!font || !problem.empty()) {
        std::fprintf(stderr,
                     "parlomat: the main font %s/bmf15.bmf%s cannot be used: %s;\n"
                     "set PARLOMAT_RES to the folder of Parlomat's resources, or install them again.\n",
                     root.c_str(), named.empty() ? "" : " (PARLOMAT_RES)",
                     problem.empty() ? "it cannot be read" : problem.c_str());
        return false;
    }
    return true;
}

// A path as the running Parlomat (with another working folder) finds it.
std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

#ifdef PARLOMAT_HAVE_DBUS
// Asks the Parlomat that runs to do command: 0 when it did (what is on now on standard output),
// 1 with the reason on standard error otherwise.
int sendCommand(const Osp::Dbus::BusCommand& command) {
    std::string text;
    Osp::Dbus::BusClient::Result r = Osp::Dbus::BusClient::call(command, text);
    if (r == Osp::Dbus::BusClient::Result::Done) {
        if (!text.empty()) std::printf("parlomat: %s\n", text.c_str());
        return 0;
    }
    std::fprintf(stderr, "parlomat: %s\n", text.c_str());
    return 1;
}
#endif

int runCommand(const HostOptions& opt) {
#ifdef PARLOMAT_HAVE_DBUS
    using K = Osp::Dbus::BusCommand::Kind;
    using C = HostOptions::Command;
    Osp::Dbus::BusCommand c;
    switch (opt.command) {
    case C::Effect: c.kind = K::SetEffect; break;
    case C::NextEffect: c.kind = K::NextEffect; break;
    case C::PreviousEffect: c.kind = K::PreviousEffect; break;
    case C::Mute: c.kind = K::Mute; break;
    case C::Unmute: c.kind = K::Unmute; break;
    case C::ToggleMute: c.kind = K::ToggleMute; break;
    case C::PlayIntoMic: c.kind = K::PlayIntoMic; break;
    case C::StopPlaying: c.kind = K::StopPlaying; break;
    case C::None: return 2;
    }
    c.arg = opt.command == C::PlayIntoMic ? absolute(opt.commandArg) : opt.commandArg;
    return sendCommand(c);
#else
    (void)opt;
    std::fprintf(stderr, "parlomat: this Parlomat was built without the session bus (libsystemd): no commands\n");
    return 1;
#endif
}

void setIcon(Osp::Sdl::SdlWindow& window) {
    std::vector<std::uint32_t> argb;
    std::int32_t w = 0, h = 0;
    if (PngFile::decodeArgb(kParlomatIconPng, kParlomatIconPngSize, argb, w, h)) window.setIcon(argb.data(), w, h);
}

int runApp(const HostOptions& opt, const HostScript* script, std::int32_t liveFx) {
    Osp::Sdl::SdlWindow window;
    std::string error;
    if (!window.open("Parlomat", GameInterface::PIC_W, GameInterface::PIC_H, error)) {
        std::fprintf(stderr, "parlomat: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    setIcon(window);
    int status;
    {
        Osp::Sdl::SdlAudioBackend audio(kNaming);
        if (!audio.ok())
            std::fprintf(stderr, "parlomat: no sound system (%s): recording and playback will fail\n", SDL_GetError());
        if (!checkDevice(audio, opt.inputDevice, true) || !checkDevice(audio, opt.outputDevice, false)) return 2;
        audio.setDevices(opt.inputDevice, opt.outputDevice);
        Osp::Core::AudioBackend::install(&audio); // before any media object exists
#ifdef PARLOMAT_HAVE_PIPEWIRE
        Osp::Pipewire::PwLiveSession live;
        Osp::Core::LiveSession::install(&live);
#endif
        Osp::Sdl::SdlWake::install();
        DesktopActions::install();
        {
            GEngine engine(window);
            engine.setScript(script);
            engine.setSoundDevice(audio.ok());
            if (!opt.importFile.empty()) engine.setImport(opt.importFile);
            if (opt.live) engine.setLive(liveFx);
            status = engine.run();
        } // the application's class finalisers have run
        DesktopActions::uninstall();
        Osp::Sdl::SdlWake::uninstall();
        Osp::Core::LiveSession::install(nullptr);
        Osp::Core::AudioBackend::install(nullptr);
    } // the sound system closes
    return status;
}

} // namespace

int main(int argc, char** argv) {
    HostOptions opt;
    std::string error;
    if (!opt.parse(argc - 1, argv + 1, error)) {
        std::fprintf(stderr, "parlomat: %s\nTry 'parlomat --help'.\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(HostOptions::usage(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("parlomat %s\n", PARLOMAT_VERSION);
        return 0;
    }
    if (opt.command != HostOptions::Command::None) return runCommand(opt);
#ifdef PARLOMAT_HAVE_DBUS
    // A file for the Parlomat that runs goes to it (its discard question first), instead of a
    // second window.
    if (!opt.importFile.empty() && opt.scriptFile.empty() && Osp::Dbus::BusClient::running()) {
        Osp::Dbus::BusCommand c;
        c.kind = Osp::Dbus::BusCommand::Kind::Import;
        c.arg = absolute(opt.importFile);
        return sendCommand(c);
    }
#endif
    std::int32_t liveFx = -1;
    if (!opt.effect.empty()) {
        liveFx = FxTable::indexOfName(opt.effect.c_str());
        if (liveFx < 0 || !LiveVoice::availableLive(liveFx)) {
            std::string why = liveFx < 0 ? "unknown effect: " + opt.effect
                                         : std::string(FxTable::englishName(liveFx)) + " is not available live";
            std::fprintf(stderr, "parlomat: %s\n", why.c_str());
            return 2;
        }
    }
    HostScript script;
    if (!opt.scriptFile.empty() && !script.load(opt.scriptFile, error)) {
        std::fprintf(stderr, "parlomat: %s\n", error.c_str());
        return 2;
    }
    if (!opt.home.empty()) {
        Osp::Io::FileRoots::setHomeRoot(opt.home);
        Osp::App::AppRegistry::SetFolder(opt.home);
    }
    if (opt.silent) Osp::System::SettingInfo::SetSilentMode(true);
    // Listing the devices draws nothing: it needs no resources.
    if (opt.listDevices) return listDevices();
    if (!opt.quality.empty()) GameInterface::setQuality(opt.quality == "full");
    if (!checkResources()) return 1;
    SDL_SetHint(SDL_HINT_APP_NAME, "Parlomat");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0"); // a desktop window, not a game
    // Closing the window is the application's to answer (it may ask first); SDL's quit event
    // then comes only from SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

    bool windowless = false;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
        // Without a desktop SDL falls back to drivers that show nothing; they are only for
        // tests and demos that ask for them by name (SDL_VIDEODRIVER).
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        windowless = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
                     (asked == nullptr || SDL_strcasecmp(asked, driver) != 0);
        if (windowless) {
            SDL_Quit();
            SDL_SetError("only the %s video driver is available", driver);
        }
    }
    if (windowless || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        std::fprintf(stderr,
                     "parlomat: cannot open a window: no display (%s).\n"
                     "Parlomat needs a graphical desktop: X11 (DISPLAY) or Wayland (WAYLAND_DISPLAY).\n",
                     SDL_GetError());
        return 1;
    }
    DataFolderLock lock; // held until the program ends
    if (!lockDataFolder(lock)) {
        SDL_Quit();
        return 1;
    }
    HostSignals::install(); // in front of SDL's handlers
    int status = runApp(opt, opt.scriptFile.empty() ? nullptr : &script, liveFx);
    HostSignals::uninstall();
    SDL_Quit();
    const int sig = HostSignals::received();
    return sig != 0 ? 128 + sig : status;
}

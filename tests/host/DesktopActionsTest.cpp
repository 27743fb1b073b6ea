// "Open folder" of the desktop program, on a session bus of the test's own (a dbus-daemon child
// process with no service folders, so nothing is started on demand): the desktop portal when one
// owns its name and takes the call, xdg-open otherwise, and the reason when neither can.
#ifdef PARLOMAT_HAVE_DBUS

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "DesktopActions.h"
#include "Osp/App/DesktopHooks.h"
#include "dbus/PortalOpener.h"

namespace fs = std::filesystem;

namespace {

// Polls pred every 5 ms. The condition is tested before the clock, so even with ms at 0 it is
// looked at once. The steady clock keeps the limit free of wall clock changes.
template <typename Pred> bool waitUntil(int ms, Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A file that cannot be opened reads as "", the same as an empty one; xdgOpenArgs relies on that
// for "did not run".
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the test's portal does when asked.
enum class Portal {
    None,      // nothing owns the portal's name
    Answers,   // OpenFile answers with a request handle
    Refuses,   // OpenFile fails with org.freedesktop.DBus.Error.AccessDenied
    NoOpenUri, // the name is owned, but the object has no OpenURI interface (an old portal)
};

// A portal of the test's own on its own connection and thread: it owns
// org.freedesktop.portal.Desktop and records what OpenFile was given.
class TestPortal {
public:
    explicit TestPortal(Portal mode) : mode_(mode) {}
    ~TestPortal() { stop(); }

    // Joins the bus named by DBUS_SESSION_BUS_ADDRESS, so SetUp must have set it. The object is
    // added before the name is requested, so whoever sees the name owned also finds OpenFile. The
    // thread comes last, leaving the connection to one thread at a time. After a failure stop()
    // still releases what was opened.
    bool start(std::string& error) {
        if (sd_bus_open_user(&bus_) < 0) {
            error = "the test's portal cannot reach the bus";
            return false;
        }
        if (mode_ != Portal::NoOpenUri &&
            sd_bus_add_object_vtable(bus_, nullptr, Osp::Dbus::PortalOpener::PORTAL_PATH,
                                     Osp::Dbus::PortalOpener::OPEN_URI, vtable, this) < 0) {
            error = "the test's portal cannot add its object";
            return false;
        }
        // With flags 0 a name that already has an owner makes this fail instead of queueing for
        // it, so one portal must be stopped before the next starts.
        if (sd_bus_request_name(bus_, Osp::Dbus::PortalOpener::PORTAL_NAME, 0) < 0) {
            error = "the test's portal cannot own its name";
            return false;
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                int r = sd_bus_process(bus_, nullptr);
                if (r < 0) break;
                // Reached only when nothing was left to process. The limit is in microseconds: 50
                // * 1000 is 50 ms, which bounds how long an idle thread takes to notice stop_.
                if (r == 0) sd_bus_wait(bus_, 50 * 1000);
            }
        });
        return true;
    }

    // The thread is joined before the connection is closed, because both use bus_. A second call,
    // or one on a portal never started, does nothing: the thread is not joinable and bus_ is null.
    // The destructor depends on this after a test has called stop() itself.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        bus_ = sd_bus_flush_close_unref(bus_);
    }

    // What the last call brought (read once the client has its answer).
    std::atomic<int> calls{0};
    // These plain fields are written on the portal's thread before calls is raised, so a test that
    // has seen the count go up can read them without a lock.
    std::string parentWindow;
    struct stat given {};
    bool givenOk = false;
    int fdFlags = -1;
    int options = -1;

private:
    // Runs on the portal's thread, with the TestPortal registered in start() as userdata. A
    // negative return becomes an error reply to the caller.
    static int openFile(sd_bus_message* m, void* userdata, sd_bus_error* error) {
        auto* self = static_cast<TestPortal*>(userdata);
        const char* parent = nullptr;
        int fd = -1;
        // The message keeps ownership of both the string and the descriptor: the string is copied,
        // and the descriptor is examined here and not closed.
        int r = sd_bus_message_read(m, "sh", &parent, &fd);
        if (r < 0) return r;
        self->parentWindow = parent;
        self->givenOk = fstat(fd, &self->given) == 0;
        self->fdFlags = fcntl(fd, F_GETFL);
        int n = 0;
        // The options are only counted. Skipping returns above 0 for each entry and 0 at the end
        // of the array, so an empty array leaves n at 0.
        r = sd_bus_message_enter_container(m, 'a', "{sv}");
        if (r < 0) return r;
        while ((r = sd_bus_message_skip(m, "{sv}")) > 0) n++;
        if (r < 0) return r;
        sd_bus_message_exit_container(m);
        self->options = n;
        // Counted before the mode is looked at, so a refused call counts as well.
        self->calls++;
        if (self->mode_ == Portal::Refuses)
            return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not for this test");
        return sd_bus_reply_method_return(m, "o", "/org/freedesktop/portal/desktop/request/1_1/t");
    }

    static const sd_bus_vtable vtable[];

    Portal mode_;
    sd_bus* bus_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// OpenFile takes a string, a descriptor and an array of options, and returns an object path.
// sd-bus keeps using this table while the object is registered, hence static storage.
const sd_bus_vtable TestPortal::vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("OpenFile", "sha{sv}", "o", TestPortal::openFile, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

class DesktopActionsTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/parlomat-portal-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The space in the name is deliberate input: a path split into words would reach the fake
        // xdg-open as two arguments and be written as two lines.
        folder = dir / "data folder" / "Parlomat";
        fs::create_directories(folder);
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "empty");
        // An xdg-open that writes down what it was given.
        const fs::path fake = dir / "bin" / "xdg-open";
        // The script sets its own PATH because the tests cut PATH down to one directory, where mv
        // would not be found. Writing to a .part file and renaming it means that once
        // xdg-open.args exists it is complete.
        std::ofstream(fake) << "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '"
                            << (dir / "xdg-open.args").string() << ".part' && mv '" << (dir / "xdg-open.args").string()
                            << ".part' '" << (dir / "xdg-open.args").string() << "'\n";
        fs::permissions(fake, fs::perms::owner_all);

        const fs::path bus = dir / "bus";
        std::ofstream(dir / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << bus.string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        const std::string config = "--config-file=" + (dir / "bus.conf").string();
        const std::string log = (dir / "dbus-daemon.log").string();
        // Taken before the fork for the child's check. The death signal covers only a parent that
        // dies after prctl; if it died earlier, getppid() no longer matches and the child leaves
        // at once.
        const pid_t parent = getpid();
        daemon = fork();
        if (daemon == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            // Searches the PATH the test program was started with, as the tests change it only
            // later. If the exec fails, _exit ends the child without running the parent's exit
            // handlers, and the wait for the socket runs out.
            execlp("dbus-daemon", "dbus-daemon", config.c_str(), "--nofork", "--nopidfile", nullptr);
            _exit(127);
        }
        ASSERT_GT(daemon, 0);
        ASSERT_TRUE(waitUntil(5000, [&] { return fs::exists(bus); })) << readAll(log);
        // Both values are copied into strings, since a later setenv may invalidate the pointer.
        // hadBus tells an unset variable from an empty one, so TearDown can unset it again.
        const char* was = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        busWas = was != nullptr ? was : "";
        hadBus = was != nullptr;
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.string()).c_str(), 1);
        const char* path = std::getenv("PATH");
        pathWas = path != nullptr ? path : "";
        DesktopActions::install();
    }

    void TearDown() override {
        DesktopActions::uninstall();
        setenv("PATH", pathWas.c_str(), 1);
        if (hadBus)
            setenv("DBUS_SESSION_BUS_ADDRESS", busWas.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The daemon is reaped before its directory, with socket and log, is removed. The check
        // matters because kill with -1 would signal every process the user may signal.
        if (daemon > 0) {
            kill(daemon, SIGTERM);
            int status = 0;
            waitpid(daemon, &status, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // xdg-open's arguments once it has run, "" when it did not within ms.
    std::string xdgOpenArgs(int ms) {
        const fs::path args = dir / "xdg-open.args";
        waitUntil(ms, [&] { return fs::exists(args); });
        return readAll(args);
    }

    fs::path dir, folder;
    pid_t daemon = -1;
    std::string busWas, pathWas;
    bool hadBus = false;
};

TEST_F(DesktopActionsTest, OpenFolderUsesThePortalElseXdgOpenElseSaysWhy) {
    // A refusal sets both portalCalled and xdgOpenRuns: OpenFile is counted, fails, and xdg-open
    // follows. With NoOpenUri the name is owned but no handler exists, so the count stays 0.
    const struct {
        const char* name;
        Portal portal;
        bool xdgOpen; // an xdg-open on PATH
        bool opened;
        bool portalCalled;
        bool xdgOpenRuns;
    } cases[] = {
        {"the portal takes it", Portal::Answers, true, true, true, false},
        {"no portal on the bus", Portal::None, true, true, false, true},
        {"the portal refuses", Portal::Refuses, true, true, true, true},
        {"an old portal without OpenURI", Portal::NoOpenUri, true, true, false, true},
        {"neither", Portal::None, false, false, false, false},
        {"a refusing portal and no xdg-open", Portal::Refuses, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the file left by an earlier row would pass for a run in this one.
        fs::remove(dir / "xdg-open.args");
        // PATH is a single directory, so an xdg-open installed on the machine is never found.
        setenv("PATH", (dir / (c.xdgOpen ? "bin" : "empty")).c_str(), 1);
        TestPortal portal(c.portal);
        std::string error;
        if (c.portal != Portal::None) {
            ASSERT_TRUE(portal.start(error)) << error;
        }

        std::string why;
        EXPECT_EQ(Osp::App::DesktopHooks::openFolder(folder.string(), why), c.opened) << why;
        EXPECT_EQ(portal.calls.load(), c.portalCalled ? 1 : 0);
        if (c.portalCalled) {
            // The folder itself as a descriptor of no access but its path, no parent window, no options.
            struct stat st {};
            ASSERT_EQ(stat(folder.c_str(), &st), 0);
            ASSERT_TRUE(portal.givenOk);
            EXPECT_TRUE(S_ISDIR(portal.given.st_mode));
            // Device and inode together identify the directory, whatever path was used to open it.
            EXPECT_EQ(portal.given.st_dev, st.st_dev);
            EXPECT_EQ(portal.given.st_ino, st.st_ino);
            EXPECT_EQ(portal.fdFlags & O_PATH, O_PATH);
            EXPECT_EQ(portal.parentWindow, "");
            EXPECT_EQ(portal.options, 0);
        }
        if (c.xdgOpenRuns)
            EXPECT_EQ(xdgOpenArgs(5000), folder.string() + "\n");
        else
            EXPECT_EQ(xdgOpenArgs(c.xdgOpen ? 300 : 0), ""); // (a wrongly started one would have written by then)
        if (!c.opened) {
            EXPECT_NE(why.find("no desktop portal took it"), std::string::npos) << why;
            EXPECT_NE(why.find("xdg-open is not installed"), std::string::npos) << why;
        }
        portal.stop();
    }
}

// Without a session bus at all, xdg-open still opens the folder.
TEST_F(DesktopActionsTest, WithoutASessionBusXdgOpenStillOpensTheFolder) {
    // Nothing creates this socket, so connecting fails although the fixture's daemon is running.
    // TearDown puts the variable back.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    setenv("PATH", (dir / "bin").c_str(), 1);
    std::string why;
    // Asked directly first, for the exact result and reason; the hook below then shows the
    // fallback to xdg-open.
    EXPECT_EQ(Osp::Dbus::PortalOpener::openFolder(folder.string(), why), Osp::Dbus::PortalOpener::Result::NoPortal);
    EXPECT_NE(why.find("no session bus"), std::string::npos) << why;
    EXPECT_TRUE(Osp::App::DesktopHooks::openFolder(folder.string(), why)) << why;
    EXPECT_EQ(xdgOpenArgs(5000), folder.string() + "\n");
}

// A folder that is not there is named with its reason before the portal is asked.
TEST_F(DesktopActionsTest, AFolderThatIsNotThereIsNamedWithItsReason) {
    // A portal that would answer is running, so the count of 0 at the end shows that it was not
    // asked, not that it was absent.
    TestPortal portal(Portal::Answers);
    std::string error;
    ASSERT_TRUE(portal.start(error)) << error;
    std::string why;
    const std::string gone = (dir / "gone").string();
    EXPECT_EQ(Osp::Dbus::PortalOpener::openFolder(gone, why), Osp::Dbus::PortalOpener::Result::Failed);
    EXPECT_NE(why.find(gone), std::string::npos) << why;
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
    EXPECT_EQ(portal.calls.load(), 0);
}

} // namespace

#endif // PARLOMAT_HAVE_DBUS

/*
 * Runs a PipeWire stack of its own in a temporary folder, with a bus, server, session manager,
 * Pulse server and fake microphone, and drives it through command line tools. start points the
 * process environment at that folder before it launches anything, so children and code in this
 * process reach the private servers. Child processes are kept in two lists: daemons_, whose
 * positions have fixed meanings, and extra_ for the rest. stop ends the second list before the
 * first, then removes the folder.
 */
#include "PrivatePipeWire.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace livetest {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

PrivatePipeWire::PrivatePipeWire() = default;

PrivatePipeWire::~PrivatePipeWire() { stop(); }

// The command goes through a shell, so callers quote their own arguments. Error output is dropped,
// and ok becomes true only for a normal exit with code 0, not for a death by signal.
std::string PrivatePipeWire::run(const std::string& command, bool* ok) {
    std::string out;
    std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) {
        if (ok) *ok = false;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    if (ok) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

std::string PrivatePipeWire::readLog(const std::string& name) const { return readFile(dir_ + "/" + name); }

pid_t PrivatePipeWire::spawn(const std::vector<std::string>& argv, const std::string& logName) {
    std::string log =
        dir_ + "/" + (logName.empty() ? std::filesystem::path(argv[0]).filename().string() + ".log" : logName);
    // Taken before the fork: if the parent dies before prctl takes effect, no death signal would
    // come, and the changed parent pid shows it.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // A test that crashes takes its session with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        // Appending lets several runs of the same program share one log.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. The caller still holds a valid pid then and sees the
        // failure as exit code 127. _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    if (pid > 0) extra_.push_back(pid);
    return pid;
}

// Gives the exit code, or 128 plus the signal number, so 143 after a SIGTERM death. The result is
// -1 for an invalid pid, one that cannot be waited for, or a process that had to be killed after
// the timeout. Polls every 5 ms.
int PrivatePipeWire::finish(pid_t pid, int sig, int timeoutMs) {
    if (pid <= 0) return -1;
    kill(pid, sig);
    int status = 0;
    for (int t = 0; t < timeoutMs; t += 5) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -1;
        struct timespec ts {
            0, 5000000
        };
        nanosleep(&ts, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool PrivatePipeWire::start(std::string& error) {
    char tmpl[] = "/tmp/parlomat-pw-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        error = "cannot make a temporary folder";
        return false;
    }
    dir_ = tmpl;
    const std::string runtime = dir_ + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir_ + "/state").c_str(), 1);
    // These variables would otherwise lead clients to a server outside the folder.
    for (const char* v : {"PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "PULSE_SERVER", "PULSE_RUNTIME_PATH"}) unsetenv(v);
    const std::string bus = dir_ + "/bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);

    return startDaemon({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus}, bus,
                       error) &&
           startServer(error);
}

bool PrivatePipeWire::startDaemon(const std::vector<std::string>& argv, const std::string& readyPath,
                                  std::string& error) {
    pid_t pid = spawn(argv);
    // spawn lists the pid under extra_; it moves to daemons_ so that stop ends it after the
    // ordinary children.
    extra_.pop_back();
    daemons_.push_back(pid);
    // With an empty readyPath only the fork is checked, as for wireplumber, which is given no
    // socket to wait for.
    if (pid < 0 || (!readyPath.empty() && !waitUntil(5000, [&] { return exists(readyPath); }))) {
        error = argv[0] + " did not start: " + readFile(dir_ + "/" + argv[0] + ".log");
        return false;
    }
    return true;
}

bool PrivatePipeWire::startServer(std::string& error) {
    const std::string runtime = dir_ + "/run";
    // The order fixes the positions in daemons_: 0 is the bus, 1 pipewire, 2 wireplumber, 3
    // pipewire-pulse. The session manager methods and killServer rely on them.
    if (!startDaemon({"pipewire"}, runtime + "/pipewire-0", error) || !startDaemon({"wireplumber"}, "", error) ||
        !startDaemon({"pipewire-pulse"}, runtime + "/pulse/native", error))
        return false;
    bool ok = false;
    // A socket file does not prove that the server answers yet, so a real request is repeated
    // until it succeeds.
    if (!waitUntil(5000, [&] {
            run("pactl info", &ok);
            return ok;
        })) {
        error = "pipewire-pulse does not answer: " + readFile(dir_ + "/pipewire-pulse.log");
        return false;
    }
    if (!makeFakeMic(error)) return false;
    run("pactl set-default-source fake_mic", &ok);
    // Compares the start only, because the output ends in a newline.
    if (!ok || !waitUntil(3000, [] { return run("pactl get-default-source").rfind("fake_mic", 0) == 0; })) {
        error = "the fake microphone did not become the default source";
        return false;
    }
    return true;
}

bool PrivatePipeWire::makeFakeMic(std::string& error) {
    bool ok = false;
    // object.linger keeps the node alive after pw-cli disconnects.
    run("pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=fake_mic "
        "node.description=\"Fake microphone\" media.class=Audio/Source/Virtual audio.position=[MONO] "
        "object.linger=true }'",
        &ok);
    if (!ok || !waitUntil(3000, [] { return pulseHasSource("fake_mic"); })) {
        error = "the fake microphone did not appear";
        return false;
    }
    return true;
}

bool PrivatePipeWire::stopSessionManager(std::string& error, int sig) {
    if (daemons_.size() < 3 || daemons_[2] <= 0) {
        error = "no session manager runs";
        return false;
    }
    finish(daemons_[2], sig, 3000);
    // The slot is kept and marked empty, so pipewire-pulse stays at position 3 and finish skips
    // this entry in stop.
    daemons_[2] = -1;
    return true;
}

bool PrivatePipeWire::startSessionManager(std::string& error) {
    if (daemons_.size() < 3 || daemons_[2] > 0) {
        error = "the session manager runs already";
        return false;
    }
    // Success means only that the process was forked; a caller must wait for whatever it needs
    // from the session manager.
    pid_t pid = spawn({"wireplumber"});
    extra_.pop_back();
    daemons_[2] = pid;
    if (pid < 0) error = "wireplumber did not start";
    return pid > 0;
}

// Returns the module index that removePipeMic needs, or -1 on failure.
int PrivatePipeWire::makePipeMic(const std::string& name, const std::vector<std::int16_t>& samples,
                                 std::string& error) {
    const std::string fifo = dir_ + "/" + name + ".fifo", raw = dir_ + "/" + name + ".raw";
    {
        // The inner scope closes the stream, so the samples are written out before the feeder
        // reads them.
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
        if (!out) {
            error = "cannot write " + raw;
            return -1;
        }
    }
    bool ok = false;
    const std::string index = run("pactl load-module module-pipe-source source_name=" + name + " file=" + fifo +
                                      " format=s16le rate=48000 channels=1",
                                  &ok);
    if (!ok || !waitUntil(3000, [&] { return pulseHasSource(name) && exists(fifo); })) {
        error = "module-pipe-source did not make " + name;
        return -1;
    }
    // The reader holds the FIFO open, so the writer never blocks on opening it; its writes are
    // paced by what the source takes.
    feeder_ = spawn({"sh", "-c", "while :; do cat '" + raw + "' || exit; done > '" + fifo + "'"}, name + "-feed.log");
    return std::atoi(index.c_str());
}

void PrivatePipeWire::removePipeMic(int module) {
    if (feeder_ > 0) finish(feeder_, SIGTERM);
    // Cleared so that a second call does not signal the old pid again.
    feeder_ = -1;
    if (module >= 0) run("pactl unload-module " + std::to_string(module));
}

bool PrivatePipeWire::killServer(std::string& error) {
    if (daemons_.size() < 2) {
        error = "no server runs";
        return false;
    }
    // The server first, by SIGKILL; its two clients then end by themselves, else are ended.
    finish(daemons_[1], SIGKILL);
    // Runs from the last entry down to position 2; with four daemons that is 3, then 2.
    for (std::size_t i = daemons_.size(); i-- > 2;) finish(daemons_[i], SIGTERM, 3000);
    // The bus survives, so startServer can append the other daemons at their usual positions
    // again.
    daemons_.resize(1);
    // A killed server leaves its socket files behind, and startDaemon would take an old one as
    // proof that the new server is ready.
    unlink((dir_ + "/run/pipewire-0").c_str());
    unlink((dir_ + "/run/pipewire-0.lock").c_str());
    unlink((dir_ + "/run/pulse/native").c_str());
    return true;
}

void PrivatePipeWire::stop() {
    // Newest first, and clients before the servers they are connected to.
    for (auto it = extra_.rbegin(); it != extra_.rend(); ++it) finish(*it, SIGTERM);
    extra_.clear();
    for (auto it = daemons_.rbegin(); it != daemons_.rend(); ++it) finish(*it, SIGTERM);
    daemons_.clear();
    if (!dir_.empty()) {
        std::error_code ec;
        // The error_code form does not throw on a failed removal, which matters because the
        // destructor comes through here.
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

bool PrivatePipeWire::forceQuantum(std::int32_t quantum) {
    bool ok = false;
    // A quantum of 0 lifts the forcing.
    run("pw-metadata -n settings 0 clock.force-quantum " + std::to_string(quantum), &ok);
    return ok;
}

bool PrivatePipeWire::pulseHasSource(const std::string& name) {
    std::istringstream lines(run("pactl list short sources"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string index, n;
        f >> index >> n;
        // The name is the second field and is compared whole, so a longer name with the same
        // beginning does not match.
        if (n == name) return true;
    }
    return false;
}

bool PrivatePipeWire::link(const std::string& from, const std::string& to, int timeoutMs) {
    bool ok = false;
    // Ports of a freshly spawned stream appear with a delay, so pw-link is retried until it
    // succeeds or the time runs out.
    return waitUntil(timeoutMs, [&] {
        run("pw-link '" + from + "' '" + to + "'", &ok);
        return ok;
    });
}

bool PrivatePipeWire::startOnce(PrivatePipeWire*& session, std::string& error) {
    if (session != nullptr) return true;
    session = new PrivatePipeWire();
    if (session->start(error)) return true;
    // Deleting also stops whatever had started; the null pointer lets a later call try afresh.
    delete session;
    session = nullptr;
    return false;
}

} // namespace livetest

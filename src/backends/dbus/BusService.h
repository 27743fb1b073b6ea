#pragma once
// The running Parlomat on the session bus (see BusCommand.h): owns the name, serves the object on
// a thread of its own and hands each method call to the host's handler, on that thread; the
// handler answers (it may wait for its own thread to do the work). The properties are read
// through the host's status function, also on the bus thread.
//
// start() connects to the user's session bus and asks for the name: Taken when another process
// owns it (another Parlomat runs: nothing is served), NoBus when there is no session bus (then
// nothing is offered, and the program goes on without commands), Serving otherwise. stop() (and
// the destructor) ends the thread and gives the name back; a call being handled is answered
// first. Built over sd-bus (libsystemd).

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "BusCommand.h"

namespace Osp::Dbus {

class BusService {
public:
    using Handler = std::function<BusReply(const BusCommand&)>;
    using StatusFn = std::function<BusStatus()>;
    enum class Start { Serving, Taken, NoBus };

    BusService() = default;
    ~BusService();
    BusService(const BusService&) = delete;
    BusService& operator=(const BusService&) = delete;

    // why says what failed when the result is not Serving.
    Start start(Handler handler, StatusFn status, std::string& why);
    void stop();
    bool serving() const { return thread_.joinable(); }
    // Tells the bus that the properties may have changed (PropertiesChanged); any thread.
    void propertiesChanged() { changed_.store(true); }

    struct Impl;

private:
    Impl* impl_ = nullptr;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> changed_{false};
};

} // namespace Osp::Dbus

/*
 * Serves the commands and properties over sd-bus from one thread. start() connects, registers the
 * object, asks for the name and then starts the thread, which processes the messages; sd-bus calls
 * onMethod and onProperty from inside it, and these reach the host through the two functions kept
 * in Impl. Other threads signal the loop through the atomics quit_ and changed_. stop() joins the
 * thread before it touches the connection again.
 */
#include "BusService.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>

namespace Osp::Dbus {

// Registered with sd-bus as the userdata of the callbacks, so it must stay at one address until
// the slot is released.
struct BusService::Impl {
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    Handler handler;
    StatusFn status;
};

namespace {

struct Method {
    const char* member;
    BusCommand::Kind kind;
    bool takesArg;
};

// Must agree with kVtable: a method listed there but not here is answered as unknown.
const Method kMethods[] = {
    {"SetEffect", BusCommand::Kind::SetEffect, true},
    {"NextEffect", BusCommand::Kind::NextEffect, false},
    {"PreviousEffect", BusCommand::Kind::PreviousEffect, false},
    {"Mute", BusCommand::Kind::Mute, false},
    {"Unmute", BusCommand::Kind::Unmute, false},
    {"ToggleMute", BusCommand::Kind::ToggleMute, false},
    {"PlayIntoMic", BusCommand::Kind::PlayIntoMic, true},
    {"StopPlaying", BusCommand::Kind::StopPlaying, false},
    {"Import", BusCommand::Kind::Import, true},
};

// Shared by all methods, so the member name selects the command. The reply is made before it
// returns: while the handler works, the bus thread serves nothing else.
int onMethod(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto* impl = static_cast<BusService::Impl*>(userdata);
    const char* member = sd_bus_message_get_member(m);
    for (const Method& method : kMethods) {
        if (member == nullptr || std::strcmp(member, method.member) != 0) continue;
        BusCommand command;
        command.kind = method.kind;
        if (method.takesArg) {
            const char* arg = nullptr;
            const int r = sd_bus_message_read(m, "s", &arg);
            if (r < 0) return r;
            command.arg = arg != nullptr ? arg : "";
        }
        BusReply reply = impl->handler ? impl->handler(command) : BusReply{false, "nothing takes commands"};
        // Returns a negative errno along with the filled error; sd-bus makes the caller's error
        // reply from it.
        if (!reply.done) return sd_bus_error_set(error, ERROR_REFUSED, reply.text.c_str());
        return sd_bus_reply_method_return(m, "s", reply.text.c_str());
    }
    return sd_bus_error_set(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no such command");
}

int onProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
               sd_bus_error*) {
    auto* impl = static_cast<BusService::Impl*>(userdata);
    const BusStatus s = impl->status ? impl->status() : BusStatus{};
    if (std::strcmp(property, "Effect") == 0) return sd_bus_message_append(reply, "s", s.effect.c_str());
    if (std::strcmp(property, "Muted") == 0) return sd_bus_message_append(reply, "b", s.muted ? 1 : 0);
    if (std::strcmp(property, "PlayingIntoMic") == 0)
        return sd_bus_message_append(reply, "b", s.playingIntoMic ? 1 : 0);
    if (std::strcmp(property, "Semitones") == 0) return sd_bus_message_append(reply, "i", s.semitones);
    if (std::strcmp(property, "NaturalVoice") == 0) return sd_bus_message_append(reply, "b", s.naturalVoice ? 1 : 0);
    // State is the one property of kVtable not compared above, so it ends up here.
    return sd_bus_message_append(reply, "s", s.live ? "live" : "idle");
}

// sd-bus keeps a pointer to this table and does not copy it, so it has static storage.
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("SetEffect", "s", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("NextEffect", "", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PreviousEffect", "", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Mute", "", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Unmute", "", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ToggleMute", "", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayIntoMic", "s", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("StopPlaying", "", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Import", "s", "s", onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Effect", "s", onProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Muted", "b", onProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("PlayingIntoMic", "b", onProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("State", "s", onProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Semitones", "i", onProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("NaturalVoice", "b", onProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

// Also takes an Impl that start() filled only in part, with slot or bus still null. Impl goes
// last, because the callbacks' userdata points to it.
void release(BusService::Impl* impl) {
    if (impl == nullptr) return;
    sd_bus_slot_unref(impl->slot);
    if (impl->bus != nullptr) sd_bus_flush_close_unref(impl->bus);
    delete impl;
}

} // namespace

BusService::~BusService() { stop(); }

BusService::Start BusService::start(Handler handler, StatusFn status, std::string& why) {
    stop();
    auto* impl = new Impl;
    impl->handler = std::move(handler);
    impl->status = std::move(status);
    int r = sd_bus_open_user(&impl->bus);
    if (r < 0) {
        why = std::string("no session bus: ") + std::strerror(-r);
        release(impl);
        return Start::NoBus;
    }
    r = sd_bus_add_object_vtable(impl->bus, &impl->slot, OBJECT_PATH, INTERFACE, kVtable, impl);
    // Flags 0 neither queue for the name nor replace its owner, so a name owned elsewhere fails at
    // once with -EEXIST.
    if (r >= 0) r = sd_bus_request_name(impl->bus, BUS_NAME, 0);
    if (r < 0) {
        const bool taken = r == -EEXIST;
        why = taken ? std::string("another Parlomat owns ") + BUS_NAME
                    : std::string("cannot serve ") + BUS_NAME + ": " + std::strerror(-r);
        release(impl);
        return taken ? Start::Taken : Start::NoBus;
    }
    // Set before the thread starts, since the thread reads impl_ first thing.
    impl_ = impl;
    quit_.store(false);
    thread_ = std::thread([this] {
        sd_bus* bus = impl_->bus;
        while (!quit_.load()) {
            const int p = sd_bus_process(bus, nullptr);
            if (p < 0) break;
            // A positive result means something was processed and more may be waiting, so the loop
            // sleeps only after a 0.
            if (p > 0) continue;
            // The flag is cleared before the signal goes out: a change made meanwhile sets it
            // again and gets a signal of its own. Several changes before this point share one.
            if (changed_.exchange(false))
                sd_bus_emit_properties_changed(bus, OBJECT_PATH, INTERFACE, "Effect", "Muted", "PlayingIntoMic",
                                               "State", "Semitones", "NaturalVoice", nullptr);
            // Wakes for the next message, or to look at quit_ and changed_.
            sd_bus_wait(bus, 50 * 1000);
        }
    });
    return Start::Serving;
}

// Joins the bus thread, so it must not be called from the handler or the status function. Calling
// it again, or before start(), does nothing.
void BusService::stop() {
    if (thread_.joinable()) {
        quit_.store(true);
        thread_.join();
    }
    if (impl_ != nullptr) sd_bus_release_name(impl_->bus, BUS_NAME);
    release(impl_);
    impl_ = nullptr;
}

} // namespace Osp::Dbus

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringshare/servicecontrol.h"

#include "ringshare/callresult.h"

#include <memory>
#include <string>
#include <thread>
#include <systemd/sd-bus.h>

namespace {

// The well-known bus name, object path and interface of the systemd manager; every call and
// property read in this file goes to them.
constexpr const char* kDestination = "org.freedesktop.systemd1";
constexpr const char* kManagerPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// Owns the sd_bus_error of one call and frees it at scope end; text() puts the method name first
// and falls back to "no answer" when the bus gave no message.
class BusError {
public:
    ~BusError() { sd_bus_error_free(&m_error); }
    sd_bus_error* get() { return &m_error; }
    std::string text(const char* what) const
    {
        return std::string(what) + ": " + (m_error.message ? m_error.message : "no answer");
    }

private:
    sd_bus_error m_error = SD_BUS_ERROR_NULL;
};

// sd_bus hands back a malloc'd copy of the string, which is copied into value and then freed; on
// failure value keeps what it had.
bool readStringProperty(sd_bus* bus, const std::string& path, const char* interface, const char* name,
                        std::string& value)
{
    BusError error;
    char* text = nullptr;
    if (sd_bus_get_property_string(bus, kDestination, path.c_str(), interface, name, error.get(), &text) < 0)
        return false;
    value = text;
    free(text);
    return true;
}

bool readActiveState(sd_bus* bus, const std::string& unitPath, std::string& state)
{
    return readStringProperty(bus, unitPath, "org.freedesktop.systemd1.Unit", "ActiveState", state);
}

// The job that the start or stop queued is gone once systemd finished it.
bool jobPending(sd_bus* bus, const std::string& jobPath)
{
    // The value itself is unused: only whether the job object still answers counts, so any failed
    // read, not just a finished job, means no job pending.
    std::string state;
    return readStringProperty(bus, jobPath, "org.freedesktop.systemd1.Job", "State", state);
}

// Both branches exist because a variadic call fixes its argument count at the call site; a null
// arg2 picks the one-argument form, as GetUnit needs.
bool callForPath(sd_bus* bus, const char* method, const char* types, const char* arg1, const char* arg2,
                 std::string& path, std::string& failure)
{
    BusError error;
    sd_bus_message* raw = nullptr;
    const int rc = arg2 ? sd_bus_call_method(bus, kDestination, kManagerPath, kManager, method, error.get(),
                                             &raw, types, arg1, arg2)
                        : sd_bus_call_method(bus, kDestination, kManagerPath, kManager, method, error.get(),
                                             &raw, types, arg1);
    // Wrapped before rc is checked so the reply is released on every return path.
    Message reply(raw);
    if (rc < 0) {
        failure = error.text(method);
        return false;
    }
    const char* object = nullptr;
    if (sd_bus_message_read(reply.get(), "o", &object) < 0 || !object) {
        failure = std::string(method) + ": unexpected answer";
        return false;
    }
    // The path points into the reply message, so it is copied out before reply is released.
    path = object;
    return true;
}

bool transitional(const std::string& state)
{
    return state == "activating" || state == "deactivating" || state == "reloading";
}

}  // namespace

bool controlVeskService(ServiceAction action, const ServiceWait& wait)
{
    sd_bus* raw = nullptr;
    if (sd_bus_open_system(&raw) < 0) {
        callresult::setLastError("no service manager on the system bus");
        return false;
    }
    Bus bus(raw);
    // Never ask a person for a password here: no right means false at once.
    sd_bus_set_allow_interactive_authorization(bus.get(), 0);

    std::string failure, jobPath, unitPath;
    const bool start = action == ServiceAction::Start;
    // The job is queued first with mode "replace" and its path feeds jobPending; GetUnit then
    // gives the unit's object path for the ActiveState reads. Either call failing returns false
    // with the bus error text.
    if (!callForPath(bus.get(), start ? "StartUnit" : "StopUnit", "ss", kVeskServiceUnit, "replace", jobPath,
                     failure) ||
        !callForPath(bus.get(), "GetUnit", "s", kVeskServiceUnit, nullptr, unitPath, failure)) {
        callresult::setLastError(failure);
        return false;
    }

    // A start settles only on "active"; a stop settles on "inactive" or "failed".
    const auto wanted = [start](const std::string& s) {
        return start ? s == "active" : (s == "inactive" || s == "failed");
    };
    std::string state;
    if (!readActiveState(bus.get(), unitPath, state)) {
        callresult::setLastError("cannot read the state of " + std::string(kVeskServiceUnit));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait.limit;
    // With the default 100 ms and 30000 ms, a start that ends "failed" with its job finished
    // leaves at the first check, while one stuck in "activating" is read about 300 times and then
    // reported as "VeskService.service is activating". A failed read also ends the loop, keeping
    // the last state read.
    while (!wanted(state)) {
        if (!transitional(state) && !jobPending(bus.get(), jobPath))
            break;  // settled in another state: the start or stop did not take
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(wait.hint);
        if (!readActiveState(bus.get(), unitPath, state))
            break;
    }
    if (!wanted(state))
        callresult::setLastError(std::string(kVeskServiceUnit) + " is " + state);
    return wanted(state);
}

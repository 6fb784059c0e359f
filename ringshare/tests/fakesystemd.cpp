// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the system manager on a private bus: answers StartUnit, StopUnit and GetUnit for
// VeskService.service and shows the unit's ActiveState and the job's State as systemd does.
//   ringshare_fake_systemd settles|fails|missing|denied
// Prints "ready" once it owns org.freedesktop.systemd1; runs until its standard input closes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// With these spans a start or stop shows the old state for its first 150 ms, the passing state
// from 150 to 450 ms, and the end state after that, so a caller that waits for the unit to settle
// needs at least 450 ms.
constexpr auto kQueued = std::chrono::milliseconds(150);      // job waits, unit still as it was
constexpr auto kTransition = std::chrono::milliseconds(300);  // activating / deactivating

// The mode from the command line: "missing" and "denied" make every method fail, "fails" makes a
// start end in "failed", and any other word lets changes settle normally.
std::string g_mode;
// Only advance moves this forward after a change, so a reader sees it change only through the
// job's age.
std::string g_state = "inactive";
// Set by changeUnit and read by advance: the state before, the passing state and the state once
// settled.
std::string g_from, g_via, g_to;  // the change under way
Clock::time_point g_jobStart;
// True from a StartUnit or StopUnit until advance finds the job older than both spans; findJob
// also uses it to decide whether the job object exists.
bool g_jobPending = false;
// The unit name with '.' escaped as _2e, the way systemd escapes object paths.
const char* kUnitPath = "/org/freedesktop/systemd1/unit/VeskService_2eservice";
// There is one job path, so a second request while a job runs replaces the change under way
// instead of queueing another job.
const char* kJobPath = "/org/freedesktop/systemd1/job/7";

// Works the state out from the job's age each time it is read, with no timer. At an age of 200 ms
// it shows g_via ("activating"); at 500 ms it shows g_to and ends the job.
void advance()
{
    if (!g_jobPending)
        return;
    const auto age = Clock::now() - g_jobStart;
    if (age < kQueued) {
        g_state = g_from;
    } else if (age < kQueued + kTransition) {
        g_state = g_via;
    } else {
        // Clearing the flag keeps g_state fixed for later reads and makes the job object
        // disappear.
        g_state = g_to;
        g_jobPending = false;
    }
}

// In the failing modes this returns the negative value from sd_bus_error_set, which callers hand
// back as the method's error; otherwise it returns 0.
int refuse(sd_bus_error* error)
{
    if (g_mode == "missing")
        return sd_bus_error_set(error, "org.freedesktop.systemd1.NoSuchUnit",
                                "Unit VeskService.service not found.");
    if (g_mode == "denied")
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "Access denied");
    return 0;
}

int changeUnit(sd_bus_message* m, sd_bus_error* error, bool start)
{
    const char* name = nullptr;
    const char* mode = nullptr;
    if (int r = sd_bus_message_read(m, "ss", &name, &mode); r < 0)
        return r;
    if (int r = refuse(error); r < 0)
        return r;
    if (std::strcmp(name, "VeskService.service") != 0)
        return sd_bus_error_set(error, "org.freedesktop.systemd1.NoSuchUnit", "no such unit");
    // Brings the state up to date first, so a stop issued 200 ms into a start begins from
    // "activating" and not from the old state.
    advance();
    g_from = g_state;
    g_via = start ? "activating" : "deactivating";
    // The "fails" mode only changes where a start ends; a stop always ends inactive.
    g_to = start ? (g_mode == "fails" ? "failed" : "active") : "inactive";
    g_jobStart = Clock::now();
    g_jobPending = true;
    // The reply carries the job path at once, as the real manager does; the caller must then watch
    // the unit to see the change finish.
    return sd_bus_reply_method_return(m, "o", kJobPath);
}

int startUnit(sd_bus_message* m, void*, sd_bus_error* e)
{
    return changeUnit(m, e, true);
}
int stopUnit(sd_bus_message* m, void*, sd_bus_error* e)
{
    return changeUnit(m, e, false);
}

// Answers every name with the one unit path, unless the mode refuses.
int getUnit(sd_bus_message* m, void*, sd_bus_error* error)
{
    if (int r = refuse(error); r < 0)
        return r;
    return sd_bus_reply_method_return(m, "o", kUnitPath);
}

int activeState(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    // Reading the property is itself enough to move the state forward.
    advance();
    return sd_bus_message_append(reply, "s", g_state.c_str());
}

// The job object exists only while its job is pending, so it never needs to report any other
// state.
int jobState(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append(reply, "s", "running");
}

// The job object exists only while the job runs.
int findJob(sd_bus*, const char* path, const char*, void*, void** found, sd_bus_error*)
{
    // Advancing first makes a job that has just settled vanish on this same lookup. Returning 0
    // tells sd-bus the path is unknown; returning 1 makes the object exist with no user data.
    advance();
    if (!g_jobPending || std::strcmp(path, kJobPath) != 0)
        return 0;
    *found = nullptr;
    return 1;
}

const sd_bus_vtable kManager[] = {SD_BUS_VTABLE_START(0), SD_BUS_METHOD("StartUnit", "ss", "o", startUnit, 0),
                                  SD_BUS_METHOD("StopUnit", "ss", "o", stopUnit, 0),
                                  SD_BUS_METHOD("GetUnit", "s", "o", getUnit, 0), SD_BUS_VTABLE_END};
const sd_bus_vtable kUnit[] = {SD_BUS_VTABLE_START(0), SD_BUS_PROPERTY("ActiveState", "s", activeState, 0, 0),
                               SD_BUS_VTABLE_END};
const sd_bus_vtable kJob[] = {SD_BUS_VTABLE_START(0), SD_BUS_PROPERTY("State", "s", jobState, 0, 0),
                              SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    g_mode = argv[1];
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0)
        return 1;
    // The name is claimed last, so by the time "ready" is printed every object is already served.
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/systemd1",
                                 "org.freedesktop.systemd1.Manager", kManager, nullptr) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, kUnitPath, "org.freedesktop.systemd1.Unit", kUnit, nullptr) <
            0 ||
        sd_bus_add_fallback_vtable(bus, nullptr, "/org/freedesktop/systemd1/job",
                                   "org.freedesktop.systemd1.Job", kJob, findJob, nullptr) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.systemd1", 0) < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        int r;
        // Handles every message already waiting before polling; sd_bus_process returns a positive
        // value while it still did work.
        while ((r = sd_bus_process(bus, nullptr)) > 0) {
        }
        if (r < 0)
            return 1;
        // Waits on the bus descriptor for the events sd-bus asks for and on standard input; the
        // 100 ms timeout keeps the loop turning.
        pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}, {0, POLLIN, 0}};
        poll(fds, 2, 100);
        // POLLHUP is checked as well because a closed pipe may report only a hang-up. A read of 0
        // or an error ends the program; any byte read is ignored.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char c;
            if (read(0, &c, 1) <= 0)
                return 0;
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Announcement latency of the listening service: `ringwatch --headless` runs as a child with a pty
// as its box; this program writes box records to the pty master and measures, from the moment the
// last byte of a record was written until every connected TCP client (on loopback, in this
// process, under epoll) has received the whole announcement. Prints median and 99th percentile
// for 1, 100 and 1000 clients. With --ncid the clients are Network Caller ID clients on the service's
// second port, and a call is heard when its CID line has arrived. With --outputs every output is on:
// a program (/bin/true), a private mosquitto broker and a web hook answered by a child of this
// program; a subscriber here also times each call's MQTT message from the record's last byte.
//
//   bench_announce_latency [--ringwatch PATH] [--rounds N] [--ncid] [--outputs]
#include "simencoder.h"

#include <mosquitto.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Set by --ncid. When true, the service gets a second port for Network Caller ID, Service::port
// points at it, and measure counts a client as done when a newline arrives instead of counting
// bytes.
bool g_ncid = false;  // clients on the Network Caller ID port
// Set by --outputs. When true, startService starts the hook receiver, the broker and the
// subscriber and appends their sections to the settings file, and measure records each round's
// write time for the MQTT table.
bool g_outputs = false;  // a program, MQTT and a web hook on

// When each call's MQTT message arrived, by number; and when its record was written.
std::mutex g_mqttMutex;
// Filled on the mosquitto network thread by the message callback and keyed by the number found in
// the payload. emplace keeps the first arrival, so a later message naming the same number does not
// replace it.
std::map<std::string, Clock::time_point> g_mqttArrived;
// Written by measure and read by main after stopService, both under g_mqttMutex. Characters 2 to 4
// of each key hold the client count modulo 1000, and main groups the rows by them.
std::map<std::string, Clock::time_point> g_recordWritten;

// Prints strerror(errno) for the named step and exits with status 1, so it must be called before
// any other call can change errno.
void fail(const char* what)
{
    std::fprintf(stderr, "bench: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// Binds port 0 on loopback so the kernel picks a port, reads the port back and closes the socket.
// The caller gets only a number; no socket holds the port afterwards.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A refused connect returns -1 instead of failing, so callers can retry while the service is still
// starting; only a failure to create the socket ends the program.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // TCP_NODELAY is set on the client side only. O_NONBLOCK makes the read loops in measure stop
    // with EAGAIN instead of blocking once a socket is empty.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// Raises the soft descriptor limit to the hard limit or 8192, whichever is lower. Below 2200 it
// only warns; the run goes on, and the 1000-client connects may then fail.
void raiseFileLimit()
{
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < 2200)
        std::fprintf(stderr, "bench: only %lu file descriptors allowed; 1000 clients need more\n",
                     static_cast<unsigned long>(lim.rlim_cur));
}

// Handles for the service child and its helpers. The defaults (-1, 0, nullptr) mean "not started",
// and stopService checks for them before stopping the broker, the hook and the subscriber.
struct Service {
    pid_t pid = -1;
    pid_t broker = -1;
    pid_t hook = -1;
    int brokerPort = 0;
    struct mosquitto* subscriber = nullptr;
    // The pty end that this program writes records to and drains. It is non-blocking, and the
    // slave stays open here as well.
    int master = -1;
    int slave = -1;
    // The port the clients connect to: the NCID port under --ncid, otherwise the native socket
    // port.
    int port = 0;
    // A mkdtemp directory holding sys, run and app and the broker config; stopService removes it
    // all.
    std::string dir;
};

// A web hook that answers every request at once with 204.
pid_t startHookReceiver(int& port)
{
    // The socket is bound to port 0 and listening before the fork, so the port is known to the
    // caller and early connections queue until the child accepts them. The parent closes its copy
    // after the fork.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 64);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    // The child never leaves this loop; it ends only when stopService sends SIGTERM.
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                continue;
            char buf[4096];
            std::string request;
            ssize_t n;
            // Only the request headers are awaited: reading stops once CRLF CRLF has arrived or
            // the peer closes. Any body is not read before the reply.
            while (request.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buf, sizeof buf)) > 0)
                request.append(buf, static_cast<size_t>(n));
            // sizeof reply - 1 leaves out the terminating NUL.
            const char reply[] = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
            (void)!::write(c, reply, sizeof reply - 1);
            ::close(c);
        }
    }
    ::close(fd);
    return pid;
}

// Writes a loopback-only listener with anonymous access and no logging, then execs mosquitto from
// PATH with stderr sent to /dev/null. Exit 127 means the exec failed. It returns without waiting
// for the broker, so startSubscriber retries its connect.
pid_t startBroker(const std::string& dir, int port)
{
    std::ofstream(dir + "/mosquitto.conf") << "listener " << port << " 127.0.0.1\nallow_anonymous true\n"
                                           << "log_dest none\nuser root\n";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDERR_FILENO);
        ::execlp("mosquitto", "mosquitto", "-c", (dir + "/mosquitto.conf").c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return pid;
}

struct mosquitto* startSubscriber(int port)
{
    mosquitto_lib_init();
    struct mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    // Captureless lambdas convert to the C function pointers mosquitto expects. The connect
    // callback subscribes to ringsuite/# at QoS 1 on every successful connect, reconnects
    // included.
    mosquitto_connect_callback_set(m, [](struct mosquitto* mq, void*, int rc) {
        if (rc == 0)
            mosquitto_subscribe(mq, nullptr, "ringsuite/#", 1);
    });
    mosquitto_message_callback_set(m, [](struct mosquitto*, void*, const struct mosquitto_message* msg) {
        // The arrival time is taken before any parsing so that string work does not count as
        // latency.
        const Clock::time_point now = Clock::now();
        const std::string payload(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen));
        const std::string key = "\"number\":\"";
        const size_t at = payload.find(key);
        if (at == std::string::npos)
            return;
        const size_t from = at + key.size();
        std::lock_guard lock(g_mqttMutex);
        // The value runs from after "number":" up to the next quote. Example: a payload containing
        // "number":"13100000007" gives the key 13100000007.
        g_mqttArrived.emplace(payload.substr(from, payload.find('"', from) - from), now);
    });
    // Up to 100 attempts 50 ms apart, about 5 s, give the freshly forked broker time to listen.
    for (int attempt = 0; attempt < 100 && mosquitto_connect(m, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS; ++attempt)
        ::usleep(50000);
    // Starts a network thread that runs both callbacks, which is why the maps are guarded by
    // g_mqttMutex.
    mosquitto_loop_start(m);
    return m;
}

Service startService(const std::string& program)
{
    Service s;
    char name[256] = {};
    termios raw{};
    // Raw mode with no line discipline lets the record bytes reach the service unchanged, with no
    // echo or newline translation.
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    if (::openpty(&s.master, &s.slave, name, &raw, nullptr) != 0)
        fail("openpty");
    ::fcntl(s.master, F_SETFD, FD_CLOEXEC);
    ::fcntl(s.master, F_SETFL, O_NONBLOCK);
    ::fcntl(s.slave, F_SETFD, FD_CLOEXEC);
    char tmpl[] = "/tmp/ringsuite-bench.XXXXXX";
    if (!::mkdtemp(tmpl))
        fail("mkdtemp");
    s.dir = tmpl;
    // These three directories are handed to the child through the RINGSUITE_SYSDIR, RUNDIR and
    // APPDIR variables.
    for (const char* sub : {"/sys", "/run", "/app"})
        std::filesystem::create_directories(s.dir + sub);
    const int nativePort = freePort();
    // SocketPort always gets nativePort. Under --ncid a second free port becomes NcidPort, and
    // s.port points there.
    s.port = g_ncid ? freePort() : nativePort;
    std::ofstream(s.dir + "/sys/ZozoVovoro.ini")
        << "[System]\nOpenComportAuto=1\nUseSocket=1\nSendNoAuto=1\n"
        << "SocketPort=" << nativePort << "\n" << (g_ncid ? "NcidPort=" + std::to_string(s.port) + "\n" : "")
        << "[Comport]\nPortName=" << name << "\n";
    // The helpers are started, and their sections appended, before the service is forked, so the
    // settings file is complete when the child starts.
    if (g_outputs) {
        int hookPort = 0;
        s.hook = startHookReceiver(hookPort);
        s.brokerPort = freePort();
        s.broker = startBroker(s.dir, s.brokerPort);
        s.subscriber = startSubscriber(s.brokerPort);
        std::ofstream(s.dir + "/sys/ZozoVovoro.ini", std::ios::app)
            << "[Outputs]\nProgram1=/bin/true\n[MQTT]\nHost=127.0.0.1\nPort=" << s.brokerPort << "\n"
            << "[Webhook]\nUrl=http://127.0.0.1:" << hookPort << "/hook\n";
    }
    // The child sets the environment, sends stdout to /dev/null (stderr stays) and execs the
    // program with --headless. Exit 127 means the exec failed.
    s.pid = ::fork();
    if (s.pid < 0)
        fail("fork");
    if (s.pid == 0) {
        ::setenv("RINGSUITE_SYSDIR", (s.dir + "/sys").c_str(), 1);
        ::setenv("RINGSUITE_RUNDIR", (s.dir + "/run").c_str(), 1);
        ::setenv("RINGSUITE_APPDIR", (s.dir + "/app").c_str(), 1);
        ::setenv("RINGSUITE_LANGID", "1033", 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), "--headless", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return s;
}

// The service is stopped first, then the subscriber. loop_stop with force true ends its thread
// before destroy; afterwards only the broker and hook children that were started are killed and
// reaped.
void stopService(Service& s)
{
    ::kill(s.pid, SIGTERM);
    ::waitpid(s.pid, nullptr, 0);
    if (s.subscriber) {
        mosquitto_disconnect(s.subscriber);
        mosquitto_loop_stop(s.subscriber, true);
        mosquitto_destroy(s.subscriber);
    }
    for (pid_t child : {s.broker, s.hook}) {
        if (child > 0) {
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
    }
    ::close(s.master);
    ::close(s.slave);
    std::filesystem::remove_all(s.dir);
}

// What the service writes back to the box (acknowledgements) is read and dropped.
void drainMaster(int master)
{
    char buf[256];
    while (::read(master, buf, sizeof buf) > 0) {
    }
}

// Nearest rank with rounding: index = round(p·(n−1)), capped at n−1, into a sorted copy. Example:
// n = 200 and p = 0.99 give 197.51, so index 197; p = 0.5 gives index 100. Callers pass non-empty
// vectors only.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Local time as MMDDhhmm: eight characters plus the NUL fit in 16. measure computes it once, so
// every round of a size carries the same date.
std::string boxDate()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%m%d%H%M", &tm);
    return text;
}

// Times are in microseconds; rounds counts only the rounds in which every client heard the call.
struct Row {
    int clients;
    int rounds;
    double median;
    double p99;
    double worst;
};

// Connects every client (100 tries, 20 ms apart, each), registers each socket with epoll under its
// index, discards the pre-call traffic, then writes one record per round. The sample is the time
// from the last byte written until the last client reached the expected length.
Row measure(const Service& s, int clientCount, int rounds)
{
    std::vector<int> fds;
    for (int i = 0; i < clientCount; ++i) {
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            fd = connectTo(s.port);
            if (fd < 0)
                ::usleep(20000);
        }
        if (fd < 0)
            fail("connect to ringwatch");
        fds.push_back(fd);
    }
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    for (size_t i = 0; i < fds.size(); ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = i;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, fds[i], &ev);
    }
    char buf[4096];
    // Greetings (the first five connections get one) and anything else before the first call.
    ::usleep(300000 + static_cast<useconds_t>(clientCount) * 300);
    for (int fd : fds)
        while (::read(fd, buf, sizeof buf) > 0) {
        }

    std::vector<double> samples;
    // Bytes of the current call received per client, indexed like fds and reset each round.
    std::vector<size_t> have(fds.size());
    // At most 1024 ready sockets per epoll_wait; the rest are returned by later calls.
    std::vector<epoll_event> events(1024);
    const std::string date = boxDate();
    for (int r = 0; r < rounds; ++r) {
        char number[24];
        // Unique over the client counts, so that each MQTT message names its round.
        std::snprintf(number, sizeof number, "13%03d%06d", clientCount % 1000, r);
        const boxsim::Bytes record = boxsim::singleDataRecord(date, number, false);
        // Example: an 11-digit number expects 1 + 11 + 20 = 32 bytes per native client. Under
        // --ncid only the newline matters, and expected serves as a marker.
        const size_t expected = 1 + std::strlen(number) + 20;  // "#" number " yyyy-mm-dd hh:nn:ss"
        std::fill(have.begin(), have.end(), 0);
        size_t done = 0;
        size_t written = 0;
        // The master is non-blocking, so a full pty makes write return -1, and the loop retries
        // until every byte is accepted.
        while (written < record.size()) {
            const ssize_t n = ::write(s.master, record.data() + written, record.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
        }
        // The clock starts only after the last byte has been accepted by the pty.
        const Clock::time_point start = Clock::now();
        if (g_outputs) {
            std::lock_guard lock(g_mqttMutex);
            g_recordWritten[number] = start;
        }
        Clock::time_point last = start;
        // A 10 s limit per round. The 100 ms epoll timeout makes sure the deadline is checked even
        // when nothing arrives.
        const Clock::time_point deadline = start + std::chrono::seconds(10);
        while (done < fds.size() && Clock::now() < deadline) {
            const int n = ::epoll_wait(ep, events.data(), static_cast<int>(events.size()), 100);
            for (int e = 0; e < n; ++e) {
                const size_t i = events[e].data.u64;
                ssize_t got;
                // Each ready socket is read until EAGAIN so that all its pending bytes are counted
                // in this pass.
                while ((got = ::read(fds[i], buf, sizeof buf)) > 0) {
                    // wasShort makes each client count once, on the read that takes it past
                    // expected. Under --ncid a chunk with a newline sets the count to expected,
                    // and a chunk without one sets it back to 0.
                    const bool wasShort = have[i] < expected;
                    // An NCID client has the call with the newline that ends its CID line.
                    if (g_ncid)
                        have[i] = std::memchr(buf, '\n', static_cast<size_t>(got)) ? expected : 0;
                    else
                        have[i] += static_cast<size_t>(got);
                    if (wasShort && have[i] >= expected) {
                        ++done;
                        // Overwritten on each completion, so after the loop it holds the time the
                        // slowest client finished.
                        last = Clock::now();
                    }
                }
            }
        }
        // Discards the service's acknowledgements so that they do not build up in the pty between
        // rounds.
        drainMaster(s.master);
        // A round that times out is reported and gives no sample.
        if (done < fds.size()) {
            std::fprintf(stderr, "bench: round %d: %zu of %zu clients heard the call\n", r, done, fds.size());
            continue;
        }
        samples.push_back(std::chrono::duration<double, std::micro>(last - start).count());
        ::usleep(20000);  // the box's records come apart; the service sees one record at a time
    }
    ::close(ep);
    for (int fd : fds)
        ::close(fd);
    ::usleep(200000);  // let the service see the clients go before the next size
    // A size with no complete round yields a row of zeros and never reaches percentile.
    if (samples.empty())
        return {clientCount, 0, 0, 0, 0};
    return {clientCount, static_cast<int>(samples.size()), percentile(samples, 0.5),
            percentile(samples, 0.99), *std::max_element(samples.begin(), samples.end())};
}

}  // namespace

int main(int argc, char** argv)
{
    // The default path comes from the RINGWATCH_PROGRAM macro.
    std::string program = RINGWATCH_PROGRAM;
    int rounds = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ringwatch") == 0 && i + 1 < argc)
            program = argv[++i];
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--ncid") == 0)
            g_ncid = true;
        else if (std::strcmp(argv[i], "--outputs") == 0)
            g_outputs = true;
        else {
            std::fprintf(stderr, "usage: %s [--ringwatch PATH] [--rounds N] [--ncid] [--outputs]\n", argv[0]);
            return 2;
        }
    }
    // Ignoring SIGPIPE makes a write to a closed socket return EPIPE instead of ending the
    // process; forked children inherit this.
    std::signal(SIGPIPE, SIG_IGN);
    raiseFileLimit();
    Service service = startService(program);
    // Wait until the server takes connections.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = connectTo(service.port);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        ::usleep(50000);
    }
    ::usleep(300000);
    // After the service first accepts a connection, a further 300 ms pass, and anything it has
    // sent to the box so far is dropped before measuring.
    drainMaster(service.master);

    std::vector<Row> rows;
    for (int clients : {1, 100, 1000})
        rows.push_back(measure(service, clients, clients >= 1000 ? std::max(1, rounds / 2) : rounds));
    stopService(service);

    std::printf("Announcement latency: last record byte on the pty -> every %sclient has the call%s\n",
                g_ncid ? "NCID " : "", g_outputs ? " (program, MQTT and web hook on)" : "");
    std::printf("%8s %8s %12s %12s %12s\n", "clients", "rounds", "median ms", "p99 ms", "max ms");
    for (const Row& r : rows)
        std::printf("%8d %8d %12.3f %12.3f %12.3f\n", r.clients, r.rounds, r.median / 1000.0, r.p99 / 1000.0,
                    r.worst / 1000.0);
    if (g_outputs) {
        // By the clients the call also went to: the message leaves after the TCP fan-out.
        std::map<int, std::vector<double>> mqtt;
        size_t missing = 0;
        std::lock_guard lock(g_mqttMutex);
        for (const auto& [number, written] : g_recordWritten) {
            // Characters 2 to 4 of the number hold the client count modulo 1000, so 1000 clients
            // give "000", which becomes group 1000 below.
            const int group = std::atoi(number.substr(2, 3).c_str());
            const auto arrived = g_mqttArrived.find(number);
            if (arrived == g_mqttArrived.end())
                ++missing;
            else
                mqtt[group == 0 ? 1000 : group].push_back(
                    std::chrono::duration<double, std::micro>(arrived->second - written).count());
        }
        std::printf("MQTT: last record byte -> subscriber has the message (%zu missing)\n", missing);
        std::printf("%8s %8s %12s %12s %12s\n", "clients", "messages", "median ms", "p99 ms", "max ms");
        // std::map orders the rows by client count: 1, 100, 1000.
        for (const auto& [clients, v] : mqtt)
            std::printf("%8d %8zu %12.3f %12.3f %12.3f\n", clients, v.size(), percentile(v, 0.5) / 1000.0,
                        percentile(v, 0.99) / 1000.0, *std::max_element(v.begin(), v.end()) / 1000.0);
    }
    return 0;
}

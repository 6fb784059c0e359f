// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowendpoint.h"
#include "platform/windowmessage.h"
#include "peerprocess.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace platform {
// Lets gtest print SendStatus by name in failure messages; the array must stay in the enum's
// order.
void PrintTo(SendStatus s, std::ostream* os)
{
    static const char* const names[] = {"Delivered", "NoReceiver", "ReceiverDied", "TimedOut"};
    *os << names[static_cast<int>(s)];
}
}  // namespace platform

namespace {

// The path each peer appends its received messages to, shared by the tests in this file.
std::string dataFile()
{
    return testenv::root() + "/peer.txt";
}

}  // namespace

TEST(WindowMessage, OtherProcessAnswersAfterItHandledTheMessage)
{
    PeerProcess peer({QString::fromStdString(dataFile())});
    WindowHandle h = peer.handle();
    ASSERT_NE(h, 0u);
    // A handle divided by 256 (integer division) gives the id of the process that owns it.
    EXPECT_EQ(h / 256, static_cast<uint32_t>(peer.pid()));

    SendResult r = sendMessage(h, WM_USER + 1, 40, 2);
    ASSERT_EQ(r.status, SendStatus::Delivered);
    EXPECT_EQ(r.result, 42);
    // What the receiver wrote is there the moment the call returns.
    EXPECT_EQ(readFile(dataFile()), "w=40 l=2\n");

    // Negative and wide values keep their sign and width.
    r = sendMessage(h, WM_USER + 1, -5, 0x100000000LL);
    EXPECT_EQ(r.status, SendStatus::Delivered);
    // The peer returns -5 + 4294967296 = 4294967291, which is 0xFFFFFFFB. The wParam value stays
    // negative and lParam keeps its bits above 32.
    EXPECT_EQ(r.result, 0xFFFFFFFBLL);
    EXPECT_EQ(readFile(dataFile()), "w=40 l=2\nw=-5 l=4294967296\n");

    // A receiver that closes down takes its handle with it.
    r = sendMessage(h, WM_USER + 3, 0, 0);
    EXPECT_EQ(r.status, SendStatus::Delivered);
    EXPECT_EQ(r.result, 7);
    int code = -1;
    ASSERT_TRUE(peer.waitForExit(&code));
    EXPECT_EQ(code, 0);
    // After the peer has exited, its handle gives NoReceiver.
    EXPECT_EQ(sendMessage(h, WM_USER + 1, 1, 1).status, SendStatus::NoReceiver);
}

TEST(WindowMessage, ReceiverKilledWhileSenderWaitsReleasesTheSender)
{
    PeerProcess peer({QString::fromStdString(dataFile())});
    WindowHandle h = peer.handle();
    ASSERT_NE(h, 0u);
    pid_t pid = static_cast<pid_t>(peer.pid());

    // The peer is killed only after it has written "hang", so the kill lands while it is inside
    // the WM_USER+2 handler and the sender is still waiting.
    std::thread killer([&] {
        if (waitForFileText(dataFile(), "hang"))
            ::kill(pid, SIGKILL);
    });
    // The time limit only bounds the test should the kill not come; it is never reached otherwise.
    SendResult r = sendMessage(h, WM_USER + 2, 0, 0, 30000);
    killer.join();
    // A receiver that dies during the call gives ReceiverDied, and delivered() is false for it.
    EXPECT_EQ(r.status, SendStatus::ReceiverDied);
    EXPECT_FALSE(r.delivered());

    // The dead receiver's socket file is still there; nobody listens on it.
    int code = 0;
    peer.waitForExit(&code);
    EXPECT_EQ(sendMessage(h, WM_USER + 1, 1, 1).status, SendStatus::NoReceiver);
}

TEST(WindowMessage, SenderGivesUpAfterItsTimeout)
{
    PeerProcess peer({QString::fromStdString(dataFile())});
    WindowHandle h = peer.handle();
    ASSERT_NE(h, 0u);
    // With a 200 ms limit against a handler that never answers, the result is TimedOut. The file
    // check shows that the message did reach the handler.
    SendResult r = sendMessage(h, WM_USER + 2, 0, 0, 200);
    EXPECT_EQ(r.status, SendStatus::TimedOut);
    EXPECT_TRUE(waitForFileText(dataFile(), "hang"));
}

TEST(WindowMessage, TwoProcessesSendingToEachOtherBothGetAnswers)
{
    PeerProcess peer({QString::fromStdString(dataFile())});
    WindowHandle h = peer.handle();
    ASSERT_NE(h, 0u);
    int served = 0;
    // Answers WM_USER+6 with twice its lParam and counts every call.
    WindowEndpoint mine([&](uint32_t message, intptr_t, intptr_t lParam) -> intptr_t {
        ++served;
        return message == WM_USER + 6 ? lParam * 2 : -1;
    });
    // The peer sends back to us while we wait for its answer; no event loop runs here.
    SendResult r = sendMessage(h, WM_USER + 5, mine.handle(), 25, 10000);
    EXPECT_EQ(r.status, SendStatus::Delivered);
    // Our handler turns 25 into 50 and the peer adds 1, giving 51; served proves the nested call
    // ran here during the wait.
    EXPECT_EQ(r.result, 51);
    EXPECT_EQ(served, 1);
}

TEST(WindowMessage, ReceiverSurvivesASenderThatGaveUp)
{
    PeerProcess peer({QString::fromStdString(dataFile())});
    WindowHandle h = peer.handle();
    ASSERT_NE(h, 0u);
    // The answer goes to a socket the sender has closed already.
    EXPECT_EQ(sendMessage(h, WM_USER + 4, 300, 0, 20).status, SendStatus::TimedOut);
    // The peer slept 300 ms and answered into a socket that was already closed, yet it still
    // answers the next message with 4.
    SendResult r = sendMessage(h, WM_USER + 4, 0, 0, 10000);
    EXPECT_EQ(r.status, SendStatus::Delivered);
    EXPECT_EQ(r.result, 4);
}

TEST(WindowMessage, HandleNobodyListensOnIsNotDelivered)
{
    // Handle 0 has no endpoint.
    EXPECT_EQ(sendMessage(0, WM_USER, 0, 0).status, SendStatus::NoReceiver);
    EXPECT_EQ(sendMessage(1, WM_USER, 0, 0).status, SendStatus::NoReceiver);  // no socket file

    // A socket file left by a process that is gone: connecting is refused.
    WindowHandle stale = 2;
    std::string path = endpointSocketPath(stale);
    // Binding a Unix socket and closing it without listening leaves a socket file that nobody
    // accepts on, as a dead process would.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_EQ(::access(path.c_str(), F_OK), 0);
    SendResult r = sendMessage(stale, WM_USER, 0, 0);
    EXPECT_EQ(r.status, SendStatus::NoReceiver);
    // A send that was not delivered reports result 0.
    EXPECT_EQ(r.result, 0);
}

TEST(WindowMessage, OwnWindowFromMainThreadIsADirectCall)
{
    int calls = 0;
    std::thread::id ranOn;
    WindowEndpoint endpoint([&](uint32_t message, intptr_t wParam, intptr_t lParam) -> intptr_t {
        ++calls;
        ranOn = std::this_thread::get_id();
        // Sending to itself from inside the handler must not wait for itself either.
        if (message == WM_USER + 10)
            return sendMessage(endpoint.handle(), WM_USER + 11, wParam, lParam).result + 1;
        // WM_USER+11 returns 6 * 7 = 42, and WM_USER+10 adds 1 to that, giving 43. The handler
        // runs twice, both times on this thread.
        return wParam * lParam;
    });
    ASSERT_NE(endpoint.handle(), 0u);
    // An endpoint in this process carries this process's id in its handle.
    EXPECT_EQ(endpoint.handle() / 256, static_cast<uint32_t>(::getpid()));

    // No event loop runs here: only a direct call can answer.
    SendResult r = sendMessage(endpoint.handle(), WM_USER + 10, 6, 7);
    EXPECT_EQ(r.status, SendStatus::Delivered);
    EXPECT_EQ(r.result, 43);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(WindowMessage, OwnWindowFromAnotherThreadRunsOnTheMainThread)
{
    std::thread::id ranOn;
    WindowEndpoint endpoint([&](uint32_t, intptr_t wParam, intptr_t) -> intptr_t {
        ranOn = std::this_thread::get_id();
        return wParam + 1;
    });
    std::atomic<bool> done = false;
    SendResult r;
    // The send from a second thread blocks until the main thread, which processes events below,
    // runs the handler.
    std::thread sender([&] {
        r = sendMessage(endpoint.handle(), WM_USER, 99, 0, 10000);
        done = true;
    });
    QDeadlineTimer deadline(10000);
    // Processing events here is what delivers the message; without it the sender would wait out
    // its 10-second limit.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sender.join();
    EXPECT_EQ(r.status, SendStatus::Delivered);
    EXPECT_EQ(r.result, 100);
    // The handler ran on the main thread, not on the sender's thread.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(WindowMessage, HandlesAreDistinctAndGoneWithTheirWindow)
{
    WindowHandle first;
    {
        WindowEndpoint a([](uint32_t, intptr_t, intptr_t) -> intptr_t { return 1; });
        WindowEndpoint b([](uint32_t, intptr_t, intptr_t) -> intptr_t { return 2; });
        EXPECT_NE(a.handle(), b.handle());
        // Handles are positive when read as signed 32-bit values.
        EXPECT_GT(static_cast<int32_t>(a.handle()), 0);
        EXPECT_EQ(sendMessage(b.handle(), WM_USER, 0, 0).result, 2);
        first = a.handle();
    }
    EXPECT_EQ(sendMessage(first, WM_USER, 0, 0).status, SendStatus::NoReceiver);
    // Destroying an endpoint also removes its socket file.
    EXPECT_NE(::access(endpointSocketPath(first).c_str(), F_OK), 0);
}

namespace {

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

TEST(WindowMessage, SocketsOfProcessesThatAreGoneAreRemovedThoseOfLivingOnesStay)
{
    PeerProcess killed({QString::fromStdString(dataFile())});
    const uint32_t dead = killed.handle();
    ASSERT_NE(dead, 0u);
    ::kill(static_cast<pid_t>(killed.pid()), SIGKILL);
    int exitCode = 0;
    killed.waitForExit(&exitCode);
    // A peer killed by SIGKILL cannot clean up, so its socket file stays behind.
    ASSERT_TRUE(exists(endpointSocketPath(dead))) << "a killed process leaves its socket";

    PeerProcess living({QString::fromStdString(dataFile())});
    const uint32_t alive = living.handle();
    ASSERT_NE(alive, 0u);
    WindowEndpoint own([](uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
    // A plain file in the runtime folder that is not an endpoint socket; the cleanup must leave it
    // alone.
    const std::string other = testenv::runDir() + "/wnd-notes";  // not one of ours
    {
        std::FILE* f = std::fopen(other.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }

    // Only sockets of processes that are gone are removed: the killed peer's goes, while the
    // living peer's, this process's own and the unrelated file stay.
    removeStaleEndpoints();
    EXPECT_FALSE(exists(endpointSocketPath(dead)));
    EXPECT_TRUE(exists(endpointSocketPath(alive)));
    EXPECT_TRUE(exists(endpointSocketPath(own.handle())));
    EXPECT_TRUE(exists(other));
    // 2 + 3 = 5 shows that the living peer still answers after the cleanup.
    EXPECT_EQ(sendMessage(alive, WM_USER + 1, 2, 3).result, 5);
}

}  // namespace

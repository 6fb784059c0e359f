// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instancelock.h"
#include "platform/windowmessage.h"
#include "peerprocess.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace platform;

namespace {

// The tests hand this path to the peer, which appends one line to it for each WM_USER+1 message it
// gets; the file is read back to check what the peer received.
std::string dataFile()
{
    return testenv::root() + "/peer.txt";
}

} // namespace

TEST(InstanceLock, SecondStartCannotLockAndReachesTheFirst)
{
    // With a second argument the peer takes the lock named ringdesk and publishes its handle
    // before it prints that handle. So when handle() returns, the lock is held and the handle can
    // be read from it.
    PeerProcess first({QString::fromStdString(dataFile()), "ringdesk"});
    WindowHandle h = first.handle();
    ASSERT_NE(h, 0u);

    InstanceLock lock("ringdesk");
    // A lock held by another process is not taken, and held() stays false after the failed
    // attempt.
    EXPECT_FALSE(lock.tryAcquire());
    EXPECT_FALSE(lock.held());
    ASSERT_EQ(lock.publishedHandle(), h);
    // The peer answers WM_USER+1 with wParam + lParam, so 5 and 6 come back as 11.
    SendResult r = sendMessage(lock.publishedHandle(), WM_USER + 1, 5, 6);
    EXPECT_EQ(r.status, SendStatus::Delivered);
    EXPECT_EQ(r.result, 11);
    EXPECT_EQ(readFile(dataFile()), "w=5 l=6\n");

    // A third process is turned away as well.
    PeerProcess third({QString::fromStdString(dataFile()), "ringdesk"});
    EXPECT_EQ(third.firstLine(), "busy");
    int code = 0;
    ASSERT_TRUE(third.waitForExit(&code));
    EXPECT_EQ(code, 3);

    // Once the first is gone, the lock is free and no handle is left published.
    EXPECT_EQ(sendMessage(h, WM_USER + 3, 0, 0).result, 7);
    ASSERT_TRUE(first.waitForExit(&code));
    EXPECT_EQ(lock.publishedHandle(), 0u);
    EXPECT_TRUE(lock.tryAcquire());
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lock.previousHolderCrashed());
}

TEST(InstanceLock, CrashedHolderFreesTheLockAndItsHandleIsForgotten)
{
    WindowHandle h;
    {
        PeerProcess first({QString::fromStdString(dataFile()), "ringwatch"});
        h = first.handle();
        ASSERT_NE(h, 0u);
    } // killed
    // The peer was killed by PeerProcess's destructor, so it never got to withdraw its published
    // handle.
    InstanceLock lock("ringwatch");
    EXPECT_EQ(lock.publishedHandle(), h); // still in the file, but nobody answers on it
    EXPECT_EQ(sendMessage(h, WM_USER + 1, 0, 0).status, SendStatus::NoReceiver);
    // Taking a lock whose holder died reports the crash through previousHolderCrashed() and clears
    // the stale published handle.
    EXPECT_TRUE(lock.tryAcquire());
    EXPECT_TRUE(lock.previousHolderCrashed());
    EXPECT_EQ(lock.publishedHandle(), 0u);
}

TEST(InstanceLock, WithinOneProcessTheLockIsExclusiveToo)
{
    auto a = std::make_unique<InstanceLock>("VeskService");
    InstanceLock b("VeskService");
    EXPECT_TRUE(a->tryAcquire());
    EXPECT_TRUE(a->tryAcquire()); // acquiring again keeps it
    EXPECT_FALSE(b.tryAcquire());
    a->publishHandle(123456);
    EXPECT_EQ(b.publishedHandle(), 123456u);
    // Destroying the holder releases the lock, so b can now take it.
    a.reset();
    EXPECT_TRUE(b.tryAcquire());

    struct stat st {};
    ASSERT_EQ(::stat((testenv::runDir() + "/VeskService.lock").c_str(), &st), 0);
    // The lock file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(InstanceLock, NameCannotLeadOutOfTheRuntimeFolder)
{
    InstanceLock lock("../escape");
    EXPECT_TRUE(lock.tryAcquire());
    // The slash in the name becomes an underscore, so "../escape" turns into ".._escape.lock"
    // inside the runtime folder.
    EXPECT_TRUE(std::filesystem::exists(testenv::runDir() + "/.._escape.lock"));
    EXPECT_FALSE(std::filesystem::exists(testenv::root() + "/escape.lock"));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/firstframe.h"

#include "testing/waitfor.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The work must wait for the first show and must not run again when the window is hidden and shown
// once more.
TEST(FirstFrame, WorkWaitsForTheWindowToBeShownAndRunsOnce)
{
    QWidget window;
    int runs = 0;
    runAfterFirstFrame(window, [&runs] { ++runs; });
    // Posted events are drained, so work queued too early would already have run.
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(runs, 0) << "ran before the window was shown";

    window.show();
    ASSERT_TRUE(waitFor([&runs] { return runs > 0; }, 5000));
    window.hide();
    window.show();
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(runs, 1);
}

// A window already visible when the work is registered runs it without another show.
TEST(FirstFrame, AWindowAlreadyShownRunsTheWorkAtOnce)
{
    QWidget window;
    window.show();
    bool ran = false;
    runAfterFirstFrame(window, [&ran] { ran = true; });
    EXPECT_TRUE(waitFor([&ran] { return ran; }, 5000));
}

TEST(FirstFrame, NothingRunsForAWindowDestroyedFirst)
{
    bool ran = false;
    {
        auto window = std::make_unique<QWidget>();
        runAfterFirstFrame(*window, [&ran] { ran = true; }, 50);
        window->show();
    }
    ASSERT_TRUE(waitForPostedEvents());
    // The window was shown and then destroyed at the end of the block. Sleeping and draining
    // posted events twice gives any delayed work its chance, and it must not run.
    QThread::msleep(100);
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_FALSE(ran);
}

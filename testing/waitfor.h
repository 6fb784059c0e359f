// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

// Runs the event loop until condition holds or ms have passed; whether it held. (The QTRY macros
// of QtTest do not report to GoogleTest.)
template <typename Condition> bool waitFor(Condition condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop until every event posted before this call has been handled: the positive
// signal after which something that would have been posted by then is known not to have come.
inline bool waitForPostedEvents(int ms = 3000)
{
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return waitFor([&reached] { return reached; }, ms);
}

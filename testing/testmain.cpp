// SPDX-License-Identifier: GPL-3.0-or-later
// One main for all test programs: private folders first, then the Qt application object the
// program needs (none, QCoreApplication or an offscreen QApplication), then GoogleTest.
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#if defined(RINGSUITE_TEST_QT_WIDGETS)
#include <QApplication>
#include <QStandardPaths>
using TestApp = QApplication;
#elif defined(RINGSUITE_TEST_QT_CORE)
#include <QCoreApplication>
#include <QStandardPaths>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    testenv::setUp();
    testing::InitGoogleTest(&argc, argv);
    int rc = 0;
#if defined(RINGSUITE_TEST_QT_WIDGETS) || defined(RINGSUITE_TEST_QT_CORE)
    QStandardPaths::setTestModeEnabled(true);
    {
        TestApp app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
#else
    rc = RUN_ALL_TESTS();
#endif
    testenv::tearDown();
    return rc;
}

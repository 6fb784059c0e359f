// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/widgetboxsessionui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

using namespace boxlink;

// A notice must never hold up the session: it returns at once, leaving at most a window that
// does not block.
TEST(WidgetBoxSessionUi, ANoticeGoesToTheSinkOrToAWindowThatDoesNotBlock)
{
    QWidget parent;
    WidgetBoxSessionUi ui(&parent);
    ui.notice(QStringLiteral("Box port: gone"));
    QPointer<QMessageBox> box = parent.findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->text(), QStringLiteral("Box port: gone"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    box->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);  // it goes away once closed

    QStringList lines;
    ui.setNoticeSink([&](const QString& line) { lines << line; });
    ui.notice(QStringLiteral("again"));
    EXPECT_EQ(lines, QStringList{"again"});
    EXPECT_EQ(parent.findChild<QMessageBox*>(), nullptr);
}

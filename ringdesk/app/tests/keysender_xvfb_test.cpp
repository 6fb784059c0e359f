// SPDX-License-Identifier: GPL-3.0-or-later
// Key sending through XTest under a private Xvfb, into a line edit of another program.
#include "platform/keysender.h"
#include "testing/waitfor.h"
#include "xvfbdisplay.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

class KeyTarget {
public:
    explicit KeyTarget(const QString& display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(KEYTARGET_PROGRAM, {});
    }
    ~KeyTarget()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Reads lines until one equals `line`; false after ms.
    bool waitForLine(const QString& line, int ms)
    {
        return waitFor(
            [&] {
                while (m_process.canReadLine()) {
                    const QString l = QString::fromUtf8(m_process.readLine()).chopped(1);
                    m_lines << l;
                    if (l == line)
                        return true;
                }
                m_process.waitForReadyRead(10);
                return false;
            },
            ms);
    }
    QStringList lines() const { return m_lines; }

private:
    QProcess m_process;
    QStringList m_lines;
};

TEST(XTestKeySender, TypesShiftedKeysEnterAndSkipsWhatTheKeymapLacks)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.started()) << "Xvfb did not start";
    KeyTarget target(display.name());
    ASSERT_TRUE(target.waitForLine("READY", 20000)) << target.lines().join('\n').toStdString();

    auto sender = platform::createKeySender(display.name().toStdString());
    ASSERT_TRUE(sender->available()) << sender->unavailableReason();
    std::u32string invalid;
    sender->invalidKey = [&](char32_t c) { invalid += c; };
    int pumps = 0;
    sender->pump = [&] { ++pumps; };

    // "#" needs Shift and "B" too; "x" after them shows Shift was let go; the Chinese character has
    // no key on a US map and is skipped; "\n" is Enter.
    EXPECT_TRUE(sender->SendKeyString(U"a#B\u4e2dx1\n", true));
    ASSERT_TRUE(target.waitForLine("RETURN a#Bx1", 10000)) << target.lines().join('\n').toStdString();
    EXPECT_EQ(invalid, U"\u4e2d");
    // Every key event: a, Shift+# (4), Shift+B (4), x, 1, Enter (2 each).
    EXPECT_EQ(pumps, 2 + 4 + 4 + 2 + 2 + 2);
    EXPECT_FALSE(sender->SendKeyString(U"", false));
}

TEST(XTestKeySender, SaysWhyWithoutAnX11Display)
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    auto sender = platform::createKeySender();
    EXPECT_FALSE(sender->available());
    EXPECT_NE(sender->unavailableReason().find("Wayland"), std::string::npos) << sender->unavailableReason();
    if (!display.isNull())
        qputenv("DISPLAY", display);
    if (wayland.isNull())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", wayland);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// A private X display for a test: Xvfb on the first free display number from 100 on, loopback
// only (no TCP at all), ended with the object.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();

    // Whether the Xvfb program is installed at all.
    static bool available();

    bool started() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }  // ":N"

    // Ids of the viewable top-level windows titled exactly `title` (xwininfo).
    QStringList viewableWindows(const QString& title) const;

private:
    QProcess m_process;
    QString m_name;
};

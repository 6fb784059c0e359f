// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A figure of this process from /proc/self/status, such as "VmRSS:" or "VmHWM:", in MiB (0 if absent).
#include <QByteArray>
#include <QFile>
#include <QString>

inline double processStatusMiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

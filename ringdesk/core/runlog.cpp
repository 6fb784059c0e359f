// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/runlog.h"

#include <QFile>

bool appendRunLog(const QString& path, const QString& text, QString* error, const QDateTime& when)
{
    QFile file(path);
    // Append mode creates a missing file and never truncates it; the error text begins with the
    // path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Timestamp on a 24-hour clock with seconds, a space, the text, then UTF-8 bytes and CR LF.
    const QByteArray line =
        (when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u' ' + text).toUtf8() + "\r\n";
    // A write shorter than the line counts as failure.
    if (file.write(line) != line.size()) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/appdiroption.h"

// Returns true whenever arguments[i] is the option, even when error is set, so the caller treats
// the word as used; on false, i and appDir are left as they were.
bool takeAppDirOption(const QStringList& arguments, qsizetype& i, QString& appDir, QString& error)
{
    const QString& a = arguments.at(i);
    if (a == QLatin1String("--appdir")) {
        // With "--appdir" as the last word, or followed by an empty word, i does not advance and
        // appDir keeps its old value.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            error = QStringLiteral("--appdir needs a folder");
        else
            appDir = arguments.at(++i);
        return true;
    }
    if (a.startsWith(QLatin1String("--appdir="))) {
        // 9 is the length of "--appdir=", so "--appdir=/opt/x" gives "/opt/x".
        appDir = a.mid(9);
        if (appDir.isEmpty())
            error = QStringLiteral("--appdir needs a folder");
        return true;
    }
    return false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString configHome()
{
    // The XDG variable counts only when it holds an absolute path.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative value falls back to ~/.config under the home folder.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// The Exec key quotes arguments with double quotes and escapes \ " ` $ inside them.
QString execArgument(const QString& path)
{
    // The backslash is escaped first, so the backslashes added for the other characters are not
    // doubled. For example, a$b becomes "a\$b".
    QString quoted = path;
    for (const QChar c : {u'\\', u'"', u'`', u'$'})
        quoted.replace(c, QString(u'\\') + c);
    return u'"' + quoted + u'"';
}

}  // namespace

QString autostartEntryPath()
{
    return configHome() + QStringLiteral("/autostart/ringdesk.desktop");
}

bool setAutostart(bool on, const QString& executable, QString& error)
{
    const QString path = autostartEntryPath();
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            error = QStringLiteral("cannot remove %1").arg(path);
            return false;
        }
        return true;
    }
    // mkpath also succeeds when the folder already exists, so only a failure to create it stops
    // here.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // The executable is put in through execArgument, so a path with spaces or quote characters
    // stays one argument of Exec.
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=ringdesk\n"
                              "Name[zh_CN]=来电管理\n"
                              "Comment=Shows the caller's record when the telephone rings\n"
                              "Exec=%1\n"
                              "Icon=ringdesk\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(execArgument(executable));
    // The write result is not checked here; QSaveFile remembers a write error, and commit then
    // returns false.
    file.write(entry.toUtf8());
    if (!file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QtGlobal>

// Captures the qWarning and qCritical lines of the process while alive (one at a time).
class QtMessageLog {
public:
    QtMessageLog() { s_lines.clear(), m_previous = qInstallMessageHandler(&QtMessageLog::handle); }
    ~QtMessageLog() { qInstallMessageHandler(m_previous); }
    QtMessageLog(const QtMessageLog&) = delete;
    QtMessageLog& operator=(const QtMessageLog&) = delete;
    static QStringList lines() { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_lines << text;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

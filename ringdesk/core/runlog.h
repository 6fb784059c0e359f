// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// The client's run log ("TeleLogs.txt"): one line "yyyy-mm-dd hh:nn:ss text" per start and end, CR LF
// line ends, the file created when missing. False (with the reason) when the file cannot be written.
bool appendRunLog(const QString& path, const QString& text, QString* error = nullptr,
                  const QDateTime& when = QDateTime::currentDateTime());

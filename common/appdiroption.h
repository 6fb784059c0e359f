// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The program-folder option every program takes: "--appdir DIR" or "--appdir=DIR" at arguments[i].
// Answers whether arguments[i] was that option (i then stands on its last word); error is set when the
// folder is missing.
bool takeAppDirOption(const QStringList& arguments, qsizetype& i, QString& appDir, QString& error);

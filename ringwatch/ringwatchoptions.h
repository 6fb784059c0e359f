// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The command line of the ringwatch program.
struct RingwatchOptions {
    bool help = false;
    bool version = false;
    bool stateDialog = false;  // show the settings dialog only; exit 1 after a save, 2 otherwise
    bool headless = false;     // no windows: log lines on standard output
    bool test = false;         // "-test" as first argument (any case): the test-call action is shown
    QString appDir;            // --appdir DIR
    QString error;             // not empty: the command line is wrong; say so and exit with kUsageExit

    static constexpr int kUsageExit = 64;
};

// arguments without the program name. Arguments that are no option of ours are left alone, as a
// program started by others' scripts expects ("-tran" belongs to the translation module).
RingwatchOptions parseRingwatchOptions(const QStringList& arguments);

QString ringwatchHelpText();

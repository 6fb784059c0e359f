// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace report {

class Report;

// Prepares the report and opens the preview on it (modal); a layout that cannot be prepared is
// reported in a message box instead.
void showReport(Report& report, QWidget* owner);

// Opens the designer on the report (modal) and waits until it is closed; the fields offered are
// those of the report's data set "frxDBDataset1", when it has one.
void designReport(Report& report, QWidget* owner);

// Prints the prepared report on the system's default printer; problems in a message box. Returns the
// message shown when the pages did not go out (no printer, a layout that cannot be laid out), empty
// when they did.
QString printReport(Report& report, QWidget* owner);

}  // namespace report

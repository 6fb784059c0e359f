// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace report {

class Report;

// Sends every prepared page to the printer, on the template's paper; false with the reason.
bool printPrepared(const Report& report, QPrinter& printer, QString* error = nullptr);

// The system's default printer (CUPS), without a dialog; false with the reason when there is none.
bool printToDefaultPrinter(const Report& report, QString* error = nullptr);

}  // namespace report

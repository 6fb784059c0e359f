// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/reporttemplate.h"

#include <QString>

// The layouts used while a window's template file does not exist.
namespace report {

// The name by which templates read a window's rows.
inline const QString kDataSetName = QStringLiteral("frxDBDataset1");

ReportTemplate callListLayout();     // the call-log query's list of calls
ReportTemplate contactListLayout();  // the contact book's list of contacts
ReportTemplate emptyLayout();        // the main window's: one empty A4 page

}  // namespace report

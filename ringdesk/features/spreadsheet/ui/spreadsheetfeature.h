// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// Workbook and text export of the call-log query and the contact book, the contact book's import
// (contacts matched by name) and its live spreadsheet link (one per program, closed at its end).
class SpreadsheetFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("spreadsheet"); }
    void install(DeskFeatureContext& context) override;
};

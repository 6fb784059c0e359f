// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/spreadsheetlink.h"

class QAbstractItemModel;
class QTableView;
class QWidget;
class TdmTele;

// The contact book's spreadsheet commands over the one live link of the process.
namespace sheets {

enum class SheetLinkCommand { Start, Write, Append, Close };

class SheetLinkCommands {
public:
    explicit SheetLinkCommands(TdmTele& dm, LinkOptions options = {});

    // Runs a command for the window owner (its grid's model and view give the result and titles);
    // answers whether the link is open afterwards.
    bool run(QWidget* owner, SheetLinkCommand command, QAbstractItemModel* model, QTableView* view);
    SpreadsheetLink& link() { return m_link; }

private:
    TdmTele& m_dm;
    SpreadsheetLink m_link;
};

}  // namespace sheets

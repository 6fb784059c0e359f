// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/ui/spreadsheetfeature.h"

#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/spreadsheet/ui/sheetlinkcommands.h"
#include "ringdesk/features/spreadsheet/ui/spreadsheetfiles.h"

#include <memory>

// Fills the hooks of the call-log query and the contact book. Both export hooks run the same grid
// export. The import goes into table "Users" keyed by "User".
void SpreadsheetFeature::install(DeskFeatureContext& context)
{
    CallQueryHooks& queryHooks = context.query;
    ContactBookHooks& bookHooks = context.book;
    TdmTele& dm = context.dm;
    queryHooks.exportData = [](QWidget* owner, QAbstractItemModel* model, QTableView* grid) {
        sheets::exportGridResult(owner, model, grid);
    };
    bookHooks.exportData = [](QWidget* owner, QAbstractItemModel* model, QTableView* grid) {
        sheets::exportGridResult(owner, model, grid);
    };
    // dm is captured by reference, so the object behind context.dm must outlive every copy of this
    // hook.
    bookHooks.importData = [&dm](QWidget* owner) {
        auto* book = qobject_cast<TfrmUserSetup*>(owner);
        // The book's grid is used only when owner is a TfrmUserSetup; otherwise the import runs
        // without a grid.
        sheets::importIntoTable(owner, dm, book ? book->grid() : nullptr, QStringLiteral("Users"),
                                QStringLiteral("User"));
    };
    // The hooks are copied into every window: they share the one link, which ends with the last copy.
    auto link = std::make_shared<sheets::SheetLinkCommands>(dm);
    // Each copy of the hook holds the shared pointer, so the link commands live as long as any
    // copy.
    bookHooks.spreadsheetLink = [link](QWidget* owner, ContactBookHooks::SheetCommand command,
                                       QAbstractItemModel* model, QTableView* grid) {
        using C = sheets::SheetLinkCommand;
        // Any command other than start, write or append maps to Close.
        const C c = command == ContactBookHooks::SheetStart   ? C::Start
                    : command == ContactBookHooks::SheetWrite  ? C::Write
                    : command == ContactBookHooks::SheetAppend ? C::Append
                                                               : C::Close;
        return link->run(owner, c, model, grid);
    };
}

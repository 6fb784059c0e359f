// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/ui/spreadsheetfiles.h"
#include "ringdesk/features/tags/tagstore.h"

#include <QDialog>

class DBNavigator;
class QTableView;
class RecordSet;
class RecordSetModel;
class TdmTele;
class TTranslateLanguage;

// "号码标记": the tag list in a grid (number or pattern, label, kind), edited through the navigator,
// imported from and exported to spreadsheet files.
class TfrmNumberTags : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNumberTags(TdmTele& dm, QWidget* parent = nullptr);

    QTableView* grid() const { return DBGrid1; }
    DBNavigator* navigator() const { return DBNavigator1; }
    RecordSet& rows() { return *m_rows; }
    void reload();
    void exportRows();
    void importRows();

    sheets::FileChooser chooseFile;  // tests replace it

private:
    TdmTele& m_dm;
    tags::TagStore m_store;
    RecordSet* m_rows;
    RecordSetModel* m_model;
    QTableView* DBGrid1;
    DBNavigator* DBNavigator1;
    TTranslateLanguage* TL = nullptr;
};

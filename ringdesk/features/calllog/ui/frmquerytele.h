// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/callquerycondition.h"
#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sortcycle.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QVariant>
#include <functional>

class ColumnFit;
class PagedQueryModel;
class QAbstractItemModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class TdmTele;
class TTranslateLanguage;

// What the query window hands to other features; an empty hook leaves its command disabled.
struct CallQueryHooks {
    // The ticket of the current record or of all records; `text(row, field)` reads the result.
    std::function<void(QWidget* owner, int rowCount, int currentRow, bool allRecords,
                       const std::function<QString(int row, const QString& field)>& text)>
        printTickets;
    // The report of the result ("QueryCondition" is the condition's text), printed or designed.
    std::function<void(QWidget* owner, const QString& queryCondition, bool design)> printReport;
    // The result and its grid to a file.
    std::function<void(QWidget* owner, QAbstractItemModel* model, QTableView* grid)> exportData;
    // The window is built; `refresh` reads the page again after other desks wrote calls or contacts.
    std::function<void(QWidget* query, const std::function<void()>& refresh)> opened;
};

// 来电查询: the call log joined with the contacts, searched, sorted and cleaned up; a caller's details
// saved into the contact book. Rows are fetched as the grid shows them.
class TfrmQueryTele : public QDialog {
    Q_OBJECT
public:
    TfrmQueryTele(TdmTele& dm, CallQueryHooks hooks = {}, QWidget* parent = nullptr);
    ~TfrmQueryTele() override;

    // How the window is opened (before it is shown).
    void setOpening(const CallQueryCondition& opening);

    // Replaceable for tests: the text-input and date dialogs, the clock.
    std::function<bool(QString& text, const QString& prompt, const QString& caption)> inputText;
    std::function<QDate(const QString& caption)> pickDate;
    std::function<QDateTime()> now;

    // Re-reads the result; false (with a message) when the statement failed.
    bool RunQuery();
    // Other desks wrote: the rows are read again, the current call kept, the boxes left as they are.
    void refreshFromOthers();
    void btnClearClick();
    void btnQueryClick();
    void btnSaveClick();
    void DeleteCurrentClick();
    void DeleteShownClick();
    void BoxQuery(int tag, bool fromLabel);
    void TitleClick(int column);

    int currentRow() const;
    void setCurrentRow(int row);
    QLineEdit* box(const QString& field) const { return m_boxes.value(field); }
    QTableView* grid() const { return DBGrid1; }
    PagedQuery& result() { return m_query; }
    QString source() const { return m_query.source(); }
    const SortState& sort() const { return m_sort; }
    QAction* action(const QString& name) const;

    TTranslateLanguage* TL = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenu();
    void recordToBoxes();
    QString text(const QString& key, const QString& def) const;
    void printTickets(bool all);

    TdmTele& m_dm;
    CallQueryHooks m_hooks;
    PagedQuery m_query;
    PagedQueryModel* m_model = nullptr;
    bool m_refreshing = false;  // other desks' writes re-read: the boxes keep what they show
    ColumnFit* m_columnFit = nullptr;
    QString m_conditionText;  // the condition for people (reports)
    QVariant m_newestShown;   // the newest call the result holds, null when none
    SortState m_sort{QStringLiteral("CTime"), 1};
    bool m_shown = false;

    QTableView* DBGrid1 = nullptr;
    QHash<QString, QLineEdit*> m_boxes;
    QList<QLineEdit*> m_boxOrder;
    QHash<QLabel*, int> m_labelTags;
    QMenu* PopupMenu1 = nullptr;
    QToolButton* m_nav[4] = {};
};

// Opens the window modally with the given condition.
void ShowCallQuery(TdmTele& dm, const CallQueryHooks& hooks, QWidget* owner,
                   const CallQueryCondition& opening);

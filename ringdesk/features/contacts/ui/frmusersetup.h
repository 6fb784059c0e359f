// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/contacts/contactbook.h"

#include <QHash>
#include <QWidget>
#include <functional>

class ColumnFit;
class PagedQueryModel;
class QAbstractItemModel;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QTableView;
class QToolButton;
class TdmTele;
class TTranslateLanguage;

// What the contact book hands to other features; an empty hook leaves its command disabled.
struct ContactBookHooks {
    std::function<void(QWidget* owner, const QString& queryCondition, bool design)> printReport;
    std::function<void(QWidget* owner, QAbstractItemModel* model, QTableView* grid)> exportData;
    std::function<void(QWidget* owner)> importData;
    // The live spreadsheet link: (owner, command, grid model, grid) -> whether the link is open
    // afterwards. Empty: its commands stay disabled.
    enum SheetCommand { SheetStart, SheetWrite, SheetAppend, SheetClose };
    std::function<bool(QWidget* owner, SheetCommand command, QAbstractItemModel* model, QTableView* grid)>
        spreadsheetLink;
    // The number on the main window's display, empty when the main window is not showing.
    std::function<QString()> callerNumber;
    // The window is built; `refresh` reads the rows again after other desks wrote contacts (a row
    // being edited stays as typed until it is saved or dropped).
    std::function<void(QWidget* book, const std::function<void()>& refresh)> opened;
    // The contact being saved was changed by another desk since it was read: (mine, theirs).
    std::function<EditConflictChoice(QWidget* book, const ContactFields& mine, const ContactFields& theirs)>
        askConflict;
};

// 通讯录: the contacts in a grid and in a panel of boxes over the same row. Several may be open.
class TfrmUserSetup : public QWidget {
    Q_OBJECT
public:
    TfrmUserSetup(TdmTele& dm, ContactBookHooks hooks = {}, QWidget* parent = nullptr);
    ~TfrmUserSetup() override;

    std::function<bool(QString& text, const QString& prompt, const QString& caption)> inputText;
    std::function<QDateTime()> now;

    contacts::ContactBook& book() { return m_book; }
    QLineEdit* box(const QString& field) const { return m_boxes.value(field); }
    QComboBox* surnameBox() const { return ComboBox1; }
    QComboBox* groupBox() const { return m_group; }
    QTableView* grid() const { return DBGrid1; }
    QAction* action(const QString& name) const;
    QMenuBar* menuBar() const { return MainMenu1; }
    QToolBar* toolBar() const { return ToolBar1; }
    QMenu* popupMenu() const { return PopupMenu1; }
    QStatusBar* statusBar() const { return StatusBar1; }
    // "已筛选：…" while a filter is on, hidden otherwise.
    QLabel* filterLabel() const { return m_filterLabel; }
    bool autoEdit() const { return m_autoEdit; }

    void RunQuery();
    void FieldQuery(const QString& field, bool fromLabel);
    void TitleClick(int column);
    void Navigate(int button);  // first, prior, next, last, insert, delete, edit, post, cancel
    void setAutoEdit(bool on);
    void DeleteAll();
    // "全部显示": drops the surname filter and the single-field query.
    void ShowAll();
    void ReadCallerNumber(QLineEdit* box);
    // Other desks wrote contacts: the surname and group lists are read again at once, the rows now
    // or once the edit is done.
    void refreshFromOthers();
    // The spreadsheet commands (启动电子表格 … 关闭电子表格).
    void SheetCommand(ContactBookHooks::SheetCommand command);
    void OverwriteFromSheet();

    TTranslateLanguage* TL = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void showRecord();
    bool m_othersWrote = false;  // rows to read again once the edit is done
    void afterChange();
    // The grid row that shows the current record (a new record's own row while inserting).
    int gridRow() const;
    void boxEdited(const QString& field, const QString& text);
    void fillLists();
    // The surname and group lists read again, what is picked or typed in them kept.
    void refillLists();
    void setSheetLinkOpen(bool open);
    bool post();
    QString text(const QString& key, const QString& def) const;

    TdmTele& m_dm;
    ContactBookHooks m_hooks;
    contacts::ContactBook m_book;
    PagedQueryModel* m_model = nullptr;
    ColumnFit* m_columnFit = nullptr;
    bool m_autoEdit = true;
    bool m_loading = false;
    bool m_shown = false;

    QTableView* DBGrid1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* m_group = nullptr;
    QHash<QString, QLineEdit*> m_boxes;
    QHash<QLabel*, QString> m_labels;
    QMenu* PopupMenu1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QWidget* m_filterBar = nullptr;
    QLabel* m_filterLabel = nullptr;
    QLabel* m_surnameLabel = nullptr;
    QString m_filterText;
    QMenu* PopupMenu2 = nullptr;
    QLineEdit* m_menuBox = nullptr;
    QToolButton* m_nav[9] = {};
};

// Opens a new contact book window (it deletes itself when closed).
TfrmUserSetup* ShowContactBook(TdmTele& dm, const ContactBookHooks& hooks, QWidget* owner);

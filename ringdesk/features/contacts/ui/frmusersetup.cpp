// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/contacts/ui/frmusersetup.h"

#include "common/columnfit.h"
#include "common/frminputtextdlg.h"
#include "common/navigatorbuttons.h"
#include "common/tranlang.h"
#include "common/labelcaption.h"
#include "common/translatelanguage.h"
#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/pagedquerymodel.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <tuple>

namespace {

// Section and key under which the data module stores the auto-edit flag, read in the constructor
// and written by setAutoEdit.
const char* const kAutoEditSection = "系统状态";
const char* const kAutoEditIdent = "自动进入编辑状态";
const int kStatusTimeout = 10000;  // ms a status message stays
// Widest a column may grow when ColumnFit sizes the grid.
const int kMaxColumnWidth = 300;

// Gives one model column per entry of the contact column table, in the same order, with the field
// converted as Latin-1, the title as UTF-8 and the width kept.
QVector<PagedQueryModel::Column> gridColumns()
{
    QVector<PagedQueryModel::Column> columns;
    for (const contactcolumns::Column& c : contactcolumns::kColumns)
        columns.append({QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width});
    return columns;
}

}  // namespace

TfrmUserSetup::TfrmUserSetup(TdmTele& dm, ContactBookHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dm(dm), m_hooks(std::move(hooks)),
      m_book(dm.connectionName(), dm.dialect())
{
    // The object name identifies the window to the language files.
    setObjectName(QStringLiteral("frmUserSetup"));
    // The window deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // The whole window, its actions included, is built first, because action() below and
    // setSheetLinkOpen inside buildMenus look actions up by name.
    buildWindow();
    // Until TL exists, text() returns the built-in defaults.
    TL = new TTranslateLanguage(this);
    // Field queries and caption edits ask through inputText, and new records take their stamp from
    // now.
    inputText = [this](QString& t, const QString& prompt, const QString& caption) {
        return InputText(t, prompt, caption, this);
    };
    now = [] { return QDateTime::currentDateTime(); };
    // A missing stored value means auto-edit is on.
    m_autoEdit =
        m_dm.ReadStateBool(QString::fromUtf8(kAutoEditSection), QString::fromUtf8(kAutoEditIdent), true);
    action(QStringLiteral("miAutoEdit"))->setChecked(m_autoEdit);
    // The book gets a conflict handler only when the hook exists.
    if (m_hooks.askConflict)
        m_book.onConflict = [this](const ContactFields& mine, const ContactFields& theirs) {
            return m_hooks.askConflict(this, mine, theirs);
        };
    // Rows are loaded before the opened hook receives its refresh callback.
    RunQuery();
    if (m_hooks.opened)
        m_hooks.opened(this, [this] { refreshFromOthers(); });
}

// Called when others have written to the contacts. The lists are refilled only after the first
// show, because fillLists does that on showing anyway.
void TfrmUserSetup::refreshFromOthers()
{
    if (m_shown)
        refillLists();
    // The reload of rows itself waits in afterChange until the book is browsing, so a contact
    // being edited is not overwritten.
    m_othersWrote = true;
    if (m_book.state() == contacts::ContactBook::State::Browse)
        afterChange();
}

TfrmUserSetup::~TfrmUserSetup() = default;

// Falls back to def while TL is null.
QString TfrmUserSetup::text(const QString& key, const QString& def) const
{
    return TL ? TL->GetText(key, def) : def;
}

void TfrmUserSetup::buildWindow()
{
    setWindowTitle(QStringLiteral("通讯录"));
    resize(1000, 640);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    top->addWidget(ToolBar1);
    // A filtered list says so, and offers the way back to every contact.
    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(QStringLiteral("FilterPanel"));
    auto* filterRow = new QHBoxLayout(m_filterBar);
    filterRow->setContentsMargins(6, 2, 6, 2);
    m_filterLabel = new QLabel(m_filterBar);
    m_filterLabel->setObjectName(QStringLiteral("lblFilter"));
    auto* showAll = new QAction(QStringLiteral("全部显示"), this);
    showAll->setObjectName(QStringLiteral("miShowAll"));
    connect(showAll, &QAction::triggered, this, &TfrmUserSetup::ShowAll);
    auto* showAllButton = new QToolButton(m_filterBar);
    showAllButton->setObjectName(QStringLiteral("btnShowAll"));
    showAllButton->setDefaultAction(showAll);
    filterRow->addWidget(m_filterLabel, 1);
    filterRow->addWidget(showAllButton);
    // Hidden until afterChange finds a filter condition on the rows.
    m_filterBar->hide();
    top->addWidget(m_filterBar);
    auto* splitter = new QSplitter(this);
    top->addWidget(splitter, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    top->addWidget(StatusBar1);

    DBGrid1 = new QTableView(splitter);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->hide();
    // The model reads the book's rows directly, so the book must already be constructed, as the
    // initializer list ensures.
    m_model = new PagedQueryModel(m_book.rows(), gridColumns(), this);
    // While a record is being edited or inserted, its grid row shows the book's unsaved values. An
    // empty result means no overlay, and a missing value becomes an empty string so that the cell
    // shows empty.
    m_model->setOverlay([this](int row, const QString& field) -> QVariant {
        if (m_book.state() == contacts::ContactBook::State::Browse || row != gridRow())
            return {};
        const QVariant v = m_book.value(m_book.current(), field);
        return v.isValid() ? v : QVariant(QString());
    });
    // A grid edit is accepted only on the row being worked on, and while browsing only when
    // auto-edit is on. The side boxes are then refreshed from the book.
    m_model->setWriter([this](int row, const QString& field, const QVariant& value) {
        if (row != gridRow() || (!m_autoEdit && m_book.state() == contacts::ContactBook::State::Browse))
            return false;
        const bool ok = m_book.setField(field, value);
        showRecord();
        return ok;
    });
    DBGrid1->setModel(m_model);
    // The widths from the column table come first, and ColumnFit then caps each column at
    // kMaxColumnWidth.
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, m_model->column(c).width);
    m_columnFit = new ColumnFit(DBGrid1, kMaxColumnWidth);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmUserSetup::TitleClick);
    // Moves made by the code itself run under m_loading and are ignored. Leaving an edited record
    // saves it first, and a failed save keeps the book where it was, because post's afterChange
    // sets the grid back.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                if (m_loading)
                    return;
                if (m_book.state() != contacts::ContactBook::State::Browse && !post())
                    return;
                m_book.setCurrent(index.row());
                showRecord();
            });

    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* side = new QVBoxLayout(panel);
    auto* form = new QGridLayout;
    side->addLayout(form);
    auto* surnameLabel = new QLabel(QStringLiteral("姓氏"), panel);
    surnameLabel->setObjectName(QStringLiteral("Label17"));
    m_surnameLabel = surnameLabel;
    ComboBox1 = new QComboBox(panel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    form->addWidget(surnameLabel, 0, 0);
    form->addWidget(ComboBox1, 0, 1);
    // An empty surname clears the filter. Otherwise the filter text reads, for example, "姓氏 = 李".
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& surname) {
        if (m_loading)
            return;
        m_book.filterSurname(surname);
        m_filterText = surname.isEmpty() ? QString() : m_surnameLabel->text() + QStringLiteral(" = ") + surname;
        afterChange();
    });
    // Form row 0 holds the surname picker, so fields start at row 1, and n numbers the LabelN and
    // DBEditN names over the non-date columns only.
    int row = 1, n = 1;
    for (const contactcolumns::Column& c : contactcolumns::kColumns) {
        if (c.kind == contactcolumns::Kind::Date)
            continue;  // stamped by the book, never typed
        const QString field = QLatin1String(c.field);
        auto* label = new QLabel(QString::fromUtf8(c.label), panel);
        label->setObjectName(QStringLiteral("Label%1").arg(n));
        QLineEdit* edit;
        // The group field is an editable combo whose line edit serves as its box. NoInsert keeps
        // typed text out of the list.
        if (field == QLatin1String("Grp")) {
            m_group = new QComboBox(panel);
            m_group->setObjectName(QStringLiteral("DBComboBox1"));
            m_group->setEditable(true);
            m_group->lineEdit()->setObjectName(QStringLiteral("DBEdit16"));
            m_group->setInsertPolicy(QComboBox::NoInsert);
            // Picking a group from the list is an edit as much as typing one.
            connect(m_group, &QComboBox::textActivated, this,
                    [this](const QString& t) { boxEdited(QStringLiteral("Grp"), t); });
            edit = m_group->lineEdit();
            form->addWidget(m_group, row, 1);
        } else {
            edit = new QLineEdit(panel);
            edit->setObjectName(QStringLiteral("DBEdit%1").arg(n));
            form->addWidget(edit, row, 1);
        }
        // The field a box edits; not a tooltip, which would show the column's name in the database.
        edit->setProperty("dataField", field);
        label->setBuddy(edit);
        // The window filters both the label and the box, for label clicks, double-clicks, Enter
        // and drops handled in eventFilter.
        label->installEventFilter(this);
        edit->installEventFilter(this);
        // m_labels maps each label to its field, and m_boxes maps each field to its box.
        // FieldQuery and eventFilter rely on both maps.
        m_labels.insert(label, field);
        m_boxes.insert(field, edit);
        form->addWidget(label, row, 0);
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& t) { boxEdited(field, t); });
        // Telephone boxes accept dropped text and open PopupMenu2. Reading the caller's number is
        // enabled only when the hook exists and returns a number at the moment the menu opens.
        if (contacts::isTelephoneField(field)) {
            edit->setAcceptDrops(true);
            edit->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
                m_menuBox = edit;
                action(QStringLiteral("miReadNumber"))
                    ->setEnabled(m_hooks.callerNumber && !m_hooks.callerNumber().isEmpty());
                PopupMenu2->popup(edit->mapToGlobal(at));
            });
        }
        ++row;
        ++n;
    }
    auto* help = new QLabel(
        QStringLiteral(
            "　　用鼠标双击上面的输入框，或者点击其左边的标签项，进行单项查询。查询可使用%作为通配符。"),
        panel);
    help->setObjectName(QStringLiteral("Label18"));
    help->setWordWrap(true);
    side->addWidget(help);
    side->addStretch(1);

    // One hint per navigator button, in the index order Navigate handles: first, previous, next,
    // last, insert, delete, edit, save and cancel.
    const char* const hints[kNavigatorButtons] = {"第一条记录",   "上一条记录",   "下一条记录",
                                  "最后一条记录", "插入一条记录", "删除当前记录",
                                  "编辑当前记录", "保存当前修改", "放弃当前修改"};
    QWidget* nav = makeNavigatorButtons(panel, hints, m_nav, [this](int b) { Navigate(b); });
    side->addWidget(nav);
    splitter->addWidget(DBGrid1);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({660, 340});
    buildMenus();
}

void TfrmUserSetup::buildMenus()
{
    // Each command is one action, shown in the menu bar, the tool bar and the pop-up menu alike.
    auto make = [this](const char* name, const char* caption, auto slot) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Puts each bound value into the condition's SQL text as a quoted literal and wraps the result
    // as one string. For example, a condition "User like P" with P bound to 李% gives ' Where User
    // like '李%''. No condition gives ''.
    auto condition = [this] {
        QString sql = m_book.rows().condition().sql;
        for (const auto& v : m_book.rows().condition().values)
            sql.replace(v.first, QStringLiteral("'") + v.second.toString() + QStringLiteral("'"));
        return sql.isEmpty() ? QStringLiteral("''") : QStringLiteral("' Where ") + sql + QStringLiteral("'");
    };
    // Print and design differ only in the last argument. Both are disabled without the hook, so
    // the empty hook is never called.
    QAction* print = make("miPrint", "打印", [this, condition] { m_hooks.printReport(this, condition(), false); });
    print->setEnabled(bool(m_hooks.printReport));
    QAction* design =
        make("miDesign", "设计打印报表", [this, condition] { m_hooks.printReport(this, condition(), true); });
    design->setEnabled(bool(m_hooks.printReport));
    QAction* exportData = make("miExport", "导出数据", [this] { m_hooks.exportData(this, m_model, DBGrid1); });
    exportData->setEnabled(bool(m_hooks.exportData));
    // The rows are queried again after the import hook returns.
    QAction* importData = make("miImport", "从文件导入", [this] {
        m_hooks.importData(this);
        RunQuery();
    });
    importData->setEnabled(bool(m_hooks.importData));
    QAction* deleteAll = make("miDeleteAll", "删除所有数据", [this] { DeleteAll(); });
    // The spreadsheet link belongs to the spreadsheet feature: shown, but off until it is installed.
    using SC = ContactBookHooks::SheetCommand;
    QList<QAction*> sheet;
    // Each entry gives the action's name, its caption, a hint used as both status tip and tooltip,
    // and the slot it runs.
    for (const auto& [name, caption, hint, slot] :
         {std::tuple<const char*, const char*, const char*, std::function<void()>>{
              "miStartExcel", "启动电子表格", "启动电子表格程序", [this] { SheetCommand(SC::SheetStart); }},
          {"miWriteExcel", "写入电子表格", "表格数据写入电子表格", [this] { SheetCommand(SC::SheetWrite); }},
          {"miSaveExcel", "保存数据", "把电子表格数据添加保存到数据库", [this] { SheetCommand(SC::SheetAppend); }},
          {"miOverwriteExcel", "覆盖原数据", "用电子表格数据覆盖数据库的数据", [this] { OverwriteFromSheet(); }},
          {"miCloseExcel", "关闭电子表格", "关闭电子表格程序", [this] { SheetCommand(SC::SheetClose); }}}) {
        QAction* a = make(name, caption, slot);
        a->setStatusTip(QString::fromUtf8(hint));
        a->setToolTip(QString::fromUtf8(hint));
        sheet.append(a);
    }
    // The checked state that triggered carries becomes the new auto-edit setting.
    QAction* autoEdit = make("miAutoEdit", "自动进入编辑状态", [this](bool on) { setAutoEdit(on); });
    autoEdit->setCheckable(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({print, design});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({exportData, importData});
    PopupMenu1->addSeparator();
    // A separator follows each spreadsheet command except miSaveExcel, which keeps saving and
    // overwriting together.
    for (QAction* a : sheet) {
        PopupMenu1->addAction(a);
        if (a->objectName() != QLatin1String("miSaveExcel"))
            PopupMenu1->addSeparator();
    }
    PopupMenu1->addAction(autoEdit);
    // Last and apart, so that a slip from the import command cannot reach it.
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(deleteAll);
    // Runs only after every spreadsheet action exists, because it finds them by name.
    setSheetLinkOpen(false);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* data = MainMenu1->addMenu(QStringLiteral("数据"));
    data->setObjectName(QStringLiteral("mnuData"));
    data->addActions({print, design});
    data->addSeparator();
    data->addActions({exportData, importData});
    data->addSeparator();
    data->addAction(autoEdit);
    data->addSeparator();
    data->addAction(deleteAll);
    QMenu* sheetMenu = MainMenu1->addMenu(QStringLiteral("电子表格"));
    sheetMenu->setObjectName(QStringLiteral("mnuSheet"));
    for (QAction* a : sheet) {
        sheetMenu->addAction(a);
        // In the menu bar, the start command and the two data commands are each set apart from the
        // rest.
        if (a->objectName() == QLatin1String("miStartExcel") || a->objectName() == QLatin1String("miOverwriteExcel"))
            sheetMenu->addSeparator();
    }
    // The top layout made in buildWindow places the menu bar above the tool bar.
    layout()->setMenuBar(MainMenu1);

    ToolBar1->addActions({print, exportData, importData});
    ToolBar1->addSeparator();
    ToolBar1->addAction(sheet.first());
    ToolBar1->addSeparator();
    ToolBar1->addAction(deleteAll);

    // The window and the grid both open PopupMenu1. The grid's position is mapped from its
    // viewport, the widget in whose coordinates a scroll area reports its context-menu requests.
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto popup = [this](QWidget* w) {
        return [this, w](const QPoint& at) { PopupMenu1->popup(w->mapToGlobal(at)); };
    };
    connect(this, &QWidget::customContextMenuRequested, this, popup(this));
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, popup(DBGrid1->viewport()));

    auto add = [this](QMenu* menu, const char* name, const char* caption, auto slot) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // PopupMenu2 acts on m_menuBox, the telephone box it was last opened on.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    add(PopupMenu2, "miCut", "剪切", [this] {
        // Cut and paste change the box only if the book can enter editing, and the new text then
        // goes to the book through boxEdited.
        if (m_menuBox && m_book.edit()) {
            m_menuBox->cut();
            boxEdited(m_menuBox->property("dataField").toString(), m_menuBox->text());
        }
    });
    add(PopupMenu2, "miCopy", "复制", [this] {
        if (m_menuBox)
            m_menuBox->copy();
    });
    add(PopupMenu2, "miPaste", "粘贴", [this] {
        if (m_menuBox && m_book.edit()) {
            m_menuBox->paste();
            boxEdited(m_menuBox->property("dataField").toString(), m_menuBox->text());
        }
    });
    PopupMenu2->addSeparator();
    add(PopupMenu2, "miReadNumber", "读取来电号码", [this] { ReadCallerNumber(m_menuBox); });
}

// Finds an action by object name anywhere under the window, or returns null when there is none.
QAction* TfrmUserSetup::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TfrmUserSetup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The lists are filled only the first time the window is shown.
    if (!m_shown) {
        m_shown = true;
        fillLists();
    }
}

void TfrmUserSetup::fillLists()
{
    refillLists();
    showRecord();
}

// Saves and restores the caller's m_loading flag, so that clearing and refilling the combos
// neither sets a filter nor counts as an edit.
void TfrmUserSetup::refillLists()
{
    const bool loading = m_loading;
    m_loading = true;
    // The surname picked stays picked (and listed, so the filter it set can be seen), and a group
    // being typed stays as typed.
    const QString surname = ComboBox1->currentText();
    const QString group = m_group->lineEdit()->text();
    const int cursor = m_group->lineEdit()->cursorPosition();
    QStringList surnames = contacts::surnames(m_book.distinct(QStringLiteral("User")));
    // A picked surname that no longer occurs is added back to the list, so the filter it set still
    // shows.
    if (!surname.isEmpty() && !surnames.contains(surname))
        surnames << surname;
    ComboBox1->clear();
    // Entry 0 is the empty surname, meaning no filter, and an unlisted text falls back to it.
    ComboBox1->addItem(QString());
    ComboBox1->addItems(surnames);
    ComboBox1->setCurrentIndex(qMax(0, ComboBox1->findText(surname)));
    m_group->clear();
    m_group->addItems(m_book.distinct(QStringLiteral("Grp")));
    m_group->setEditText(group);
    m_group->lineEdit()->setCursorPosition(cursor);
    m_loading = loading;
}

void TfrmUserSetup::RunQuery()
{
    m_book.runQuery();
    afterChange();
}

// In Insert state the working row is the model's extra insert row. Otherwise it is the book's
// current row, which may be -1.
int TfrmUserSetup::gridRow() const
{
    return m_book.state() == contacts::ContactBook::State::Insert ? m_model->insertRow() : m_book.current();
}

void TfrmUserSetup::afterChange()
{
    // Carries out a reload asked for by refreshFromOthers, now that no edit is pending.
    if (m_othersWrote && m_book.state() == contacts::ContactBook::State::Browse) {
        m_othersWrote = false;
        m_book.refreshRows();
    }
    // The reset and the grid's move back to the working row run under m_loading, so the row-change
    // handler neither saves nor moves the book.
    m_loading = true;
    m_model->setInsertRow(m_book.state() == contacts::ContactBook::State::Insert);
    m_model->reset();
    m_columnFit->fit();
    if (gridRow() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(gridRow(), 0));
    m_loading = false;
    // The filter bar follows the rows' condition, and its label reads, for example, "已筛选：姓氏 = 李".
    const bool filtered = !m_book.rows().condition().sql.isEmpty();
    m_filterLabel->setText(filtered ? text(QStringLiteral("Filtered"), QStringLiteral("已筛选：%1")).arg(m_filterText)
                                    : QString());
    m_filterBar->setVisible(filtered);
    showRecord();
}

void TfrmUserSetup::ShowAll()
{
    // Any pending edit is saved first, and a failed save leaves the filter in place.
    if (m_book.state() != contacts::ContactBook::State::Browse && !post())
        return;
    // The combo is reset under m_loading, so its handler does not filter a second time.
    m_loading = true;
    ComboBox1->setCurrentIndex(0);
    m_loading = false;
    m_book.filterSurname(QString());
    m_filterText.clear();
    afterChange();
}

// Copies the book's current record into every box. No current record while browsing leaves all
// boxes blank.
void TfrmUserSetup::showRecord()
{
    const bool loading = m_loading;
    m_loading = true;
    const int row = m_book.current();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QVariant v = row >= 0 || m_book.state() == contacts::ContactBook::State::Insert
                               ? m_book.value(row, it.key())
                               : QVariant();
        // Only boxes whose text differs are rewritten, so the box being typed in keeps its cursor.
        if (it.value()->text() != v.toString()) {
            it.value()->setText(v.toString());
            it.value()->setCursorPosition(0);  // a long text shows its beginning
        }
    }
    m_model->rowChanged(gridRow());
    const bool browsing = m_book.state() == contacts::ContactBook::State::Browse;
    // Save (7) and cancel (8) are enabled only while a record is being edited or inserted.
    for (int b : {7, 8})
        m_nav[b]->setEnabled(!browsing);
    m_loading = loading;
}

// Pushes a box's new text into the book. Edits that the window itself makes run under m_loading
// and are ignored.
void TfrmUserSetup::boxEdited(const QString& field, const QString& text)
{
    if (m_loading)
        return;
    if (m_book.state() == contacts::ContactBook::State::Browse) {
        if (!m_autoEdit) {
            showRecord();  // typing does not start editing: the box shows the stored value again
            return;
        }
        // Typing into an empty book, with no current record, starts a new record stamped with
        // now().
        if (m_book.current() < 0) {
            m_book.append(now());
            m_book.setField(field, text);
            afterChange();  // the new record's row appears
            return;
        }
    }
    m_book.setField(field, text);
    m_model->rowChanged(gridRow());
    showRecord();
}

bool TfrmUserSetup::post()
{
    // Read before posting, because a successful post returns the book to browsing. "Saved" is
    // shown only when there was something to save.
    const bool changed = m_book.state() != contacts::ContactBook::State::Browse;
    if (m_book.post()) {
        if (changed)
            StatusBar1->showMessage(text(QStringLiteral("Saved"), QStringLiteral("已保存")), kStatusTimeout);
        afterChange();
        return true;
    }
    // On failure the book's error is shown, and afterChange still brings the grid back in line
    // with the book.
    TranMsgBoxData(QStringLiteral("PostFail"), QStringLiteral("保存失败："), m_book.lastError(),
                   MB_OK | MB_ICONERROR);
    afterChange();
    return false;
}

// Buttons 0 to 3 only move the grid's current index, and its row-change handler then saves and
// moves the book. For example, with 5 rows and the book at row 4, "next" gives min(4, 5) = 4 and
// stays, while "previous" at -1 gives max(0, -2) = 0.
void TfrmUserSetup::Navigate(int button)
{
    const int count = m_book.rows().count();
    const int at = m_book.current();
    switch (button) {
    case 0:
    case 1:
    case 2:
    case 3: {
        if (count == 0)
            return;
        const int target = button == 0   ? 0
                           : button == 1 ? qMax(0, at - 1)
                           : button == 2 ? qMin(count - 1, at + 1)
                                         : count - 1;
        // The column the cursor was in is kept, or 0 when the grid has none.
        DBGrid1->setCurrentIndex(m_model->index(target, qMax(0, DBGrid1->currentIndex().column())));
        return;
    }
    // A pending edit is saved before the new record is appended. A failed save appends nothing.
    case 4:
        if (m_book.state() != contacts::ContactBook::State::Browse && !post())
            return;
        m_book.append(now());
        afterChange();
        return;
    case 5:
        if (!m_book.deleteCurrent())
            TranMsgBoxData(QStringLiteral("DeleteFail"), QStringLiteral("删除失败："), m_book.lastError(),
                           MB_OK | MB_ICONERROR);
        afterChange();
        return;
    case 6:
        m_book.edit();
        break;
    case 7:
        post();
        return;
    case 8:
        m_book.cancel();
        afterChange();
        return;
    default:
        return;
    }
    showRecord();
}

// A label click starts the prompt empty, while a double-click on the box starts it with the box's
// text. Cancelling the prompt changes nothing, and a pending edit is saved before the filter
// applies.
void TfrmUserSetup::FieldQuery(const QString& field, bool fromLabel)
{
    QLineEdit* edit = m_boxes.value(field);
    QLabel* label = m_labels.key(field);
    if (!edit || !label)
        return;
    QString value = fromLabel ? QString() : edit->text();
    if (!inputText(value, text(QStringLiteral("InputQueryString"), QStringLiteral("请输入查询内容：")),
                   label->text()))
        return;
    if (m_book.state() != contacts::ContactBook::State::Browse && !post())
        return;
    m_book.filterField(field, value);
    // The filter bar then shows, for example, "姓名 = 李%".
    m_filterText = label->text() + QStringLiteral(" = ") + value;
    afterChange();
}

// A pending edit is saved before the book is reordered by the clicked column's field.
void TfrmUserSetup::TitleClick(int column)
{
    if (m_book.state() != contacts::ContactBook::State::Browse && !post())
        return;
    m_book.clickTitle(m_model->column(column).field);
    afterChange();
}

// The setting is kept in the menu check and stored for the next time the window opens.
void TfrmUserSetup::setAutoEdit(bool on)
{
    m_autoEdit = on;
    action(QStringLiteral("miAutoEdit"))->setChecked(on);
    m_dm.WriteStateBool(QString::fromUtf8(kAutoEditSection), QString::fromUtf8(kAutoEditIdent), on);
}

void TfrmUserSetup::DeleteAll()
{
    // The rows are queried again only when the data module reports a deletion.
    if (m_dm.DeleteAllRows(QStringLiteral("Users"), false))
        RunQuery();
}

void TfrmUserSetup::setSheetLinkOpen(bool open)
{
    // Without the link feature every spreadsheet command stays off.
    const bool available = bool(m_hooks.spreadsheetLink);
    action(QStringLiteral("miStartExcel"))->setEnabled(available && !open);
    for (const char* name : {"miWriteExcel", "miSaveExcel", "miOverwriteExcel", "miCloseExcel"})
        action(QLatin1String(name))->setEnabled(available && open);
}

// The hook's result tells whether the link is open after the command, which sets the enabled state
// of every spreadsheet action.
void TfrmUserSetup::SheetCommand(ContactBookHooks::SheetCommand command)
{
    if (!m_hooks.spreadsheetLink)
        return;
    const bool open = m_hooks.spreadsheetLink(this, command, m_model, DBGrid1);
    setSheetLinkOpen(open);
    if (command == ContactBookHooks::SheetAppend)
        RunQuery();
}

void TfrmUserSetup::OverwriteFromSheet()
{
    if (!m_hooks.spreadsheetLink)
        return;
    // Nothing happens unless the user confirms losing the stored data.
    if (TranMsgBoxCaption(QStringLiteral("OverwriteFromExcel"),
                          QStringLiteral("用电子表格数据覆盖数据库的数据？\n（原数据库中的数据将丢失）"),
                          QStringLiteral("OverwriteFromExcelCaption"), MB_YESNO | MB_ICONWARNING,
                          QStringLiteral("保存数据")) != IDYES)
        return;
    // The data module asks its own two questions; the sheet is appended whichever way they went.
    m_dm.DeleteAllRows(QStringLiteral("Users"), false);
    RunQuery();
    SheetCommand(ContactBookHooks::SheetAppend);
}

// Nothing changes without a number, or when the book cannot enter editing. The number otherwise
// replaces the box's text and goes to the book.
void TfrmUserSetup::ReadCallerNumber(QLineEdit* box)
{
    if (!box || !m_hooks.callerNumber)
        return;
    const QString number = m_hooks.callerNumber();
    if (number.isEmpty())
        return;
    if (m_book.state() == contacts::ContactBook::State::Browse && !m_book.edit())
        return;
    box->setText(number);
    m_book.setField(box->property("dataField").toString(), number);
    showRecord();
}

bool TfrmUserSetup::eventFilter(QObject* watched, QEvent* event)
{
    // On a field label, the caption chord edits the label's caption and a left click queries its
    // field. Any other event on it passes on.
    if (auto* label = qobject_cast<QLabel*>(watched); label && m_labels.contains(label)) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (isCaptionChord(me)) {
                editLabelCaption(label, *TL, inputText);
                return true;
            }
            if (me->button() == Qt::LeftButton) {
                FieldQuery(m_labels.value(label), true);
                return true;
            }
        }
        return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only the field boxes get the box handling below. Any other watched object goes to the base
    // filter.
    if (!edit || !m_boxes.values().contains(edit))
        return QWidget::eventFilter(watched, event);
    const QString field = edit->property("dataField").toString();
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        FieldQuery(field, false);
        return true;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            break;
        // A telephone number longer than kMaxTelephoneLength blocks Enter with a warning, so focus
        // stays on the box.
        if (contacts::isTelephoneField(field) && edit->text().size() > contacts::kMaxTelephoneLength) {
            TranMsgBoxCaption(QStringLiteral("TeleTooLong"), QStringLiteral("电话号码超长，请核查"),
                              QStringLiteral("ProductCaption"), MB_OK, QStringLiteral("来电管理"));
            return true;
        }
        focusNextChild();
        return true;
    }
    // Only telephone boxes take drags, and only of text.
    case QEvent::DragEnter: {
        auto* de = static_cast<QDragEnterEvent*>(event);
        if (contacts::isTelephoneField(field) && de->mimeData()->hasText()) {
            de->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        if (!contacts::isTelephoneField(field) || !de->mimeData()->hasText())
            break;
        // A drop that cannot start editing is still consumed, so the box keeps the stored value.
        if (m_book.state() == contacts::ContactBook::State::Browse && !m_book.edit())
            return true;
        const QString number = de->mimeData()->text().trimmed();
        edit->setText(number);
        m_book.setField(field, number);
        showRecord();
        de->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmUserSetup::keyPressEvent(QKeyEvent* event)
{
    // Only Esc without modifiers closes the window; any other key gets normal handling.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Esc closes the book; a contact being edited is saved, dropped or kept open as the user says.
    if (m_book.state() != contacts::ContactBook::State::Browse) {
        const int answer = TranMsgBox(QStringLiteral("SaveChangesOnClose"), QStringLiteral("内容已改变，是否保存？"),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel keeps the window open, and so does a failed save after Yes. No drops the changes
        // through the cancel button.
        if (answer == IDCANCEL || (answer == IDYES && !post()))
            return;
        if (answer == IDNO)
            Navigate(8);
    }
    close();
}

// The owner becomes the parent of a separate top-level window. The returned pointer is good only
// until the window closes, because WA_DeleteOnClose deletes it then.
TfrmUserSetup* ShowContactBook(TdmTele& dm, const ContactBookHooks& hooks, QWidget* owner)
{
    auto* window = new TfrmUserSetup(dm, hooks, owner);
    window->show();
    return window;
}

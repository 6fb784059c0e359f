// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/calllog/ui/frmquerytele.h"

#include "common/columnfit.h"
#include "common/frminputdatedlg.h"
#include "common/frminputtextdlg.h"
#include "common/tranlang.h"
#include "common/labelcaption.h"
#include "common/navigatorbuttons.h"
#include "common/translatelanguage.h"
#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/pagedquerymodel.h"
#include "ringdesk/features/calllog/callquerybuilder.h"
#include "ringdesk/features/calllog/callstore.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Built once on first use: call date and number come first, then every contact column except the
// date kind, with Mail retitled, then the five call fields; the model and the header sort both
// read field names from this list.
const QVector<PagedQueryModel::Column>& gridColumns()
{
    static const QVector<PagedQueryModel::Column> columns = [] {
        QVector<PagedQueryModel::Column> list{{"CTime", "来电日期", 150}, {"Tele", "来电号码", 100}};
        for (const contactcolumns::Column& c : contactcolumns::kColumns) {
            if (c.kind == contactcolumns::Kind::Date)
                continue;  // the call view has no creation date
            // This grid has always titled the mail column so.
            const bool mail = qstrcmp(c.field, "Mail") == 0;
            list.append({QString::fromLatin1(c.field), mail ? QStringLiteral("电子邮箱") : QString::fromUtf8(c.title),
                         c.width});
        }
        list.append({{"ID", "序号", 60},
                     {"Note", "客户问题反馈", 140},
                     {"Recorder", "记录人", 60},
                     {"Deal", "问题处理意见", 140},
                     {"Operater", "经办人", 60}});
        return list;
    }();
    return columns;
}

}  // namespace

// The window is built before `TL` exists, so any `text()` lookup made during `buildWindow` returns
// its default. The dialog, date picker and clock are members, so they can be swapped after
// construction. For the print entries, a `BillPrintWay` of 0 shows only the two per-ticket entries
// and 1 shows only the report entries. Any other value shows all four.
TfrmQueryTele::TfrmQueryTele(TdmTele& dm, CallQueryHooks hooks, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_hooks(std::move(hooks)), m_query(dm.connectionName(), dm.dialect())
{
    setObjectName(QStringLiteral("frmQueryTele"));
    buildWindow();
    TL = new TTranslateLanguage(this);
    inputText = [this](QString& t, const QString& prompt, const QString& caption) {
        return InputText(t, prompt, caption, this);
    };
    pickDate = [this](const QString& caption) { return PickDate(caption, this); };
    now = [] { return QDateTime::currentDateTime(); };

    // The print entries follow how tickets are printed here.
    const int way = m_dm.ReadSettingInt(QStringLiteral("BillPrintWay"));
    action(QStringLiteral("miPrint"))->setVisible(way != 0);
    action(QStringLiteral("miDesign"))->setVisible(way != 0);
    action(QStringLiteral("miPrintCurrent"))->setVisible(way != 1);
    action(QStringLiteral("miPrintAll"))->setVisible(way != 1);
    // The hook gets a callback that refreshes this window in place without running the query
    // again.
    if (m_hooks.opened)
        m_hooks.opened(this, [this] { refreshFromOthers(); });
}

// Reloads the rows and keeps the selection on the same call by ID. For example, if row 5 held ID
// 42 and ID 42 is now at row 3, row 3 is selected. If ID 42 is gone and 4 rows remain, row qMin(5,
// 3) = 3 is selected. With 0 rows nothing is selected. `m_refreshing` keeps `currentRowChanged`
// from copying a row into the boxes while the model resets.
void TfrmQueryTele::refreshFromOthers()
{
    if (m_query.source().isEmpty())
        return;  // not run yet
    const int row = currentRow();
    const int column = qMax(0, DBGrid1->currentIndex().column());
    const QVariant key = row >= 0 ? m_query.value(row, QStringLiteral("ID")) : QVariant();
    m_refreshing = true;
    const bool ok = m_query.refresh();
    m_model->reset();
    m_refreshing = false;
    if (!ok)
        return;  // the next query says what failed
    setWindowTitle(text(QStringLiteral("RecordCount_Tele"), QStringLiteral("共有来电: ")) +
                   QString::number(m_query.count()));
    // `locate` gets the old row as well as the key; a result below 0 means the call is no longer
    // listed.
    const int at = key.isValid() ? m_query.locate(key, row) : -1;
    const int shown = at >= 0 ? at : qMin(row, m_query.count() - 1);
    m_refreshing = true;
    if (shown >= 0)
        DBGrid1->setCurrentIndex(m_model->index(shown, column));
    m_refreshing = false;
}

TfrmQueryTele::~TfrmQueryTele() = default;

// Falls back to `def` while `TL` is still null, which is the case for anything asked during
// `buildWindow`.
QString TfrmQueryTele::text(const QString& key, const QString& def) const
{
    return TL ? TL->GetText(key, def) : def;
}

void TfrmQueryTele::buildWindow()
{
    setWindowTitle(QStringLiteral("来电查询"));
    resize(960, 600);
    auto* splitter = new QSplitter(this);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(splitter);

    DBGrid1 = new QTableView(splitter);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->hide();
    // The model reads `m_query` directly, so every `open` or `refresh` must be followed by
    // `m_model->reset()`, as `RunQuery` and `refreshFromOthers` do.
    m_model = new PagedQueryModel(m_query, gridColumns(), this);
    DBGrid1->setModel(m_model);
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, m_model->column(c).width);
    m_columnFit = new ColumnFit(DBGrid1, 300);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmQueryTele::TitleClick);
    // Moving through the grid fills the side boxes from the new row, except while a refresh is
    // selecting the row itself.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] {
                if (!m_refreshing)
                    recordToBoxes();
            });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* side = new QVBoxLayout(panel);
    auto* form = new QGridLayout;
    side->addLayout(form);
    int row = 0;
    // Each query field gets a label and a box. The box is stored by field name in `m_boxes` and in
    // display order in `m_boxOrder`, and the label is stored with its tag. `eventFilter` uses
    // these to send clicks and double-clicks to `BoxQuery`.
    for (const calllog::QueryField& f : calllog::queryFields()) {
        const QString field = QLatin1String(f.field);
        auto* label = new QLabel(QString::fromUtf8(f.caption), panel);
        label->setObjectName(QStringLiteral("Label%1").arg(f.tag));
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QStringLiteral("Edit%1").arg(f.tag));
        // The field a box edits; not a tooltip, which would show the column's name in the database.
        edit->setProperty("dataField", field);
        edit->setProperty("tag", f.tag);
        label->setBuddy(edit);
        label->installEventFilter(this);
        edit->installEventFilter(this);
        m_labelTags.insert(label, f.tag);
        m_boxes.insert(field, edit);
        m_boxOrder << edit;
        form->addWidget(label, row, 0);
        form->addWidget(edit, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("清空"), panel);
    clear->setObjectName(QStringLiteral("btnClear"));
    auto* query = new QPushButton(QStringLiteral("查询"), panel);
    query->setObjectName(QStringLiteral("btnQuery"));
    auto* save = new QPushButton(QStringLiteral("保存"), panel);
    save->setObjectName(QStringLiteral("btnSave"));
    // Without auto-default, Enter in a box does not press a button; `eventFilter` gives Enter its
    // own meaning.
    for (QPushButton* b : {clear, query, save}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(clear, &QPushButton::clicked, this, &TfrmQueryTele::btnClearClick);
    connect(query, &QPushButton::clicked, this, &TfrmQueryTele::btnQueryClick);
    connect(save, &QPushButton::clicked, this, &TfrmQueryTele::btnSaveClick);
    side->addLayout(buttons);
    auto* help = new QLabel(
        QStringLiteral("　　用鼠标双击上面的输入框，或者点击其左边的标签项，进行单项查询。如果点击【查询】，"
                       "按上面输入框的内容进行复合查询。查询可使用%作为通配符。"),
        panel);
    help->setObjectName(QStringLiteral("Label17"));
    help->setWordWrap(true);
    side->addWidget(help);
    side->addStretch(1);

    auto* nav = new NavigatorButtonRow(panel);
    auto* navLayout = new QHBoxLayout(nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    const QStyle::StandardPixmap icons[4] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                             QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    const char* const hints[4] = {"第一条记录", "上一条记录", "下一条记录", "最后一条记录"};
    for (int b = 0; b < 4; ++b) {
        m_nav[b] = new QToolButton(nav);
        m_nav[b]->setIcon(style()->standardIcon(icons[b]));
        m_nav[b]->setToolTip(QString::fromUtf8(hints[b]));
        m_nav[b]->setAutoRaise(true);
        navLayout->addWidget(m_nav[b]);
        // Buttons 0 to 3 go to the first, previous, next and last row. With 10 rows, Previous at
        // row 0 stays at 0 and Next at row 9 stays at 9. With no current row (-1), both Previous
        // and Next go to row 0. With no rows at all, nothing happens.
        connect(m_nav[b], &QToolButton::clicked, this, [this, b] {
            const int count = m_query.count();
            if (count == 0)
                return;
            const int at = currentRow();
            const int target = b == 0   ? 0
                               : b == 1 ? qMax(0, at - 1)
                               : b == 2 ? qMin(count - 1, at + 1)
                                        : count - 1;
            setCurrentRow(target);
        });
    }
    side->addWidget(nav);
    splitter->addWidget(DBGrid1);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({640, 320});
    buildMenu();
}

// The print and export entries are disabled when their hook is empty, so the lambdas never call an
// empty function. The two delete entries are always enabled.
void TfrmQueryTele::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const char* caption, auto slot) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("miPrintCurrent", "打印当前记录", [this] {
        printTickets(false);
    })->setEnabled(bool(m_hooks.printTickets));
    add("miPrintAll", "打印所有记录", [this] { printTickets(true); })->setEnabled(bool(m_hooks.printTickets));
    // The report sees the condition as text for people, made when the condition was.
    auto conditionText = [this] {
        // An empty condition text gives the report an empty string rather than a bare "Where".
        return m_conditionText.isEmpty() ? QString()
                                         : QStringLiteral("'Where ") + m_conditionText + QStringLiteral("'");
    };
    add("miPrint", "打印", [this, conditionText] {
        m_hooks.printReport(this, conditionText(), false);
    })->setEnabled(bool(m_hooks.printReport));
    add("miDesign", "设计打印报表", [this, conditionText] {
        m_hooks.printReport(this, conditionText(), true);
    })->setEnabled(bool(m_hooks.printReport));
    PopupMenu1->addSeparator();
    add("miExport", "导出数据", [this] {
        m_hooks.exportData(this, m_model, DBGrid1);
    })->setEnabled(bool(m_hooks.exportData));
    PopupMenu1->addSeparator();
    add("miDeleteCurrent", "删除当前记录", [this] { DeleteCurrentClick(); });
    add("miDeleteShown", "删除当前显示的所有记录", [this] { DeleteShownClick(); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

// Returns null when no menu action has that name; the constructor's four look-ups rely on
// `buildMenu` having already run from `buildWindow`.
QAction* TfrmQueryTele::action(const QString& name) const
{
    return PopupMenu1->findChild<QAction*>(name);
}

// Must be called before the window is shown, because the first `showEvent` runs the query with
// whatever condition is set; the date comes from `now()`, so a replaced clock changes what "today"
// means.
void TfrmQueryTele::setOpening(const CallQueryCondition& opening)
{
    const QDate today = now().date();
    m_query.setCondition(calllog::openingCondition(m_dm.dialect(), opening, today));
    m_conditionText = calllog::openingText(opening, today);
}

// Only the first show picks the source and runs the query; later shows keep the rows that are
// already listed.
void TfrmQueryTele::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_query.setSource(m_dm.TableExists(QStringLiteral("vTeleLogs")) ? QStringLiteral("vTeleLogs")
                                                                    : QStringLiteral("vLogs"));
    RunQuery();
}

// Picks the source itself if nothing has been shown yet, then applies the sort, opens the query,
// resets the model and fits the columns.
bool TfrmQueryTele::RunQuery()
{
    if (m_query.source().isEmpty())
        m_query.setSource(m_dm.TableExists(QStringLiteral("vTeleLogs")) ? QStringLiteral("vTeleLogs")
                                                                        : QStringLiteral("vLogs"));
    // `m_sort.state` indexes this array, so it must stay within 0..2: ascending, descending,
    // unsorted.
    static const PagedQuery::Order orders[3] = {PagedQuery::Order::Ascending, PagedQuery::Order::Descending,
                                                PagedQuery::Order::None};
    m_query.setOrder(m_sort.field, orders[m_sort.state]);
    const bool ok = m_query.open();
    m_model->reset();
    m_columnFit->fit();
    // What "every call shown" means later: the calls up to the newest one read now.
    const calllog::Outcome newest = ok ? calllog::newestShown(m_dm.connectionName(), m_dm.dialect(),
                                                              m_query.source(), m_query.condition())
                                       : calllog::Outcome{};
    m_newestShown = newest.key;
    // The error box shows the query's own select text and error when opening failed, and the
    // newest-call lookup's statement and error when only that failed. The title and selection are
    // left unchanged.
    if (!ok || !newest.ok) {
        TranMsgBoxData(QStringLiteral("OpenQuery_Fail"), QStringLiteral("查询失败："),
                       QStringLiteral("\r") + (ok ? newest.statement : m_query.selectText()) +
                           QStringLiteral("\r") + (ok ? newest.error : m_query.lastError()),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    setWindowTitle(text(QStringLiteral("RecordCount_Tele"), QStringLiteral("共有来电: ")) +
                   QString::number(m_query.count()));
    // Selecting row 0 also fills the boxes with the first call.
    if (m_query.count() > 0)
        setCurrentRow(0);
    return true;
}

// Returns -1 when the grid has no current index, for example right after an empty result.
int TfrmQueryTele::currentRow() const
{
    return DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
}

// Rows outside 0..count-1 are ignored, which lets callers pass -1 or `count - 1` on an empty
// result. The current column is kept, and the boxes are filled directly in case the row did not
// change.
void TfrmQueryTele::setCurrentRow(int row)
{
    if (row < 0 || row >= m_query.count())
        return;
    DBGrid1->setCurrentIndex(m_model->index(row, qMax(0, DBGrid1->currentIndex().column())));
    DBGrid1->scrollTo(DBGrid1->currentIndex());
    recordToBoxes();
}

// With no current row the boxes keep their previous text.
void TfrmQueryTele::recordToBoxes()
{
    const int row = currentRow();
    if (row < 0)
        return;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setText(m_query.text(row, it.key()));
}

void TfrmQueryTele::btnClearClick()
{
    for (QLineEdit* e : m_boxOrder)
        e->clear();
}

// Collects each box's field and text in display order. An empty box presumably adds no term, so
// with every box empty the whole source is listed.
void TfrmQueryTele::btnQueryClick()
{
    QList<QPair<QString, QString>> boxes;
    for (QLineEdit* e : m_boxOrder)
        boxes.append({e->property("dataField").toString(), e->text()});
    // On failure, the previous condition, its text and the listed rows stay as they were.
    const calllog::Built built = calllog::compoundCondition(m_dm.dialect(), boxes);
    if (!built.ok) {
        // Nothing is run for a time that is not a date.
        TranMsgBoxData(QStringLiteral("BadQueryTime"),
                       QStringLiteral("时间格式不对，请输入 yyyy-mm-dd 或 yyyy-mm-dd hh:nn:ss："),
                       built.error, MB_OK | MB_ICONWARNING);
        return;
    }
    m_query.setCondition(built.condition);
    m_conditionText = built.text;
    RunQuery();
}

// Finds the box and label carrying `tag`, and does nothing if either is missing. Tag 15 asks for a
// date instead of text, clears the other boxes, writes the date as yyyy-MM-dd and runs the
// compound query. Every other tag asks for text. A double-click on the box pre-fills the prompt
// with the box's text, while a label click starts empty. Cancelling leaves the boxes and the
// results untouched.
void TfrmQueryTele::BoxQuery(int tag, bool fromLabel)
{
    QLineEdit* edit = nullptr;
    QLabel* label = nullptr;
    for (QLineEdit* e : m_boxOrder)
        if (e->property("tag").toInt() == tag)
            edit = e;
    for (auto it = m_labelTags.cbegin(); it != m_labelTags.cend(); ++it)
        if (it.value() == tag)
            label = it.key();
    if (!edit || !label)
        return;
    if (tag == 15) {
        const QDate day = pickDate(text(QStringLiteral("QueryOnDate"), QStringLiteral("按日期查询")));
        btnClearClick();
        edit->setText(day.toString(QStringLiteral("yyyy-MM-dd")));
        btnQueryClick();
        return;
    }
    QString value = fromLabel ? QString() : edit->text();
    if (!inputText(value, text(QStringLiteral("InputQueryString"), QStringLiteral("请输入查询内容：")),
                   label->text()))
        return;
    btnClearClick();
    edit->setText(value);
    btnQueryClick();
}

// The clicked column's field goes to `m_sort`, whose state picks the order in `RunQuery`; the
// query is always run again.
void TfrmQueryTele::TitleClick(int column)
{
    m_sort.click(m_model->column(column).field);
    RunQuery();
}

// Deletes by the row's ID and runs the query again even after a failure. It then stays at the same
// row number, or at the last row if the list got shorter. For example, deleting row 9 of 10 lands
// on row 8. Deleting the only row gives -1, which `setCurrentRow` ignores.
void TfrmQueryTele::DeleteCurrentClick()
{
    const int row = currentRow();
    if (row < 0 || m_query.count() == 0)
        return;
    const calllog::Outcome out =
        calllog::deleteCall(m_dm.connectionName(), m_dm.dialect(), m_query.value(row, "ID"));
    if (!out.ok)
        TranMsgBoxData(QStringLiteral("DeleteFail"), QStringLiteral("删除失败："),
                       out.statement + QStringLiteral("\r") + out.error, MB_OK | MB_ICONERROR);
    RunQuery();
    setCurrentRow(qMin(row, m_query.count() - 1));
}

// Needs the newest key recorded by the last successful `RunQuery`. The delete is bounded by that
// key as well as by the source and condition, so calls recorded after the list was read are left
// alone.
void TfrmQueryTele::DeleteShownClick()
{
    if (m_query.count() == 0 || m_newestShown.isNull())
        return;
    // Everything shown goes at once: ask first.
    if (TranMsgBoxData(QStringLiteral("DeleteShownCalls"),
                       QStringLiteral("删除当前显示的所有来电记录？共有来电: "),
                       QString::number(m_query.count()), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const calllog::Outcome out = calllog::deleteShown(m_dm.connectionName(), m_dm.dialect(), m_query.source(),
                                                      m_query.condition(), m_newestShown);
    if (!out.ok)
        TranMsgBoxData(QStringLiteral("DeleteFail"), QStringLiteral("删除失败："),
                       out.statement + QStringLiteral("\r") + out.error, MB_OK | MB_ICONERROR);
    else
        TranMsgBoxFmt(QStringLiteral("DeletedShownCalls_Fm"), QStringLiteral("已删除来电记录: %s"),
                      {QString::number(out.rows)}, MB_OK | MB_ICONINFORMATION);
    RunQuery();
}

// Saves the boxes' contact fields for the current call, passing the call's UID and ID, the Tele
// box and the current time, then runs the query again. Afterwards it reselects the same call by
// ID. If the call is not found, `setCurrentRow` ignores the -1 and the row chosen by `RunQuery`
// stays.
void TfrmQueryTele::btnSaveClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QVariant id = m_query.value(row, "ID");
    const QVariant uid = m_query.value(row, "UID");
    QHash<QString, QString> values;
    for (const QString& f : calllog::savedContactFields())
        values.insert(f, m_boxes.value(f)->text());
    calllog::Outcome out = calllog::saveCaller(m_dm.connectionName(), m_dm.dialect(), values, uid, id,
                                               m_boxes.value("Tele")->text(), now());
    m_boxes.value("Tele1")->setText(values.value("Tele1"));
    if (!out.ok) {
        TranMsgBoxData(QStringLiteral("SaveFail"), QStringLiteral("保存失败："),
                       out.statement + QStringLiteral("\r") + out.error, MB_OK | MB_ICONERROR);
    }
    RunQuery();
    setCurrentRow(m_query.locate(id, row));
}

// The hook reads cells through the callback, by row and field, so it does not need the model;
// `all` chooses between every row and the current one.
void TfrmQueryTele::printTickets(bool all)
{
    if (!m_hooks.printTickets)
        return;
    m_hooks.printTickets(this, m_query.count(), currentRow(), all,
                         [this](int row, const QString& field) { return m_query.text(row, field); });
}

// For labels, the caption chord edits the label's caption through `TL`, and a plain left press
// runs a single-field query with an empty prompt; other label events are not consumed. For boxes,
// a double-click runs the single-field query pre-filled from the box. Enter moves focus to the
// next box, and Ctrl+Enter runs the compound query.
bool TfrmQueryTele::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* label = qobject_cast<QLabel*>(watched); label && m_labelTags.contains(label)) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (isCaptionChord(me)) {
                editLabelCaption(label, *TL, inputText);
                return true;
            }
            if (me->button() == Qt::LeftButton) {
                BoxQuery(m_labelTags.value(label), true);
                return true;
            }
        }
        return false;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && m_boxOrder.contains(edit)) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            BoxQuery(edit->property("tag").toInt(), false);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                // Enter walks the boxes like Tab; Ctrl+Enter runs the query from wherever one is.
                if (ke->modifiers() & Qt::ControlModifier)
                    btnQueryClick();
                else
                    focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Sets the opening condition before `exec`, so the first show runs it; the window lives only until
// the modal loop returns.
void ShowCallQuery(TdmTele& dm, const CallQueryHooks& hooks, QWidget* owner,
                   const CallQueryCondition& opening)
{
    TfrmQueryTele window(dm, hooks, owner);
    window.setOpening(opening);
    window.exec();
}

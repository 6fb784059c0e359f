// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/ui/frmcallstatistics.h"

#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/statistics/backgroundtopcallers.h"
#include "ringdesk/features/statistics/callstatisticsstore.h"
#include "ringdesk/features/statistics/statisticstables.h"
#include "ringdesk/features/statistics/ui/statisticscharts.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds every widget in code with Chinese default texts and wires the buttons, but counts
// nothing: only setRange, a choice in the range box or the query button runs refresh. The
// top-caller counter is built from the data module's connection settings and dialect so that it
// can count on a connection of its own.
TfrmCallStatistics::TfrmCallStatistics(TdmTele& dm, StatisticsHooks hooks, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_hooks(std::move(hooks)),
      m_topCallers(std::make_unique<BackgroundTopCallers>(dm.connectionSettings(), dm.dialect()))
{
    setObjectName(QStringLiteral("frmCallStatistics"));
    setWindowTitle(QStringLiteral("来电统计"));
    resize(1100, 720);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* lblRange = new QLabel(QStringLiteral("统计范围:"), this);
    lblRange->setObjectName(QStringLiteral("lblRange"));
    cbRange = new QComboBox(this);
    cbRange->setObjectName(QStringLiteral("cbRange"));
    // The item order must follow the values of StatisticsRange: the activated handler casts the
    // chosen index to StatisticsRange, and setRange sets the index from it.
    cbRange->addItems({QStringLiteral("今天"), QStringLiteral("本周"), QStringLiteral("本月"),
                       QStringLiteral("最近30天"), QStringLiteral("指定日期")});
    dtFrom = new QDateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* e : {dtFrom, dtTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto* lblTo = new QLabel(QStringLiteral("至"), this);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    auto* btnQuery = new QPushButton(QStringLiteral("统计"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto* btnExport = new QPushButton(QStringLiteral("导出表格"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    auto* btnPrint = new QPushButton(QStringLiteral("打印"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto* btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bar->addWidget(lblRange);
    bar->addWidget(cbRange);
    bar->addWidget(dtFrom);
    bar->addWidget(lblTo);
    bar->addWidget(dtTo);
    bar->addWidget(btnQuery);
    bar->addStretch(1);
    bar->addWidget(btnExport);
    bar->addWidget(btnPrint);
    bar->addWidget(btnClose);
    layout->addLayout(bar);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(lblSummary);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* charts = new QWidget;
    charts->setObjectName(QStringLiteral("tsCharts"));
    auto* grid = new QGridLayout(charts);
    grid->setContentsMargins(0, 0, 0, 0);
    // Row one: the hours and the days; row two: the three shares.
    const int spans[][4] = {{0, 0, 1, 3}, {0, 3, 1, 3}, {1, 0, 1, 2}, {1, 2, 1, 2}, {1, 4, 1, 2}};
    for (const auto& at : spans) {
        // Each view starts with an empty chart; buildCharts replaces it and deletes it.
        auto* view = new QChartView(new QChart, charts);
        // Gives ChartView1 to ChartView5, because m_views grows by one on each pass.
        view->setObjectName(QStringLiteral("ChartView%1").arg(m_views.size() + 1));
        view->setRenderHint(QPainter::Antialiasing);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& p) { chartMenu(view, p); });
        grid->addWidget(view, at[0], at[1], at[2], at[3]);
        m_views << view;
    }
    // Created without a parent; addTab below gives it one. exportTables reads these header texts
    // back as the titles of its workbook columns, so the column order (number, name, company,
    // calls) matters there too.
    gridTopCallers = new QTableWidget(0, 4);
    gridTopCallers->setObjectName(QStringLiteral("gridTopCallers"));
    gridTopCallers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTopCallers->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridTopCallers->horizontalHeader()->setStretchLastSection(false);
    gridTopCallers->setHorizontalHeaderLabels(
        {QStringLiteral("来电号码"), QStringLiteral("名称"), QStringLiteral("公司"), QStringLiteral("来电次数")});
    connect(gridTopCallers, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openTopCaller(row); });
    PageControl1->addTab(charts, QString());
    PageControl1->addTab(gridTopCallers, QString());
    layout->addWidget(PageControl1, 1);

    // activated is emitted only when the user picks an item, not on setCurrentIndex. The dates in
    // the edits go along as the chosen span.
    connect(cbRange, &QComboBox::activated, this, [this](int index) {
        setRange(StatisticsRange(index), {dtFrom->date(), dtTo->date()});
    });
    // The query button always counts the span shown in the two date edits, whichever item the
    // range box shows.
    connect(btnQuery, &QPushButton::clicked, this, [this] {
        setRange(StatisticsRange::Chosen, {dtFrom->date(), dtTo->date()});
    });
    connect(btnExport, &QPushButton::clicked, this, &TfrmCallStatistics::exportTablesCommand);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmCallStatistics::printCharts);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    // The tab titles are set after TL exists. Before that, text() would give only the defaults.
    TL = new TTranslateLanguage(this);
    PageControl1->setTabText(0, text(QStringLiteral("StatChartsPage"), QStringLiteral("图表")));
    PageControl1->setTabText(1, text(QStringLiteral("StatTopCallersPage"), QStringLiteral("来电最多的20个号码")));
    // These defaults can be replaced after construction, for example by a test that fixes the
    // clock or supplies a path.
    today = [] { return QDate::currentDate(); };
    chooseFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter);
    };
    // This does not emit activated, so nothing is counted until setRange or refresh is called.
    cbRange->setCurrentIndex(int(StatisticsRange::ThisMonth));
}

TfrmCallStatistics::~TfrmCallStatistics() = default;

QString TfrmCallStatistics::text(const QString& key, const QString& def) const
{
    // With no translator the default text is returned unchanged.
    return TL ? TL->GetText(key, def) : def;
}

void TfrmCallStatistics::setRange(StatisticsRange range, const DayRange& chosen)
{
    cbRange->setCurrentIndex(int(range));
    // chosen is passed for every range. The tests show that for Chosen the two dates are put in
    // order, so {10 Feb, 5 Jan} gives 5 Jan to 10 Feb.
    const DayRange days = daysOf(range, today(), chosen);
    dtFrom->setDate(days.from);
    dtTo->setDate(days.to);
    // refresh reads the span back from the date edits, so they must be set first.
    refresh();
}

bool TfrmCallStatistics::refresh()
{
    // Read from the edits, so dates the user typed are what gets counted.
    const QDate from = dtFrom->date(), to = dtTo->date();
    // The top callers are grouped on a connection of their own while the rest is counted and charted.
    m_topCallers->start(from, to);
    // Counts on the data module's own database while the background count runs.
    const CallStatisticsStore store(m_dm.database(), m_dm.dialect());
    QString error;
    bool ok = store.countAllButTopCallers(from, to, &m_stats, &error);
    if (ok) {
        // The %s marks are filled in order: total, handled, not handled, known, unknown. For
        // example, 12 calls with 9 handled and 5 known give "来电 12 次，已处理 9 次，未处理 3 次；老客户来电 5 次，新来电
        // 7 次".
        lblSummary->setText(TL->FormatText(
            QStringLiteral("StatSummary_Fm"),
            QStringLiteral("来电 %s 次，已处理 %s 次，未处理 %s 次；老客户来电 %s 次，新来电 %s 次"),
            {QString::number(m_stats.total), QString::number(m_stats.handled),
             QString::number(m_stats.notHandled()), QString::number(m_stats.known),
             QString::number(m_stats.unknown())}));
        // The charts are rebuilt only after a successful count. On failure the previous charts
        // stay on screen.
        buildCharts();
    }
    // The background result is collected in every case, whether or not the count here succeeded.
    std::optional<QVector<TopCaller>> topCallers = m_topCallers->wait();
    // An empty optional means the background count failed. In that case the top callers are
    // counted again on the main database, so that the error text can reach the summary line.
    if (ok && topCallers)
        m_stats.topCallers = std::move(*topCallers);
    else if (ok)  // the own connection failed: counted here, where a failure tells its reason
        ok = store.countTopCallers(from, to, &m_stats.topCallers, &error);
    // On failure the summary shows the reason, and the caller grid keeps its previous rows.
    if (!ok) {
        lblSummary->setText(text(QStringLiteral("StatFailed"), QStringLiteral("统计失败：")) + error);
        return false;
    }
    fillTopCallers();
    return true;
}

void TfrmCallStatistics::buildCharts()
{
    // Lets the chart builders look up translations through this window's translator.
    const statcharts::Text t = [this](const QString& key, const QString& def) { return text(key, def); };
    // The same order as the spans in the constructor: hours, days, handling, callers, operators.
    QChart* charts[] = {statcharts::hourChart(m_stats, t), statcharts::dayChart(m_stats, t),
                        statcharts::handledChart(m_stats, t), statcharts::callerChart(m_stats, t),
                        statcharts::operatorChart(m_stats, t)};
    for (int i = 0; i < m_views.size(); ++i) {
        QChart* old = m_views[i]->chart();
        m_views[i]->setChart(charts[i]);  // the view does not delete the chart it lets go
        // The old chart is deleted only after the view holds the new one.
        delete old;
    }
}

void TfrmCallStatistics::fillTopCallers()
{
    // Setting the row count first trims or extends the grid. setItem then replaces the items a
    // previous refresh left in the remaining rows.
    gridTopCallers->setRowCount(int(m_stats.topCallers.size()));
    for (int row = 0; row < m_stats.topCallers.size(); ++row) {
        const TopCaller& c = m_stats.topCallers[row];
        const QStringList cells{c.number, c.name, c.company, QString::number(c.calls)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // The call count is column 3 and is right-aligned like a number.
            if (col == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gridTopCallers->setItem(row, col, item);
        }
    }
    // Columns are first fitted to their contents, then the company column takes up the remaining
    // width.
    gridTopCallers->resizeColumnsToContents();
    gridTopCallers->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);  // the company
}

void TfrmCallStatistics::openTopCaller(int row)
{
    // A row out of range, or a window opened without a showCall hook, makes a double-click do
    // nothing.
    if (row >= 0 && row < m_stats.topCallers.size() && m_hooks.showCall)
        m_hooks.showCall(m_stats.topCallers[row].lastCallId);
}

bool TfrmCallStatistics::exportChart(QChartView* view, const QString& path)
{
    // The suffix is compared case-insensitively, so "a.PDF" becomes a PDF. Any other suffix, even
    // ".jpg", is written as PNG data.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return statcharts::savePdf(view, path);
    return statcharts::savePng(view, path);
}

void TfrmCallStatistics::chartMenu(QChartView* view, const QPoint& at)
{
    QMenu menu(this);
    QAction* png = menu.addAction(text(QStringLiteral("StatSavePng"), QStringLiteral("保存为图片 (PNG)")));
    QAction* pdf = menu.addAction(text(QStringLiteral("StatSavePdf"), QStringLiteral("保存为 PDF")));
    QAction* chosen = menu.exec(view->mapToGlobal(at));
    if (!chosen)
        return;
    // Any chosen action other than the PDF one means PNG.
    const bool asPdf = chosen == pdf;
    Q_UNUSED(png);
    // The chart's title becomes the dialog caption. Cancelling returns an empty path and ends
    // here.
    QString path = chooseFile(view->chart()->title(), asPdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    const QString suffix = asPdf ? QStringLiteral("pdf") : QStringLiteral("png");
    // A path whose suffix does not match gets the right one appended: "chart.pdf" chosen for PNG
    // becomes "chart.pdf.png".
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += u'.' + suffix;
    if (!exportChart(view, path))
        TL->MsgBoxFmt(QStringLiteral("StatSaveFailed_Fm"), QStringLiteral("无法保存 %s"), {path}, MB_OK | MB_ICONERROR);
}

// One workbook per table: the chosen name for the twenty callers, beside it "-days", "-hours",
// "-operators" (a workbook of the export holds one sheet).
bool TfrmCallStatistics::exportTables(const QString& path)
{
    // The titles of the caller grid, as translated.
    const auto title = [this](int column) { return gridTopCallers->horizontalHeaderItem(column)->text(); };
    // The header texts already hold the translated titles, so the workbooks use the same words as
    // the grid.
    const QString calls = title(3);
    const QString handled = text(QStringLiteral("StatHandled"), QStringLiteral("已处理"));
    const QString name = title(1);
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix, so "/out/calls.2024.xlsx" with "-days" gives
    // "/out/calls.2024-days.xlsx".
    const auto beside = [&](const char* tail) {
        return info.path() + u'/' + info.completeBaseName() + QLatin1String(tail) + u'.' + info.suffix();
    };
    // The four workbooks are written in this order. The first failure shows a message and stops,
    // so later files are not written while earlier ones stay on disk.
    const QList<QPair<QString, StatisticsTable>> tables{
        {path, topCallerTable(m_stats, {title(0), name, title(2), calls})},
        {beside("-days"), dayTable(m_stats, {text(QStringLiteral("StatDay"), QStringLiteral("日期")), calls})},
        {beside("-hours"), hourTable(m_stats, {text(QStringLiteral("StatHour"), QStringLiteral("小时")), calls})},
        {beside("-operators"), personTable(m_stats.operators, {name, calls, handled})}};
    for (const auto& [file, table] : tables) {
        const sheets::ExportOutcome out = exportTable(table, file);
        if (!out.ok) {
            TL->MsgBoxFmt(QStringLiteral("StatSaveFailed_Fm"), QStringLiteral("无法保存 %s"), {file + u' ' + out.message},
                          MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

void TfrmCallStatistics::exportTablesCommand()
{
    // A name typed without a suffix gets ".xlsx". A name with any other suffix is kept as typed.
    QString path = chooseFile(text(QStringLiteral("StatExportTables"), QStringLiteral("导出统计表格")),
                              QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    // The result is not checked here, because exportTables has already shown any failure.
    exportTables(path);
}

// The report preview prints templates over data sets; charts go through Qt's own print preview.
void TfrmCallStatistics::printCharts()
{
    // The preview asks for pages through paintRequested whenever it redraws. paintPages puts each
    // chart on a landscape page of its own.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { statcharts::paintPages(m_views, *p); });
    preview.exec();
}

void OpenCallStatistics(TdmTele& dm, StatisticsHooks hooks, QWidget* owner)
{
    // The window deletes itself when closed. It is counted for this month before it is shown, and
    // show() leaves it non-modal.
    auto* window = new TfrmCallStatistics(dm, std::move(hooks), owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setRange(StatisticsRange::ThisMonth);
    window->show();
}

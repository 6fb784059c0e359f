// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/ui/frmreportpreview.h"

#include "common/translatelanguage.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportpainter.h"
#include "ringdesk/features/reports/ui/frmpagesetup.h"
#include "ringdesk/features/reports/ui/reportpageview.h"
#include "ringdesk/features/reports/ui/reportprinting.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

// Percentages in ascending order: setZoom clamps to the first and last (25% to 400%), zoomIn and
// zoomOut step through them, and cbZoom lists them.
const QList<int> TfrmReportPreview::kZoomSteps = {25, 50, 75, 100, 150, 200, 300, 400};

namespace {
// Used by both template file dialogs, and as the default text for their translation key.
const char* const kTemplateFilter = "报表模板 (*.fr3);;所有文件 (*)";
}

TfrmReportPreview::TfrmReportPreview(report::Report& report, QWidget* parent)
    : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QStringLiteral("预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar1);

    QToolBar* bar = ToolBar1;
    // bar is captured by reference, so each action goes to whichever toolbar bar points to when
    // add runs: ToolBar1 until bar is switched to ToolBar2 below.
    const auto add = [this, &bar](const char* name, const char* caption, const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("actPrint", "打印", QKeySequence::Print, [this] { printClick(); });
    add("actPageSetup", "页面设置", {}, [this] { pageSetupClick(); });
    add("actExport", "导出PDF", {}, [this] { exportPdfClick(); });
    ToolBar1->addSeparator();
    add("actLoad", "打开", QKeySequence::Open, [this] { loadClick(); });
    add("actSave", "保存", QKeySequence::Save, [this] { saveClick(); });
    add("actDesign", "设计", {}, [this] { designClick(); });
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar2);
    bar = ToolBar2;
    add("actZoomFit", "适合页宽", {}, [this] { zoomToFit(); });
    add("actZoom100", "100%", {}, [this] { setZoom(1); });
    add("actZoomOut", "缩小", QKeySequence::ZoomOut, [this] { zoomOut(); });
    // Each item's data is its percent as an int, which refresh looks up with findData.
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setEditable(true);  // shows any zoom, and takes a typed one
    // NoInsert keeps typed zooms out of the list of steps.
    cbZoom->setInsertPolicy(QComboBox::NoInsert);
    for (int step : kZoomSteps)
        cbZoom->addItem(QStringLiteral("%1%").arg(step), step);
    ToolBar2->addWidget(cbZoom);
    add("actZoomIn", "放大", QKeySequence::ZoomIn, [this] { zoomIn(); });
    ToolBar2->addSeparator();
    // First, prior, next and last all go through goToPage, which ignores a target outside the
    // report's pages.
    add("actFirst", "|<", QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { goToPage(0); });
    add("actPrior", "<", QKeySequence(Qt::Key_PageUp), [this] { goToPage(pageIndex() - 1); });
    sePage = new QSpinBox(this);
    sePage->setObjectName(QStringLiteral("sePage"));
    ToolBar2->addWidget(sePage);
    lblPages = new QLabel(this);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    ToolBar2->addWidget(lblPages);
    add("actNext", ">", QKeySequence(Qt::Key_PageDown), [this] { goToPage(pageIndex() + 1); });
    add("actLast", ">|", QKeySequence(Qt::CTRL | Qt::Key_End), [this] { goToPage(pageCount() - 1); });
    ToolBar2->addSeparator();
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setMaximumWidth(200);
    edFind->setMaximumWidth(160);
    ToolBar2->addWidget(edFind);
    // The button and Return both search for the box's current text, starting from the marked item.
    add("actFind", "查找下一个", QKeySequence::FindNext, [this] { findNext(edFind->text()); });
    connect(edFind, &QLineEdit::returnPressed, this, [this] { findNext(edFind->text()); });

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    m_view = new ReportPageView(m_report);
    ScrollBox1->setWidget(m_view);
    layout->addWidget(ScrollBox1, 1);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(lblStatus);

    // activated fires only for a user's pick; item data 150 gives a zoom of 1.5.
    connect(cbZoom, &QComboBox::activated, this,
            [this](int i) { setZoom(cbZoom->itemData(i).toInt() / 100.0); });
    // A typed "125 %" loses its sign and spaces and gives 1.25; text that is not a positive number
    // makes refresh put the current zoom back in the box.
    connect(cbZoom->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const int percent = cbZoom->currentText().remove(u'%').trimmed().toInt(&ok);
        if (ok && percent > 0)
            setZoom(percent / 100.0);
        else
            refresh();
    });
    // The spin box counts from 1 and the view from 0; refresh blocks this signal, so only a user's
    // change navigates.
    connect(sePage, &QSpinBox::valueChanged, this, [this](int page) {
        if (page - 1 != m_view->page())
            goToPage(page - 1);
    });

    // The file, printer and error hooks are replaceable members; the defaults show the standard
    // dialogs and a warning box.
    chooseSaveFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter);
    };
    chooseOpenFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    showError = [this](const QString& t) { QMessageBox::warning(this, windowTitle(), t); };

    TL = new TTranslateLanguage(this);
    edFind->setPlaceholderText(text(QStringLiteral("ReportFindText"), QStringLiteral("查找")));
    // Starts at 100% and fills the page controls, zoom box and status from the report.
    m_view->setZoom(1);
    refresh();
}

void TfrmReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ScrollBox1->setFocus();  // the page takes the keys (scrolling, page up and down) from the start
}

QString TfrmReportPreview::text(const QString& key, const QString& def) const
{
    return TL ? TL->GetText(key, def) : def;
}

// Without a showError hook the message is dropped.
void TfrmReportPreview::error(const QString& t)
{
    if (showError)
        showError(t);
}

QAction* TfrmReportPreview::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

int TfrmReportPreview::pageIndex() const
{
    return m_view->page();
}

int TfrmReportPreview::pageCount() const
{
    return m_report.prepared().pageCount();
}

// Brings the view, page box, zoom box, status line and action states in line with the current page
// and zoom.
void TfrmReportPreview::refresh()
{
    const int count = pageCount();
    // With 5 pages and the view on page 7 the page becomes 4; with no pages it becomes 0.
    const int page = std::clamp(m_view->page(), 0, std::max(count - 1, 0));
    if (page != m_view->page())
        m_view->setPage(page);
    m_view->updateGeometry();
    // The scroll area does not resize its widget, so the view is resized to its own size hint
    // here.
    m_view->resize(m_view->sizeHint());
    m_view->update();
    // Blocked so setting the range and value does not call goToPage back through the valueChanged
    // handler.
    const QSignalBlocker block(sePage);
    // With no pages the range is 0 to 1 and the label reads " / 0 ".
    sePage->setRange(count ? 1 : 0, std::max(count, 1));
    sePage->setValue(page + 1);
    lblPages->setText(QStringLiteral(" / %1 ").arg(count));
    const int percent = qRound(zoom() * 100);
    const QSignalBlocker blockZoom(cbZoom);
    // A zoom that is not a step, such as 87% after fitting, leaves the list index as it was while
    // the edit text still shows 87%.
    const int index = cbZoom->findData(percent);
    if (index >= 0)
        cbZoom->setCurrentIndex(index);
    cbZoom->setEditText(QStringLiteral("%1%").arg(percent));
    // The status counts pages from 1, and shows 0 of 0 for an empty report.
    lblStatus->setText(text(QStringLiteral("ReportPreviewPage"), QStringLiteral("第 %1 页，共 %2 页"))
                           .arg(count ? page + 1 : 0)
                           .arg(count) +
                       QStringLiteral("    %1%").arg(percent));
    action(QStringLiteral("actFirst"))->setEnabled(page > 0);
    action(QStringLiteral("actPrior"))->setEnabled(page > 0);
    action(QStringLiteral("actNext"))->setEnabled(page + 1 < count);
    action(QStringLiteral("actLast"))->setEnabled(page + 1 < count);
    // The zoom buttons are disabled at the first and last step.
    action(QStringLiteral("actZoomIn"))->setEnabled(percent < kZoomSteps.last());
    action(QStringLiteral("actZoomOut"))->setEnabled(percent > kZoomSteps.first());
}

void TfrmReportPreview::goToPage(int page)
{
    // Out-of-range targets are ignored, so first, prior, next and last at the ends do nothing.
    if (page < 0 || page >= pageCount())
        return;
    m_view->setPage(page);
    // A newly shown page starts scrolled to its top.
    ScrollBox1->verticalScrollBar()->setValue(0);
    refresh();
}

double TfrmReportPreview::zoom() const
{
    return m_view->zoom();
}

void TfrmReportPreview::setZoom(double zoom)
{
    m_view->setZoom(std::clamp(zoom, kZoomSteps.first() / 100.0, kZoomSteps.last() / 100.0));
    refresh();
}

void TfrmReportPreview::zoomToFit()
{
    // The page's width fills the view, leaving room for the vertical scroll bar.
    const double available =
        ScrollBox1->viewport()->width() - 24 - ScrollBox1->verticalScrollBar()->sizeHint().width();
    // Dividing by the zoom gives the page's width at 100%.
    const double pageWidth = m_view->pageRect().width() / m_view->zoom();
    if (pageWidth > 0)
        setZoom(available / pageWidth);
}

void TfrmReportPreview::zoomIn()
{
    // The first step above the rounded percent: from 87% zoom goes to 100%; at 400% there is none
    // and nothing happens.
    const int percent = qRound(zoom() * 100);
    for (int step : kZoomSteps)
        if (step > percent) {
            setZoom(step / 100.0);
            return;
        }
}

void TfrmReportPreview::zoomOut()
{
    // The last step below the rounded percent: from 87% zoom goes to 75%; at 25% nothing happens.
    const int percent = qRound(zoom() * 100);
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < percent) {
            setZoom(*it / 100.0);
            return;
        }
}

int TfrmReportPreview::markedItem() const
{
    return m_view->markedItem();
}

bool TfrmReportPreview::findNext(const QString& needle)
{
    // page and item are passed to the report's search, which starts from them and on success
    // leaves the found page and item in them.
    int page = m_view->page();
    int item = m_view->markedItem();
    // A long report is searched page by page; that may take a moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool found = m_report.findNext(needle, page, item);
    QGuiApplication::restoreOverrideCursor();
    if (!found) {
        // When nothing is found only the status line changes; page and mark stay as they were.
        lblStatus->setText(
            text(QStringLiteral("ReportTextNotFound"), QStringLiteral("找不到“%1”")).arg(needle));
        return false;
    }
    if (page != m_view->page())
        goToPage(page);
    m_view->setMarkedItem(item);
    // Bring the marked object into view.
    const QList<report::PlacedItem> items = m_report.composePage(page);
    const double scale = m_view->pixelsPerMm() * m_view->zoom();
    const QPoint at = m_view->pageRect().topLeft() + QPoint(qRound(items[item].rect.center().x() * scale),
                                                            qRound(items[item].rect.center().y() * scale));
    // The found object is scrolled into view with a 50 px margin around its centre.
    ScrollBox1->ensureVisible(at.x(), at.y(), 50, 50);
    return true;
}

void TfrmReportPreview::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // The page range runs from 1 to the page count, at least 1 even for an empty report.
    printer.setFromTo(1, std::max(pageCount(), 1));
    // Without a choosePrinter hook printing goes ahead with the printer as constructed; a
    // cancelled dialog prints nothing.
    if (choosePrinter && !choosePrinter(printer))
        return;
    QString why;
    if (!report::printPrepared(m_report, printer, &why))
        error(TL->FormatText(QStringLiteral("ReportPrintFailed"), QStringLiteral("打印失败：%s"), {why}));
}

void TfrmReportPreview::reprepare()
{
    // A failed prepare is reported, but the page is still clamped and the controls refreshed, as
    // the page count may have changed.
    if (!m_report.prepare())
        error(m_report.error());
    m_view->setPage(std::clamp(m_view->page(), 0, std::max(pageCount() - 1, 0)));
    refresh();
}

void TfrmReportPreview::pageSetupClick()
{
    // The dialog starts from the layout's page; an accepted page is written straight into the
    // report's layout and the report is prepared again.
    TfrmPageSetup dialog(m_report.layout().page, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_report.layout().page = dialog.page();
    reprepare();
}

bool TfrmReportPreview::exportPdfClick()
{
    QString path = chooseSaveFile(text(QStringLiteral("ReportExportPdf"), QStringLiteral("导出PDF")),
                                  QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    // "report" becomes "report.pdf"; an existing ".PDF" is kept as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Long reports show their progress and can be stopped.
    QProgressDialog progress(text(QStringLiteral("ReportExportingPdf"), QStringLiteral("正在导出PDF…")),
                             text(QStringLiteral("ReportCancel"), QStringLiteral("取消")), 0, pageCount(),
                             this);
    progress.setWindowModality(Qt::WindowModal);
    // The progress dialog appears only if the export lasts over 500 ms; the callback returns false
    // to stop once Cancel is pressed.
    progress.setMinimumDuration(500);
    QString why;
    const bool ok = report::writePdf(m_report, path, &why, [&progress](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!ok && !progress.wasCanceled())
        error(TL->FormatText(QStringLiteral("ReportExportFailed"), QStringLiteral("导出失败：%s"), {why}));
    return ok;
}

void TfrmReportPreview::loadClick()
{
    const QString path =
        chooseOpenFile(text(QStringLiteral("ReportOpenTemplate"), QStringLiteral("打开报表模板")),
                       text(QStringLiteral("ReportTemplateFilter"), QString::fromUtf8(kTemplateFilter)));
    if (path.isEmpty())
        return;
    // Any result other than Loaded is an error; the message falls back to the path when the report
    // gives no error text.
    if (m_report.loadFromFile(path) != report::Report::LoadResult::Loaded) {
        error(m_report.error().isEmpty() ? path : m_report.error());
        return;
    }
    // A newly loaded template is prepared again before it is shown.
    reprepare();
}

void TfrmReportPreview::saveClick()
{
    const QString path =
        chooseSaveFile(text(QStringLiteral("ReportSaveTemplate"), QStringLiteral("保存报表模板")),
                       text(QStringLiteral("ReportTemplateFilter"), QString::fromUtf8(kTemplateFilter)));
    if (path.isEmpty())
        return;
    // The chosen path is used as it is, with no extension added.
    if (!m_report.saveToFile(path))
        error(m_report.error());
}

void TfrmReportPreview::designClick()
{
    // Without an openDesigner hook Design does nothing; after the hook returns, the report is
    // prepared again so the preview shows whatever changed.
    if (!openDesigner)
        return;
    openDesigner(m_report);
    reprepare();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/reportengine.h"

#include "common/tranlang.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportexpression.h"
#include "ringdesk/features/reports/templatexml.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Heights compare with a little slack: 6 mm rows must fill 277 mm exactly as often as they fit.
constexpr double kSlack = 1e-6;
// Rows of data are at least this high, so that a page holds a bounded number of them.
constexpr double kMinRowHeight = 1;
// A report lays out this many pages at most.
constexpr int kMaxPages = 100000;
// What one page's objects may take, in characters of text read and produced; each object costs
// kObjectWork besides its text. Past it the page shows the error where the next object stands.
constexpr qsizetype kMaxPageWork = qsizetype(8) << 20;
// Each object costs 64 units of the page budget besides its text, so a page of many empty or
// non-text objects still runs out of budget.
constexpr qsizetype kObjectWork = 64;

// A band the template lacks counts as 0 mm, so the height sums in prepare() need no null checks.
double heightOf(const ReportBand* band)
{
    return band ? band->height : 0;
}

// The distance from one row of data to the next.
double rowPitch(const ReportBand& band)
{
    // A band lower than 1 mm still advances 1 mm; for example, a 0.3 mm band gets a pitch of 1, so
    // a page never holds more rows than its printable height in millimetres.
    return std::max(band.height, kMinRowHeight);
}

QString mm(double value)
{
    // Up to six significant digits, so a height like 277.0000001 reads as 277 in the messages.
    return QString::number(value, 'g', 6);
}

QString describe(const ReportBand& band)
{
    // An unnamed band is named by its kind in error messages.
    return band.name.isEmpty() ? bandKindName(band.kind) : band.name;
}

}  // namespace

Report::Report() = default;

// error() is cleared first, so after Missing it is empty. The layout is replaced only on Loaded.
Report::LoadResult Report::loadFromFile(const QString& path)
{
    m_error.clear();
    if (!QFileInfo(path).isFile())
        return LoadResult::Missing;
    TemplateReadResult read = loadTemplateFile(path);
    if (!read.ok) {
        m_error = read.error;
        return LoadResult::Refused;
    }
    m_layout = read.report;
    return LoadResult::Loaded;
}

bool Report::saveToFile(const QString& path)
{
    m_error.clear();
    return saveTemplateFile(m_layout, path, &m_error);
}

void Report::setVariable(const QString& name, const QString& value)
{
    // The value is quoted as a literal so the expression evaluation yields it unchanged instead of
    // evaluating it.
    m_layout.setVariable(name, quoteLiteral(value));
    // A prepared report shows the value it was prepared with until it is prepared again.
}

void Report::setDataSet(const QString& name, ReportDataSet* dataSet)
{
    // A null data set removes the entry. Names are lower-cased both here and in dataSet(), so
    // lookups ignore case.
    if (dataSet)
        m_dataSets.insert(name.toLower(), dataSet);
    else
        m_dataSets.remove(name.toLower());
}

ReportDataSet* Report::dataSet(const QString& name) const
{
    return m_dataSets.value(name.toLower());
}

void Report::readDataInOrder(bool on) const
{
    // Every registered data set is told, including ones no band reads.
    for (ReportDataSet* set : m_dataSets)
        set->readInOrder(on);
}

bool Report::prepare(const QDateTime& now)
{
    // The last prepared report is dropped before checking, so any failure below leaves prepared()
    // empty.
    m_prepared = PreparedReport();
    m_error.clear();
    const ReportTemplate& t = m_layout;
    const double room = t.page.printableHeight();
    for (const ReportBand& band : t.bands) {
        // Written as a negation so that a NaN height fails both comparisons and is refused.
        if (!(band.height >= 0 && band.height <= room + kSlack)) {  // also refuses NaN
            m_error = TranFormat(QStringLiteral("ReportBandTooTall"),
                                 QStringLiteral("栏 %s 高 %s 毫米，但页面只有 %s 毫米的空间。"),
                                 {describe(band), mm(band.height), mm(room)});
            return false;
        }
    }
    const double titleH = heightOf(t.band(BandKind::ReportTitle));
    const double headerH = heightOf(t.band(BandKind::PageHeader));
    const double footerH = heightOf(t.band(BandKind::PageFooter));
    const ReportBand* data = t.band(BandKind::MasterData);
    const double dataH = data ? rowPitch(*data) : 0;
    // The title opens only the first page, but that page must hold the title, header and footer
    // together.
    if (titleH + headerH + footerH > room + kSlack) {
        m_error = TranFormat(QStringLiteral("ReportFramesTooTall"),
                             QStringLiteral("报表标题、页眉和页脚共 %s 毫米，但页面只有 %s 毫米的空间。"),
                             {mm(titleH + headerH + footerH), mm(room)});
        return false;
    }
    // The pitch (at least 1 mm) is checked here, not the band's own height.
    if (data && headerH + dataH + footerH > room + kSlack) {
        m_error = TranFormat(QStringLiteral("ReportRowTooTall"),
                             QStringLiteral("页眉、一行数据和页脚共 %s 毫米，但页面只有 %s 毫米的空间。"),
                             {mm(headerH + dataH + footerH), mm(room)});
        return false;
    }

    int rows = 0;
    // Without a master data band there are 0 rows. A band naming a data set that was never
    // registered also gets 0 rows.
    if (data) {
        if (data->dataSet.isEmpty())
            rows = 1;  // a band without data set prints once
        else if (ReportDataSet* set = dataSet(data->dataSet))
            rows = std::max(0, set->rowCount());
    }

    m_prepared.layout = t;
    m_prepared.printedAt = now;
    int row = 0;
    // A do-while loop, so even 0 rows give one page with its title, header and footer.
    do {
        const bool first = m_prepared.pages.isEmpty();
        const double used = (first ? titleH : 0) + headerH;
        const double left = room - footerH - used;
        int fit = rows - row;
        // Worked example: room 277, header 10, footer 10 and no title leave 257 mm, and floor(257
        // / 6) gives 42 rows of 6 mm. The slack lifts a quotient like 2.9999999 to 3.
        if (dataH > 0)
            fit = int(std::clamp(std::floor((left + kSlack) / dataH), 0.0, double(fit)));
        // This can only happen on the first page, where the title takes room that the earlier
        // header, row and footer check did not count.
        if (fit == 0 && row < rows) {
            m_prepared = PreparedReport();
            m_error = TranFormat(QStringLiteral("ReportRowTooTall"),
                                 QStringLiteral("页眉、一行数据和页脚共 %s 毫米，但页面只有 %s 毫米的空间。"),
                                 {mm(used + dataH + footerH), mm(room)});
            return false;
        }
        // Checked before appending, so at most kMaxPages pages are ever kept.
        if (m_prepared.pageCount() >= kMaxPages) {
            m_prepared = PreparedReport();
            m_error = TranFormat(QStringLiteral("ReportTooManyPages"), QStringLiteral("报表超过 %s 页。"),
                                 {QString::number(kMaxPages)});
            return false;
        }
        m_prepared.pages.append({row, fit, first});
        row += fit;
    } while (row < rows);
    return true;
}

// The objects are evaluated afresh from the data sets on each call, so the result reflects the
// data sets as they are now.
QList<PlacedItem> Report::composePage(int pageIndex) const
{
    QList<PlacedItem> items;
    if (pageIndex < 0 || pageIndex >= m_prepared.pageCount())
        return items;
    const PreparedReport& p = m_prepared;
    const ReportTemplate& t = p.layout;
    const PageSlice& slice = p.pages[pageIndex];

    ExpressionContext context;
    context.printedAt = p.printedAt;
    context.page = pageIndex + 1;
    context.totalPages = p.pageCount();
    // Captured by reference by the field lambda; it is moved to each row before that row's objects
    // are placed.
    int currentRow = slice.firstRow;
    // Rows name the same data set again and again: the last one found is kept.
    QString lastSet;
    ReportDataSet* lastData = nullptr;
    context.field = [this, &currentRow, &lastSet, &lastData](const QString& set, const QString& field,
                                                           QString& text) {
        // The cache compares the set name exactly. A name that found nothing is looked up again
        // each time, because lastData stays null.
        if (!lastData || set != lastSet) {
            lastSet = set;
            lastData = dataSet(set);
        }
        return lastData && lastData->text(currentRow, field, text);
    };
    // By hash: a template may hold many variables. The first of a name wins, as in the template.
    QHash<QString, QString> variables;
    variables.reserve(t.variables.size());
    for (const ReportVariable& v : t.variables) {
        // Keys are case-folded, and a later variable of the same name is skipped.
        const QString key = v.name.toCaseFolded();
        if (!variables.contains(key))
            variables.insert(key, v.value);
    }
    context.variable = [&variables](const QString& name, QString& expression) {
        const auto found = variables.constFind(name.toCaseFolded());
        if (found == variables.cend())
            return false;
        expression = *found;
        return true;
    };

    // One budget for the whole page. Once it is negative, this and every later band places nothing
    // more.
    qsizetype workLeft = kMaxPageWork;
    auto place = [&](const ReportBand& band, double top) {
        for (const ReportObject& o : band.objects) {
            if (workLeft < 0)
                return;
            PlacedItem item;
            item.kind = o.kind;
            item.rect = o.rect.translated(t.page.left, top);
            workLeft -= kObjectWork;
            if (o.kind == ObjectKind::Text) {
                // expandText also draws from the budget through the pointer.
                workLeft -= o.text.size();  // the text is copied around its expressions
                item.text = expandText(o.text, context, &workLeft);
            }
            // The object that used up the budget is still appended, as a text object showing the
            // error, even when it was not a text object.
            if (workLeft < 0) {
                item.kind = ObjectKind::Text;
                item.text = TranFormat(QStringLiteral("ReportExprError"), QStringLiteral("[错误：%s]"),
                                       {TranFormat(QStringLiteral("ReportPageTooFull"),
                                                   QStringLiteral("页面的内容超过 %s 个字符"),
                                                   {QString::number(kMaxPageWork)})});
            }
            item.font = o.font;
            item.hAlign = o.hAlign;
            item.vAlign = o.vAlign;
            item.frame = o.frame;
            item.lineWidth = o.lineWidth;
            items.append(item);
        }
    };

    double y = t.page.top;
    // Before the data rows, currentRow is still the page's first row, so fields and the line
    // number in the title and header read that row (the line counts from 1).
    context.line = slice.firstRow + 1;
    if (slice.title) {
        if (const ReportBand* b = t.band(BandKind::ReportTitle)) {
            place(*b, y);
            y += b->height;
        }
    }
    if (const ReportBand* b = t.band(BandKind::PageHeader)) {
        place(*b, y);
        y += b->height;
    }
    if (const ReportBand* b = t.band(BandKind::MasterData)) {
        for (int i = 0; i < slice.rowCount; ++i) {
            currentRow = slice.firstRow + i;
            context.line = currentRow + 1;
            place(*b, y);
            // Advances by the pitch, as prepare() counted, not by the band's own height.
            y += rowPitch(*b);
        }
    }
    if (const ReportBand* b = t.band(BandKind::PageFooter)) {
        // The footer keeps to the bottom of the page; fields in it read the page's last row.
        currentRow = std::max(slice.firstRow, slice.firstRow + slice.rowCount - 1);
        context.line = currentRow + 1;
        // Placed from the paper's bottom margin, whatever y has reached.
        place(*b, t.page.height - t.page.bottom - b->height);
    }
    return items;
}

bool Report::findNext(const QString& needle, int& page, int& item) const
{
    if (needle.isEmpty())
        return false;
    // Each page from the starting one on is composed in full, so a search costs more the further
    // its match lies. A negative page starts at page 0 with its first object.
    for (int p = std::max(page, 0); p < m_prepared.pageCount(); ++p) {
        const QList<PlacedItem> items = composePage(p);
        for (int i = p == page ? item + 1 : 0; i < items.size(); ++i) {
            if (items[i].kind == ObjectKind::Text && items[i].text.contains(needle, Qt::CaseInsensitive)) {
                page = p;
                item = i;
                return true;
            }
        }
    }
    return false;
}

}  // namespace report

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/builtinlayouts.h"

#include "common/tranlang.h"
#include "ringdesk/features/reports/reportexpression.h"

namespace report {

namespace {

// Positions and widths are in the band's units, within kBandWidth; content decides whether the
// cell shows a field or an expression.
struct Column {
    double left;
    double width;
    const char* captionKey;  // the caption's key in the language file
    const char* caption;     // null: no caption
    const char* content;  // a field name, or an expression in brackets
};

// Every line spans this full width, and the title and page-number texts use it too.
constexpr double kBandWidth = 190;
constexpr double kRowFontSize = 9;

// Builds a text object in the given box, using the row font size unless another is given.
ReportObject text(const QString& name, QRectF rect, const QString& content, double size = kRowFontSize)
{
    ReportObject o;
    o.name = name;
    o.rect = rect;
    o.text = content;
    o.font.size = size;
    return o;
}

// A zero-height box across the band's width draws a horizontal line at top.
ReportObject line(const QString& name, double top)
{
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.name = name;
    o.rect = QRectF(0, top, kBandWidth, 0);
    return o;
}

ReportTemplate listLayout(const QString& title, const Column* columns, int count)
{
    ReportTemplate t;
    // One counter names every text object in creation order: heading Memo1, stamp Memo2, then each
    // column's caption (if any) before its cell, and the page numbers last.
    int memo = 0;
    const auto next = [&memo] { return QStringLiteral("Memo%1").arg(++memo); };

    ReportBand titleBand{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 8, {}, {}};
    ReportObject heading = text(next(), QRectF(0, 0, kBandWidth, 8), title, 16);
    heading.font.bold = true;
    heading.hAlign = HAlign::Center;
    titleBand.objects << heading;
    // The date and time sit in the last 60 units on the right, over the centred heading's box.
    ReportObject stamp = text(next(), QRectF(kBandWidth - 60, 0, 60, 8), QStringLiteral("[Date]  [Time]"));
    stamp.hAlign = HAlign::Right;
    titleBand.objects << stamp;

    ReportBand header{BandKind::PageHeader, QStringLiteral("PageHeader1"), 6, {}, {}};
    // The data band reads its rows from the dataset named kDataSetName.
    ReportBand data{BandKind::MasterData, QStringLiteral("MasterData1"), 6, kDataSetName, {}};
    for (int i = 0; i < count; ++i) {
        const Column& c = columns[i];
        // A column without a caption still gets its data cell, so the header simply leaves that
        // space empty.
        if (c.caption) {
            ReportObject caption = text(next(), QRectF(c.left, 0, c.width, 6),
                                        TranText(QLatin1String(c.captionKey), QString::fromUtf8(c.caption)));
            caption.font.bold = true;
            header.objects << caption;
        }
        const QString content = QString::fromUtf8(c.content);
        // Content already in brackets, such as "[Line]", is used as it is; a bare field name such
        // as "Tele" is wrapped as a field reference on kDataSetName.
        ReportObject cell =
            text(next(), QRectF(c.left, 0, c.width, 6),
                 content.startsWith(u'[') ? content : u'[' + fieldReference(kDataSetName, content) + u']');
        // A whole date-time ("yyyy-mm-dd hh:nn:ss") fits the 30 mm column on one line at 8 points.
        if (content == QLatin1String("CTime"))
            cell.font.size = 8;
        data.objects << cell;
    }
    // At the header's bottom edge (its height is 6), under the captions.
    header.objects << line(QStringLiteral("Line1"), 6);

    ReportBand footer{BandKind::PageFooter, QStringLiteral("PageFooter1"), 6, {}, {}};
    // At the footer's top, above the page numbers.
    footer.objects << line(QStringLiteral("Line2"), 0);
    ReportObject pages = text(next(), QRectF(0, 0, kBandWidth, 6), QStringLiteral("[Page] / [TotalPages#]"));
    pages.hAlign = HAlign::Center;
    footer.objects << pages;

    // Bands in order: title, page header, data, page footer.
    t.bands = {titleBand, header, data, footer};
    return t;
}

}  // namespace

ReportTemplate callListLayout()
{
    // Built once; the last column ends at 158 + 30 = 188, inside the 190-unit band, and the first
    // column has no caption.
    static const Column columns[] = {
        {0.2, 8, nullptr, nullptr, "[Line]"},
        {9.9, 25, "ReportCaptionCaller", "来电号码", "Tele"},
        {37, 25, "ReportCaptionName", "名称", "User"},
        {64, 50, "ReportCaptionPhone", "电话号码", "Tele1"},
        {116, 40, "ReportCaptionRemark", "备注", "Rema"},
        {158, 30, "ReportCaptionCallDate", "来电日期", "CTime"},
    };
    // Translated when the layout is made: a template saved from it keeps the language it was saved in.
    ReportTemplate t = listLayout(TranText(QStringLiteral("ReportTitleCalls"), QStringLiteral("来电查询")),
                                  columns, int(std::size(columns)));
    // Declares the variable with an empty value in the template.
    t.setVariable(QStringLiteral("QueryCondition"), QString());
    return t;
}

ReportTemplate contactListLayout()
{
    static const Column columns[] = {
        {1.5, 10, "ReportCaptionNumber", "序号", "[Line#]"}, {14, 28, "ReportCaptionName", "名称", "User"},
        {44, 55, "ReportCaptionPhone", "电话号码", "Tele1"}, {101, 55, "ReportCaptionRemark", "备注", "Rema"},
        {158, 30, "ReportCaptionGroup", "分组", "Grp"},
    };
    ReportTemplate t = listLayout(TranText(QStringLiteral("ReportTitleContacts"), QStringLiteral("通讯录")),
                                  columns, int(std::size(columns)));
    // The contact list's variable has a different name and value from the call list's.
    t.setVariable(QStringLiteral("查询条件"), QStringLiteral("''"));
    return t;
}

ReportTemplate emptyLayout()
{
    // A default-constructed template with no bands.
    return ReportTemplate();
}

}  // namespace report

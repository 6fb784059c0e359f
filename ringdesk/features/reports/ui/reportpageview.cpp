// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/ui/reportpageview.h"

#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportpainter.h"

#include <QPainter>

namespace {
// The border is added on both sides by sizeHint, and pageRect never places the page closer than
// this to the left or top edge.
constexpr int kBorder = 12;  // grey around the page, px
}

// The view keeps a reference to the report, so the report must outlive it. The mid-grey window
// colour, filled in automatically, is the backdrop around the sheet.
ReportPageView::ReportPageView(const report::Report& report, QWidget* parent)
    : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("PageView"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

// The mark is cleared because it indexes the item list composed for the previous page. The page is
// not range-checked here; paintEvent then draws a blank sheet.
void ReportPageView::setPage(int page)
{
    m_page = page;
    m_marked = -1;
    update();
}

// The widget resizes itself to its new sizeHint so that a scrolling parent sees the whole page at
// the new zoom.
void ReportPageView::setZoom(double zoom)
{
    m_zoom = zoom;
    updateGeometry();
    resize(sizeHint());
    update();
}

void ReportPageView::setMarkedItem(int item)
{
    m_marked = item;
    update();
}

// Logical DPI divided by 25.4 mm per inch; at 96 dpi one millimetre is about 3.78 px.
double ReportPageView::pixelsPerMm() const
{
    return logicalDpiX() / 25.4;
}

QRect ReportPageView::pageRect() const
{
    // Before anything is prepared, the template's page format is used, so a blank sheet of the
    // right size still shows. For a 210 mm page at 96 dpi and zoom 1 the width is 794 px. In a
    // 1000 px widget x is (1000-794)/2 = 103; in a 600 px widget it is clamped to 12.
    const report::PageFormat& page =
        m_report.prepared().isEmpty() ? m_report.layout().page : m_report.prepared().layout.page;
    const double scale = pixelsPerMm() * m_zoom;
    const QSize size(qRound(page.width * scale), qRound(page.height * scale));
    const int x = std::max(kBorder, (width() - size.width()) / 2);
    return QRect(QPoint(x, kBorder), size);
}

QSize ReportPageView::sizeHint() const
{
    // Same choice of format as pageRect, plus the border on both sides; A4 portrait at 96 dpi and
    // zoom 1 gives 818 x 1147.
    const report::PageFormat& page =
        m_report.prepared().isEmpty() ? m_report.layout().page : m_report.prepared().layout.page;
    const double scale = pixelsPerMm() * m_zoom;
    return QSize(qRound(page.width * scale) + 2 * kBorder, qRound(page.height * scale) + 2 * kBorder);
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = pageRect();
    // The shadow is drawn first, 3 px down and right, so the white sheet covers all of it but the
    // offset edge.
    painter.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
    painter.fillRect(r, Qt::white);
    if (m_page < 0 || m_page >= m_report.prepared().pageCount())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on, coordinates start at the sheet's top-left corner and are clipped to it, so
    // item rectangles in millimetres times scale land on the page.
    painter.translate(r.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), r.size()));
    const double scale = pixelsPerMm() * m_zoom;
    // Items are composed again on every paint. The highlight is filled before the items are drawn
    // so that they stay readable on top of it.
    const QList<report::PlacedItem> items = m_report.composePage(m_page);
    if (m_marked >= 0 && m_marked < items.size()) {
        const QRectF mm = items[m_marked].rect;
        painter.fillRect(QRectF(mm.left() * scale, mm.top() * scale, mm.width() * scale, mm.height() * scale),
                         QColor(255, 230, 80));
    }
    report::paintItems(painter, items, scale);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/reporttemplate.h"

#include <QDateTime>
#include <QList>

// A prepared report: the layout it was prepared from, the moment of preparing and which rows fall on
// which page. Objects are evaluated again each time a page is drawn, so a prepared report of 100,000
// rows holds only the page breaks, not the texts.
namespace report {

struct PageSlice {
    int firstRow = 0;
    int rowCount = 0;
    bool title = false;  // the report title opens this page
};

struct PreparedReport {
    ReportTemplate layout;
    QDateTime printedAt;
    QList<PageSlice> pages;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }
};

// One object of one page, evaluated and placed in millimetres from the paper's top-left corner.
struct PlacedItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    int frame = 0;
    double lineWidth = 0.2;
};

}  // namespace report

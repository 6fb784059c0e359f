// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace report {
class Report;
}

// One prepared page drawn on screen at a zoom, on grey with a shadow; one object may be marked (a
// find result).
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(const report::Report& report, QWidget* parent = nullptr);

    void setPage(int page);
    int page() const { return m_page; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void setMarkedItem(int item);
    int markedItem() const { return m_marked; }
    // Screen pixels per millimetre at zoom 1.
    double pixelsPerMm() const;
    // The page's rectangle within the widget.
    QRect pageRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const report::Report& m_report;
    int m_page = 0;
    double m_zoom = 1;
    int m_marked = -1;
};

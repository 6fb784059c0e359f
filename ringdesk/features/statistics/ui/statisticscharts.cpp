// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/ui/statisticscharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QHorizontalBarSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>

namespace statcharts {

namespace {

// Shared base for every chart. The legend starts hidden; the pies and the operator chart turn it
// on again.
QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);  // the figures show at once
    chart->legend()->setVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

// The range is at least 0 to 1, so an all-zero series still has an axis. applyNiceNumbers may
// widen it to round steps, and %d keeps the labels whole.
QValueAxis* countAxis(int most)
{
    auto* axis = new QValueAxis;
    axis->setRange(0, std::max(most, 1));
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->applyNiceNumbers();
    return axis;
}

// Negative values count as zero in the total, and slices of zero or less are left out. So 30
// handled and 10 not handled give "75%" and "25%" with legend texts "已处理 30" and "未处理 10". With
// nothing above zero, no slice is added and no division happens.
QChart* pie(const QString& title, const QList<QPair<QString, int>>& slices)
{
    QChart* chart = newChart(title);
    auto* series = new QPieSeries;
    double total = 0;
    for (const auto& slice : slices)
        total += std::max(slice.second, 0);
    QStringList legendTexts;
    for (const auto& [label, value] : slices) {
        if (value <= 0)
            continue;
        // The slice shows its share, the legend its label and count: long counts beside a slice
        // were cut off at the chart's edge.
        QPieSlice* slice = series->append(QStringLiteral("%1%").arg(qRound(100.0 * value / total)), value);
        slice->setLabelVisible(true);
        legendTexts << QStringLiteral("%1 %2").arg(label).arg(value);
    }
    chart->addSeries(series);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    // Markers and legend texts match by index because both skip the same slices.
    for (qsizetype i = 0; i < markers.size() && i < legendTexts.size(); ++i)
        markers[i]->setLabel(legendTexts[i]);
    return chart;
}

}  // namespace

QChart* hourChart(const CallStatistics& s, const Text& text)
{
    QChart* chart = newChart(text(QStringLiteral("StatCallsPerHour"), QStringLiteral("每小时来电")));
    auto* set = new QBarSet(text(QStringLiteral("StatCalls"), QStringLiteral("来电")));
    int most = 0;
    for (int h = 0; h < 24; ++h) {
        *set << s.perHour[size_t(h)];
        most = std::max(most, s.perHour[size_t(h)]);
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    // Bar i stands at x = i; a label every third hour fits any width (24 labels were elided).
    auto* x = new QValueAxis;
    // Bar i sits at x = i, so a half-unit margin keeps bars 0 and 23 whole. Anchor 0 and interval
    // 3 label 0, 3, … 21.
    x->setRange(-0.5, 23.5);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(3);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QValueAxis* y = countAxis(most);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

QChart* dayChart(const CallStatistics& s, const Text& text)
{
    QChart* chart = newChart(text(QStringLiteral("StatCallsPerDay"), QStringLiteral("每日来电")));
    auto* series = new QLineSeries;
    int most = 0;
    // One point for each day from `from` to `to` inclusive. A day with no entry in perDay gets 0,
    // so days without calls still show. An invalid `from` gives no points.
    for (QDate day = s.from; day.isValid() && day <= s.to; day = day.addDays(1)) {
        const int calls = s.perDay.value(day);
        most = std::max(most, calls);
        series->append(double(day.startOfDay().toMSecsSinceEpoch()), calls);
    }
    // Points are drawn only for spans shorter than 62 days.
    series->setPointsVisible(s.from.daysTo(s.to) < 62);
    chart->addSeries(series);
    auto* x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MM-dd"));
    // Ticks on whole days only (a tick between days printed the day before it, so dates seemed
    // skipped): a step of whole days, the range widened to a whole number of steps.
    const int days = std::max(1, int(s.from.daysTo(s.to)));
    // Step is days/7 rounded up, so there are at most seven intervals. For 10 days: step 2 and 5
    // ticks, an axis of 10 days. For 31 days: step 5 and 7 ticks, widened to 35 days. A one-day
    // span gives step 1 with 2 tick marks.
    const int step = (days + 6) / 7;
    const int ticks = (days + step - 1) / step;
    x->setRange(s.from.startOfDay(), s.from.addDays(qint64(ticks) * step).startOfDay());
    x->setTickCount(ticks + 1);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QValueAxis* y = countAxis(most);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

QChart* handledChart(const CallStatistics& s, const Text& text)
{
    return pie(text(QStringLiteral("StatHandling"), QStringLiteral("处理情况")),
               {{text(QStringLiteral("StatHandled"), QStringLiteral("已处理")), s.handled},
                {text(QStringLiteral("StatNotHandled"), QStringLiteral("未处理")), s.notHandled()}});
}

QChart* callerChart(const CallStatistics& s, const Text& text)
{
    return pie(text(QStringLiteral("StatCallers"), QStringLiteral("新老来电")),
               {{text(QStringLiteral("StatKnownCallers"), QStringLiteral("老客户")), s.known},
                {text(QStringLiteral("StatNewCallers"), QStringLiteral("新来电")), s.unknown()}});
}

QChart* operatorChart(const CallStatistics& s, const Text& text)
{
    QChart* chart = newChart(text(QStringLiteral("StatOperators"), QStringLiteral("接线员处理来电")));
    auto* calls = new QBarSet(text(QStringLiteral("StatCalls"), QStringLiteral("来电")));
    auto* handled = new QBarSet(text(QStringLiteral("StatHandled"), QStringLiteral("已处理")));
    QStringList names;
    int most = 0;
    // The busiest at the top: horizontal bars fill from the bottom.
    const qsizetype shown = std::min<qsizetype>(s.operators.size(), 10);
    for (qsizetype i = shown - 1; i >= 0; --i) {
        const PersonCount& p = s.operators[i];
        *calls << p.calls;
        *handled << p.handled;
        most = std::max(most, p.calls);
        names << p.name;
    }
    auto* series = new QHorizontalBarSeries;
    series->append(calls);
    series->append(handled);
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    // With no operators the axis gets one empty category, so the chart still has an axis to draw.
    y->append(names.isEmpty() ? QStringList{QString()} : names);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    QValueAxis* x = countAxis(most);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

bool savePng(QChartView* view, const QString& path)
{
    // Twice the view's pixels at a device pixel ratio of 2, so the view renders at its on-screen
    // layout with double detail. The white fill gives the image a background.
    QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(&painter);
    painter.end();
    return image.save(path, "PNG");
}

bool savePdf(QChartView* view, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setTitle(view->chart()->title());
    paintPages({view}, writer);
    // Success is judged by whether the file exists after painting.
    return QFileInfo::exists(path);
}

void paintPages(const QList<QChartView*>& views, QPagedPaintDevice& device)
{
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    bool first = true;
    for (QChartView* view : views) {
        if (!first)
            device.newPage();
        first = false;
        // Scaled to the page, keeping the chart's proportions as on screen.
        const QRect page = painter.viewport();
        QSizeF size = view->size();
        size.scale(page.size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF(page.x() + (page.width() - size.width()) / 2, page.y()), size);
        view->render(&painter, target);
    }
}

}  // namespace statcharts

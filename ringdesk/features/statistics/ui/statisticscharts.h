// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/statistics/callstatistics.h"

#include <QList>
#include <QString>
#include <functional>

class QChart;
class QChartView;
class QPagedPaintDevice;
class QPainter;

// The charts of the statistics window built from the figures; texts come translated from `text`.
namespace statcharts {

using Text = std::function<QString(const QString& key, const QString& def)>;

QChart* hourChart(const CallStatistics& s, const Text& text);
QChart* dayChart(const CallStatistics& s, const Text& text);
QChart* handledChart(const CallStatistics& s, const Text& text);
QChart* callerChart(const CallStatistics& s, const Text& text);  // known and new callers
QChart* operatorChart(const CallStatistics& s, const Text& text);

// A chart as a picture (its size on screen, twice as many pixels) or as a one-page PDF.
bool savePng(QChartView* view, const QString& path);
bool savePdf(QChartView* view, const QString& path);
// Every chart on its own page of the device (a printer or a PDF writer).
void paintPages(const QList<QChartView*>& views, QPagedPaintDevice& device);

}  // namespace statcharts

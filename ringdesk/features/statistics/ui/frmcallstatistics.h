// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/statistics/callstatistics.h"
#include "ringdesk/features/statistics/statisticsrange.h"

#include <QDialog>
#include <functional>
#include <memory>

class BackgroundTopCallers;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;
class QTabWidget;
class TdmTele;
class TTranslateLanguage;

// What the statistics window asks of the main window.
struct StatisticsHooks {
    // Shows a stored call (by its ID) with its caller in the main window.
    std::function<void(const QString& callId)> showCall;
};

// 来电统计: the calls of a range of days in charts, the twenty most frequent callers in a table; each
// chart to PNG or PDF, the tables to a workbook, everything to the printer.
class TfrmCallStatistics : public QDialog {
    Q_OBJECT
public:
    TfrmCallStatistics(TdmTele& dm, StatisticsHooks hooks = {}, QWidget* parent = nullptr);
    ~TfrmCallStatistics() override;

    // Counts the range again and redraws; false (with the reason in the summary line) on a failure.
    bool refresh();
    void setRange(StatisticsRange range, const DayRange& chosen = {});

    // Replaceable for tests: the clock and the save dialog (caption, filter) -> path or empty.
    std::function<QDate()> today;
    std::function<QString(const QString& caption, const QString& filter)> chooseFile;

    const CallStatistics& statistics() const { return m_stats; }
    QList<QChartView*> chartViews() const { return m_views; }
    QTableWidget* topCallers() const { return gridTopCallers; }
    void openTopCaller(int row);
    bool exportChart(QChartView* view, const QString& path);  // by the extension: .pdf or PNG
    bool exportTables(const QString& path);
    void printCharts();

    TTranslateLanguage* TL = nullptr;

private:
    QString text(const QString& key, const QString& def) const;
    QString textOf(const QString& key, const QString& def) const;
    void buildCharts();
    void fillTopCallers();
    void chartMenu(QChartView* view, const QPoint& at);
    void exportTablesCommand();

    TdmTele& m_dm;
    StatisticsHooks m_hooks;
    CallStatistics m_stats;
    std::unique_ptr<BackgroundTopCallers> m_topCallers;
    QList<QChartView*> m_views;
    QComboBox* cbRange = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QLabel* lblSummary = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTableWidget* gridTopCallers = nullptr;
};

// Opens the window (not modal: the main window stays usable beside it).
void OpenCallStatistics(TdmTele& dm, StatisticsHooks hooks, QWidget* owner);

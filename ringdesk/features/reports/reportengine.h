// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/preparedreport.h"
#include "ringdesk/features/reports/reporttemplate.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

namespace report {

class ReportDataSet;

// A report as the windows use it: a template with its file name, the data sets it reads by name,
// its variables, and the pages it was last prepared into.
class Report {
public:
    Report();

    ReportTemplate& layout() { return m_layout; }
    const ReportTemplate& layout() const { return m_layout; }
    void setLayout(const ReportTemplate& layout) { m_layout = layout; }

    // The template's path; set even when no file is there, so that saving writes it.
    void setFileName(const QString& path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }

    enum class LoadResult { Loaded, Missing, Refused };
    // Loads the file when it exists. Missing: the layout stays as it was (a built-in one). Refused:
    // the file is not a template; the layout stays and error() says why.
    LoadResult loadFromFile(const QString& path);
    bool saveToFile(const QString& path);
    QString error() const { return m_error; }

    // A variable as plain text: it arrives in the printout exactly as given.
    void setVariable(const QString& name, const QString& value);
    // The data set a master data band names; not owned, it must outlive the prepared pages.
    void setDataSet(const QString& name, ReportDataSet* dataSet);
    ReportDataSet* dataSet(const QString& name) const;
    // Tells the data sets that pages are about to be drawn from the first to the last (on) or that
    // this is over (off); see ReportDataSet::readInOrder.
    void readDataInOrder(bool on) const;

    // Lays the rows out on pages, dropping the last prepared report. False with error() when the
    // bands cannot fit on a page or the report would pass 100,000 pages. Rows of data are at least
    // 1 mm high. `now` is the moment [Date] and [Time] show.
    bool prepare(const QDateTime& now = QDateTime::currentDateTime());
    const PreparedReport& prepared() const { return m_prepared; }
    void clearPrepared() { m_prepared = PreparedReport(); }

    // The evaluated objects of a prepared page (from 0). A page's objects and texts take 8 Mi
    // characters at most; past that the error shows where the next object stands, and the page ends.
    QList<PlacedItem> composePage(int page) const;

    // The next text object, after (page, item), whose text holds `needle` (without regard to case);
    // item -1 starts at the top of the page. False when there is none up to the last page.
    bool findNext(const QString& needle, int& page, int& item) const;

private:
    ReportTemplate m_layout;
    QString m_fileName;
    QString m_error;
    QHash<QString, ReportDataSet*> m_dataSets;  // by lower-case name
    PreparedReport m_prepared;
};

}  // namespace report

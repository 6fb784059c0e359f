// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/importfile.h"

// What the workbook and text imports share: field look-up, writing records in batches, and the
// messages that say where an import stopped.
namespace sheets::detail {

const Field* fieldNamed(const QVector<Field>& fields, const QString& name);
// The fields a file without matching headings fills, in order.
QStringList defaultFields(const Grid& grid, const QVector<Field>& fields);

// Gathers records and writes kRowsPerCommit of them at a time, each batch in or out as a whole; the
// outcome counts only durable records. When the database refuses a batch, its halves are written
// again until the refused record is found: the records before it stay, and the file row it came from
// is known.
class Batch {
public:
    Batch(ImportTarget& target, ImportOutcome& out, QString keyField)
        : m_target(target), m_out(out), m_keyField(std::move(keyField))
    {
    }
    // Adds the record of a file row; false when writing failed (failedRow() names the row).
    bool add(ImportRecord record, qint64 fileRow);
    // Writes what is gathered.
    bool flush();
    qint64 failedRow() const { return m_failedRow; }

private:
    bool write(qsizetype from, qsizetype to);

    ImportTarget& m_target;
    ImportOutcome& m_out;
    QString m_keyField;
    QVector<ImportRecord> m_records;
    QVector<qint64> m_fileRows;
    qint64 m_failedRow = 0;
};

QString stoppedAt(const ImportOutcome& out, qint64 row, const QString& column, const QString& field,
                  const QString& reason);
QString storeFailed(const ImportOutcome& out, qint64 row, const QString& reason);
QString unreadable(const QString& path, const QString& reason);
bool tick(const Progress& progress, qint64 done);

// Lines one at a time, without their ends; false after the last.
using NextLine = std::function<bool(QString& line)>;
// The text import over lines from any source (the first holds the headings).
ImportOutcome importLines(const NextLine& nextLine, ImportTarget& target, const Grid& grid,
                          const Progress& progress);

}  // namespace sheets::detail

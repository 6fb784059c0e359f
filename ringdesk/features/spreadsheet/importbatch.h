#pragma once

#include "ringdesk/features/spreadsheet/importfile.h"

// What the workbook and text imports share: field look-up, counting and committing in batches, and
// the messages that say where an import stopped.
namespace sheets::detail {

const Field* fieldNamed(const QVector<Field>& fields, const QString& name);
// The fields a file without matching headings fills, in order.
QStringList defaultFields(const Grid& grid, const QVector<Field>& fields);

// Counts stored records and commits them in batches; the outcome counts only durable ones.
class Batch {
public:
    Batch(ImportTarget& target, ImportOutcome& out) : m_target(target), m_out(out) {}
    bool store(const QVector<QPair<QString, QVariant>>& values, const QString& keyField, const QString& key);
    bool commit();

private:
    ImportTarget& m_target;
    ImportOutcome& m_out;
    qint64 m_added = 0;
    qint64 m_updated = 0;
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

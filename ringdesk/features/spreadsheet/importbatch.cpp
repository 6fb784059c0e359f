// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/importbatch.h"

#include "common/tranlang.h"

namespace sheets::detail {

const Field* fieldNamed(const QVector<Field>& fields, const QString& name)
{
    // Compared without case; the first match in field order wins, and null means the table has no
    // such field.
    for (const Field& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList defaultFields(const Grid& grid, const QVector<Field>& fields)
{
    // With a grid, its columns' fields in grid order; without one, the table's fields in their
    // order.
    QStringList names;
    if (!grid.isEmpty()) {
        for (const GridColumn& c : grid)
            names << c.field;
    } else {
        for (const Field& f : fields)
            names << f.name;
    }
    return names;
}

bool Batch::add(ImportRecord record, qint64 fileRow)
{
    m_records.append(std::move(record));
    m_fileRows.append(fileRow);
    // Each record keeps its file row; the add that brings the batch to kRowsPerCommit records
    // writes and clears it, and its result is the write's.
    return m_records.size() < kRowsPerCommit || flush();
}

bool Batch::flush()
{
    // The batch is cleared even when writing fails; failedRow() keeps the refused row.
    const bool ok = write(0, m_records.size());
    m_records.clear();
    m_fileRows.clear();
    return ok;
}

bool Batch::write(qsizetype from, qsizetype to)
{
    // An empty range writes nothing and succeeds, so flushing an empty batch is true.
    if (from >= to)
        return true;
    qint64 added = 0, updated = 0;
    // The whole batch is passed as it is, without copying it through mid().
    const bool whole = from == 0 && to == m_records.size();
    // Counts grow only when the range went in and was committed as one step.
    if (m_target.storeAll(whole ? m_records : m_records.mid(from, to - from), m_keyField, &added, &updated)) {
        m_out.added += added;
        m_out.updated += updated;
        return true;
    }
    if (to - from == 1) {
        m_failedRow = m_fileRows[from];
        return false;
    }
    // Halves in order: the refused record is in the first half that fails, and all before it is in.
    const qsizetype middle = from + (to - from) / 2;
    // With 8 records and the fifth refused: [0,8) fails, [0,4) goes in, [4,6) fails, [4,5) fails
    // alone and names its row. && leaves [5,8) unwritten.
    return write(from, middle) && write(middle, to);
}

QString stoppedAt(const ImportOutcome& out, qint64 row, const QString& column, const QString& field,
                  const QString& reason)
{
    return TranFormat(QStringLiteral("ImportStopped"),
                      QStringLiteral("导入在文件第 %s 行、第 %s 列（字段 %s）处停止：%s。\n"
                                     "此前已导入的 %s 条新记录和 %s 条更新保留在数据库中。"),
                      {QString::number(row), column, field, reason, QString::number(out.added),
                       QString::number(out.updated)});
}

QString storeFailed(const ImportOutcome& out, qint64 row, const QString& reason)
{
    return TranFormat(QStringLiteral("ImportStoreFailed"),
                      QStringLiteral("导入在文件第 %s 行处停止，数据库没有接受这条记录：%s。\n"
                                     "此前已导入的 %s 条新记录和 %s 条更新保留在数据库中。"),
                      {QString::number(row), reason, QString::number(out.added), QString::number(out.updated)});
}

QString unreadable(const QString& path, const QString& reason)
{
    return TranFormat(QStringLiteral("ImportUnreadable"), QStringLiteral("无法读取文件 %s：%s。没有导入任何数据。"),
                      {path, reason});
}

bool tick(const Progress& progress, qint64 done)
{
    // The import does not know how many rows will come, so the total is -1.
    return !progress || progress(done, -1);
}

}  // namespace sheets::detail

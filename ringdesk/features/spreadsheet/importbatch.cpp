#include "ringdesk/features/spreadsheet/importbatch.h"

#include "common/tranlang.h"

namespace sheets::detail {

const Field* fieldNamed(const QVector<Field>& fields, const QString& name)
{
    for (const Field& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList defaultFields(const Grid& grid, const QVector<Field>& fields)
{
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

bool Batch::store(const QVector<QPair<QString, QVariant>>& values, const QString& keyField, const QString& key)
{
    bool updated = false;
    if (!m_target.store(values, keyField, key, &updated)) {
        m_added = m_updated = 0;
        return false;
    }
    ++(updated ? m_updated : m_added);
    if (m_added + m_updated >= kRowsPerCommit)
        return commit();
    return true;
}

bool Batch::commit()
{
    if (!m_target.commit()) {
        m_added = m_updated = 0;
        return false;
    }
    m_out.added += m_added;
    m_out.updated += m_updated;
    m_added = m_updated = 0;
    return true;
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
    return !progress || progress(done, -1);
}

}  // namespace sheets::detail

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QHash>

// A result and an import target in memory, for the rules that need no database.
namespace fixtures {

class VectorTable : public sheets::TableReader {
public:
    VectorTable(QVector<sheets::Field> fields, QVector<QVector<QVariant>> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }
    QVector<sheets::Field> fields() const override { return m_fields; }
    qint64 count() const override { return m_rows.size(); }
    bool rewind() override
    {
        m_next = 0;
        return true;
    }
    bool next(QVector<QVariant>& values) override
    {
        if (m_next >= m_rows.size())
            return false;
        values = m_rows[m_next++];
        return true;
    }
    QString error() const override { return {}; }

private:
    QVector<sheets::Field> m_fields;
    QVector<QVector<QVariant>> m_rows;
    int m_next = 0;
};

// Records as field -> value maps; committed ones survive a failed store. A record holding the text
// `refuse` is refused, as a database refuses a value it does not take.
class MemoryTarget : public sheets::ImportTarget {
public:
    explicit MemoryTarget(QVector<sheets::Field> fields) : m_fields(std::move(fields)) {}
    QVector<sheets::Field> fields() const override { return m_fields; }
    bool store(const QVector<QPair<QString, QVariant>>& values, const QString& keyField, const QString& key,
               bool* updated) override
    {
        for (const auto& [field, value] : values)
            if (!refuse.isEmpty() && value.toString() == refuse) {
                pending = records;
                return false;
            }
        *updated = false;
        int index = -1;
        if (!keyField.isEmpty() && !key.isEmpty())
            for (int i = 0; i < pending.size() && index < 0; ++i)
                if (pending[i].value(keyField).toString() == key)
                    index = i;
        if (index < 0) {
            pending.append(QHash<QString, QVariant>());
            index = int(pending.size()) - 1;
        } else {
            *updated = true;
        }
        for (const auto& [field, value] : values)
            pending[index][field] = value;
        return true;
    }
    bool commit() override
    {
        records = pending;
        return true;
    }
    QString error() const override { return QStringLiteral("refused"); }

    QVector<QHash<QString, QVariant>> records;  // durable
    QVector<QHash<QString, QVariant>> pending;  // including what is not committed yet
    QString refuse;

private:
    QVector<sheets::Field> m_fields;
};

}  // namespace fixtures

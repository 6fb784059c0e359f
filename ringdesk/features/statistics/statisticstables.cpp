// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/statisticstables.h"

namespace {

// Hands a StatisticsTable's rows to sheets::exportFile one at a time. It keeps only a reference,
// so the table must outlive the reader, as it does in exportTable.
class RowsReader : public sheets::TableReader {
public:
    explicit RowsReader(const StatisticsTable& table) : m_table(table) {}
    QVector<sheets::Field> fields() const override { return m_table.fields; }
    qint64 count() const override { return m_table.rows.size(); }
    bool rewind() override
    {
        m_next = 0;
        return true;
    }
    bool next(QVector<QVariant>& values) override
    {
        if (m_next >= m_table.rows.size())
            return false;
        // Copies the row and moves on; past the last row next keeps returning false until rewind.
        values = m_table.rows[m_next++];
        return true;
    }
    QString error() const override { return {}; }

private:
    const StatisticsTable& m_table;
    qsizetype m_next = 0;
};

// Columns named c0, c1, … (the titles are what the sheet shows); numbers are not text.
StatisticsTable withColumns(const QStringList& titles, const QVector<sheets::FieldKind>& kinds)
{
    StatisticsTable t;
    for (int i = 0; i < kinds.size(); ++i) {
        const QString name = QStringLiteral("c") + QString::number(i);
        t.fields << sheets::Field{name, kinds[i], 0};
        // A missing title falls back to the column's name. Text columns get 20.0, all others 10.0.
        t.grid << sheets::GridColumn{name, titles.value(i, name), kinds[i] == sheets::FieldKind::Text ? 20.0 : 10.0};
    }
    return t;
}

}  // namespace

StatisticsTable dayTable(const CallStatistics& s, const QStringList& titles)
{
    StatisticsTable t = withColumns(titles, {sheets::FieldKind::Text, sheets::FieldKind::Other});
    // Every day of the range gets a row, days without calls included: perDay holds only days with
    // calls, and value gives 0 for the rest. An invalid from ends the loop at once.
    for (QDate day = s.from; day.isValid() && day <= s.to; day = day.addDays(1))
        t.rows.append({day.toString(Qt::ISODate), s.perDay.value(day)});
    return t;
}

StatisticsTable hourTable(const CallStatistics& s, const QStringList& titles)
{
    StatisticsTable t = withColumns(titles, {sheets::FieldKind::Other, sheets::FieldKind::Other});
    // All 24 hours get a row, empty ones as 0.
    for (int h = 0; h < 24; ++h)
        t.rows.append({h, s.perHour[size_t(h)]});
    return t;
}

StatisticsTable topCallerTable(const CallStatistics& s, const QStringList& titles)
{
    using K = sheets::FieldKind;
    StatisticsTable t = withColumns(titles, {K::Text, K::Text, K::Text, K::Other});
    for (const TopCaller& c : s.topCallers)
        t.rows.append({c.number, c.name, c.company, c.calls});
    return t;
}

StatisticsTable personTable(const QVector<PersonCount>& people, const QStringList& titles)
{
    using K = sheets::FieldKind;
    // Columns in countPeople's order: name, calls, handled.
    StatisticsTable t = withColumns(titles, {K::Text, K::Other, K::Other});
    for (const PersonCount& p : people)
        t.rows.append({p.name, p.calls, p.handled});
    return t;
}

sheets::ExportOutcome exportTable(const StatisticsTable& table, const QString& path)
{
    RowsReader reader(table);
    return sheets::exportFile(reader, table.grid, path);
}

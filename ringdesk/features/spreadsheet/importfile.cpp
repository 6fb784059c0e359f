// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/importfile.h"

#include "common/tranlang.h"
#include "ringdesk/features/spreadsheet/exportresult.h"
#include "ringdesk/features/spreadsheet/importbatch.h"
#include "ringdesk/features/spreadsheet/prefetchrows.h"
#include "ringdesk/features/spreadsheet/textfilelines.h"
#include "ringdesk/features/spreadsheet/xlsreader.h"
#include "ringdesk/features/spreadsheet/xlsxreader.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace sheets {

using namespace detail;

// Stores the records one by one, then commits once. Each success adds to added or updated; on a
// refusal or a failed commit both are set back to 0, so the caller counts none of the batch.
bool ImportTarget::storeAll(const QVector<ImportRecord>& records, const QString& keyField, qint64* added,
                            qint64* updated)
{
    *added = *updated = 0;
    for (const ImportRecord& r : records) {
        bool wasUpdate = false;
        if (!store(r.values, keyField, r.key, &wasUpdate)) {
            *added = *updated = 0;
            return false;
        }
        ++(wasUpdate ? *updated : *added);
    }
    if (!commit()) {
        *added = *updated = 0;
        return false;
    }
    return true;
}

int headingRowOf(const SheetRow& first, int n)
{
    // Cells 2 to 2n decide; cell 1 is not looked at. With n = 4, a row 1 with only A1 filled (a
    // title line) moves the headings to row 2, and one filled cell among B1 to H1 keeps them in
    // row 1.
    for (int c = 2; c <= 2 * n; ++c)
        if (!first.cell(c).isBlank())
            return 1;
    return 2;
}

QVector<MappingEntry> matchHeadings(const QStringList& headings, const Grid& grid, const QVector<Field>& fields,
                                    int n)
{
    QVector<MappingEntry> mapping;
    // Stops once n fields are matched; headings are trimmed and empty ones skipped, and columns
    // are 1-based.
    for (int i = 0; i < headings.size() && mapping.size() < n; ++i) {
        const QString h = headings[i].trimmed();
        if (h.isEmpty())
            continue;
        QString field;
        // With a grid a heading may be a column's title or its field, without case; without a grid
        // only table field names match.
        if (!grid.isEmpty()) {
            for (const GridColumn& c : grid)
                if (h.compare(c.title, Qt::CaseInsensitive) == 0 || h.compare(c.field, Qt::CaseInsensitive) == 0) {
                    field = c.field;
                    break;
                }
        } else if (const Field* f = fieldNamed(fields, h)) {
            field = f->name;
        }
        if (field.isEmpty())
            continue;
        bool taken = false;
        // The first column matched to a field keeps it: headings "Name", "", "name" map Name to
        // column 1 only.
        for (const MappingEntry& m : mapping)
            taken = taken || m.field.compare(field, Qt::CaseInsensitive) == 0;
        if (!taken)
            mapping.append({field, i + 1, 0, -1});
    }
    return mapping;
}

namespace {

// "yyyy-MM-dd hh:mm:ss", the way dates are stored and exported, read without the general parser
// (which tries format after format); anything else is left to it.
QDateTime storedDateTime(QStringView t)
{
    // 'd' stands for one ASCII digit, every other character must match exactly.
    static constexpr char kPattern[] = "dddd-dd-dd dd:dd:dd";
    // Exactly 19 characters; the caller trims spaces first.
    if (t.size() != qsizetype(sizeof(kPattern) - 1))
        return {};
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (kPattern[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(kPattern[i]))
            return {};
    }
    auto number = [t](qsizetype from, qsizetype length) { return t.mid(from, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // Digits that form no real date or time, such as month 13, give an invalid value, and the
    // caller then tries parseDateTime().
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

}  // namespace

QVariant convertCell(const Cell& cell, const Field& field, QString* problem)
{
    // A problem the reader found in the cell is passed on unchanged.
    if (!cell.problem.isEmpty()) {
        *problem = cell.problem;
        return {};
    }
    switch (field.kind) {
    case FieldKind::Text:
        // Text fields take the shown text as it is, without trimming.
        return cell.displayText();
    case FieldKind::DateTime: {
        QDateTime dt;
        if (cell.type == Cell::Type::DateTime)
            dt = cell.dateTime;
        else if (cell.type == Cell::Type::Number)
            dt = dateTimeFromSerial(cell.number);
        else {
            const QString shown = cell.displayText();
            dt = storedDateTime(QStringView(shown).trimmed());
            if (!dt.isValid())
                dt = parseDateTime(shown);
        }
        if (!dt.isValid())
            *problem = TranFormat(QStringLiteral("ImportNotDate"), QStringLiteral("“%s”不是日期时间"),
                                  {cell.displayText()});
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldKind::Other: {
        if (cell.type == Cell::Type::Number || cell.type == Cell::Type::Boolean) {
            // Whole numbers below 9e15 in size become qint64, so 42.0 is stored as 42; 9e15 stays
            // under 2^53, below which every integer is exact in a double. Fractions and larger
            // values stay double.
            if (cell.number == std::floor(cell.number) && std::fabs(cell.number) < 9e15)
                return qint64(cell.number);
            return cell.number;
        }
        const QString t = cell.displayText().trimmed();
        bool ok = false;
        // An integer is tried before a double: "12" gives 12, "1.5" gives 1.5, "abc" sets the
        // problem.
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
        *problem = TranFormat(QStringLiteral("ImportNotNumber"), QStringLiteral("“%s”不是数字"), {t});
        return {};
    }
    }
    return {};
}

ImportOutcome importWorkbook(RowSource& rows, ImportTarget& target, const Grid& grid, const QString& keyField,
                             const Progress& progress)
{
    ImportOutcome out;
    const QVector<Field> fields = target.fields();
    const int n = grid.isEmpty() ? int(fields.size()) : int(grid.size());

    // Rows 1 and 2 decide where the headings are.
    QVector<SheetRow> pending;
    SheetRow row;
    // Rows 1 and 2 are kept, plus the first row after them, since the reader may skip numbers;
    // later rows are read as the loop needs them.
    bool more = rows.next(row);
    while (more && row.number <= 2) {
        pending << row;
        more = rows.next(row);
    }
    if (more)
        pending << row;
    // A reader error counts here only when no row beyond 2 arrived; an empty sheet with no error
    // goes on and imports nothing.
    if (!rows.error().isEmpty() && !more) {
        out.message = TranFormat(QStringLiteral("ImportSheetUnreadable"),
                                 QStringLiteral("工作表无法读取：%s。没有导入任何数据。"), {rows.error()});
        return out;
    }
    auto rowNumbered = [&pending](int number) {
        for (const SheetRow& r : pending)
            if (r.number == number)
                return r;
        // A row missing from the file reads as an empty row.
        return SheetRow{number, {}};
    };
    const int headingRow = headingRowOf(rowNumbered(1), n);
    const SheetRow headings = rowNumbered(headingRow);
    QStringList headingTexts;
    // Headings are read from 2n columns, so matches may lie beyond the first n.
    for (int c = 1; c <= 2 * n; ++c)
        headingTexts << headings.cell(c).displayText();
    QVector<MappingEntry> mapping = matchHeadings(headingTexts, grid, fields, n);
    int dataRow = headingRow + 1;
    // When no heading matches, the heading row itself holds data, filled into the default fields
    // from column 1 on.
    if (mapping.isEmpty()) {
        const QStringList names = defaultFields(grid, fields);
        for (int i = 0; i < names.size(); ++i)
            mapping.append({names[i], i + 1, 0, -1});
        dataRow = headingRow;
    }
    // Only fields the table has are written.
    QVector<QPair<MappingEntry, Field>> used;
    // Grid fields the table lacks are dropped here.
    for (const MappingEntry& m : mapping)
        if (const Field* f = fieldNamed(fields, m.field))
            used.append({m, *f});
    int keyColumn = 0;
    QString key;
    // When several columns match the key field, the last one is used; keyColumn 0 means records
    // carry no key.
    for (const auto& [m, f] : used)
        if (!keyField.isEmpty() && f.name.compare(keyField, Qt::CaseInsensitive) == 0) {
            keyColumn = m.column;
            key = f.name;
        }

    Batch batch(target, out, key);
    auto refused = [&] {
        out.message = storeFailed(out, batch.failedRow(), target.error());
        return out;
    };
    int expected = dataRow;
    int index = 0;
    qint64 done = 0;
    for (;;) {
        SheetRow current;
        if (index < pending.size()) {
            current = pending[index++];
            // Rows kept from the start are replayed first; those before dataRow, such as the
            // headings, are skipped.
            if (current.number < dataRow)
                continue;
        } else if (more && rows.next(row)) {
            current = row;
        } else {
            // On a reader error the gathered records are written before the message, so its counts
            // include them.
            if (!rows.error().isEmpty()) {
                if (!batch.flush())
                    return refused();
                out.message = stoppedAt(out, expected, QString(), QString(), rows.error());
                return out;
            }
            break;
        }
        // An empty row ends the data; rows the file leaves out are empty.
        if (current.number != expected)
            break;
        bool blank = true;
        for (const auto& [m, f] : used)
            blank = blank && current.cell(m.column).isBlank();
        if (blank)
            break;

        ImportRecord record;
        record.values.reserve(used.size());
        for (const auto& [m, f] : used) {
            const Cell& cell = current.cell(m.column);
            // Blank cells are left out of the record rather than stored as null values.
            if (cell.isBlank())
                continue;
            QString problem;
            QVariant v = convertCell(cell, f, &problem);
            if (!problem.isEmpty()) {
                // The first cell that cannot be converted stops the import, after the gathered
                // records are written.
                if (!batch.flush())
                    return refused();
                out.message = stoppedAt(out, current.number, columnName(m.column), f.name, problem);
                return out;
            }
            record.values.append({f.name, std::move(v)});
        }
        if (keyColumn)
            record.key = current.cell(keyColumn).displayText().trimmed();
        if (!batch.add(std::move(record), current.number))
            return refused();
        ++expected;
        // Cancelling writes what was gathered, so a cancelled import keeps every row it read.
        if (++done % kRowsPerProgress == 0 && !tick(progress, done)) {
            if (!batch.flush())
                return refused();
            out.cancelled = true;
            return out;
        }
    }
    if (!batch.flush())
        return refused();
    out.ok = true;
    return out;
}

ImportOutcome importFile(const QString& path, ImportTarget& target, const Grid& grid, const QString& keyField,
                         const Progress& progress)
{
    ImportOutcome out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.message = unreadable(path, file.errorString());
        return out;
    }
    // peek() leaves the read position at the start; the content, not the name, picks the reader.
    const QByteArray magic = file.peek(8);
    const bool zip = magic.startsWith("PK\x03\x04");
    const bool compound = magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    ImportOutcome result;
    if (zip) {
        file.close();
        XlsxReader reader;
        if (!reader.open(path)) {
            out.message = unreadable(path, reader.error());
            return out;
        }
        PrefetchRows ahead(reader);
        result = importWorkbook(ahead, target, grid, keyField, progress);
    } else if (compound) {
        file.close();
        XlsReader reader;
        if (!reader.open(path)) {
            out.message = unreadable(path, reader.error());
            return out;
        }
        PrefetchRows ahead(reader);
        result = importWorkbook(ahead, target, grid, keyField, progress);
    } else if (formatOfPath(path) == FileFormat::Workbook) {
        // A workbook name whose content matches neither signature is refused rather than read as
        // text.
        out.message = unreadable(path, QStringLiteral("it is not a workbook (neither .xlsx nor .xls), or it is incomplete"));
        return out;
    } else {
        if (file.size() > kMaxTextFileBytes) {
            // The shift by 20 gives whole MiB for the message.
            out.message = unreadable(path, QStringLiteral("it is larger than %1 MB").arg(kMaxTextFileBytes >> 20));
            return out;
        }
        file.close();
        // Read as a stream: a file of any size costs little memory.
        TextFileLines lines;
        QString problem;
        if (!lines.open(path, &problem)) {
            out.message = unreadable(path, problem);
            return out;
        }
        result = importLines([&lines](QString& line) { return lines.next(line); }, target, grid, progress);
    }
    // Messages about a file's content name the file too.
    if (!result.ok && !result.cancelled && !result.message.isEmpty())
        result.message = QFileInfo(path).fileName() + QStringLiteral(": ") + result.message;
    return result;
}

}  // namespace sheets

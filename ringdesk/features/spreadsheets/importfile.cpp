/*
 * Imports records into an ImportTarget from an xlsx or xls workbook or from a text file, choosing
 * the reader by the file's first bytes and treating anything else as text unless its path is a
 * workbook's. importWorkbook finds the heading row, maps headings to fields (or takes fields in
 * order), converts each cell with convertCell and stores records through Batch, which commits
 * every kRowsPerCommit stored records. importText does the same for column-aligned text, cutting
 * each line at the display columns where the headings begin. On a read or conversion error the
 * import commits what it has, stops, and says where it stopped and how many records were kept.
 * Progress is polled every 200 records and can cancel.
 */
#include "ringdesk/features/spreadsheets/importfile.h"

#include "common/tranlang.h"
#include "platform/codepage.h"
#include "ringdesk/features/spreadsheets/exportresult.h"
#include "ringdesk/features/spreadsheets/xlsreader.h"
#include "ringdesk/features/spreadsheets/xlsxreader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace sheets {

namespace {

// Case-insensitive; the pointer refers into fields and is valid only while that vector lives.
const Field* fieldNamed(const QVector<Field>& fields, const QString& name)
{
    for (const Field& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The fields a file without matching headings fills, in order.
QStringList defaultFields(const Grid& grid, const QVector<Field>& fields)
{
    QStringList names;
    // Grid columns in their order when a grid is given, otherwise every field of the table.
    if (!grid.isEmpty()) {
        for (const GridColumn& c : grid)
            names << c.field;
    } else {
        for (const Field& f : fields)
            names << f.name;
    }
    return names;
}

// Counts stored records and commits them in batches; the outcome counts only durable ones.
class Batch {
public:
    // Holds references: target and out must outlive the batch.
    Batch(ImportTarget& target, ImportOutcome& out) : m_target(target), m_out(out) {}
    // After a failed store the uncommitted counts are dropped, since those records are not
    // durable; out keeps only what earlier commits confirmed.
    bool store(const QVector<QPair<QString, QVariant>>& values, const QString& keyField, const QString& key)
    {
        bool updated = false;
        if (!m_target.store(values, keyField, key, &updated)) {
            m_added = m_updated = 0;
            return false;
        }
        // updated tells whether the key matched an existing record.
        ++(updated ? m_updated : m_added);
        if (m_added + m_updated >= kRowsPerCommit)
            return commit();
        return true;
    }
    bool commit()
    {
        // A failed commit also drops the pending counts.
        if (!m_target.commit()) {
            m_added = m_updated = 0;
            return false;
        }
        m_out.added += m_added;
        m_out.updated += m_updated;
        m_added = m_updated = 0;
        return true;
    }

private:
    ImportTarget& m_target;
    ImportOutcome& m_out;
    qint64 m_added = 0;
    qint64 m_updated = 0;
};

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

// Without a callback it never cancels; a false answer from progress means stop.
bool tick(const Progress& progress, qint64 done)
{
    return !progress || progress(done, -1);
}

}  // namespace

// Row 1 holds the headings when any cell from column 2 to 2n is filled; a row 1 with only column 1
// filled is taken as a title and the headings are read from row 2. Example n = 3: only A1 filled
// gives 2.
int headingRowOf(const SheetRow& first, int n)
{
    for (int c = 2; c <= 2 * n; ++c)
        if (!first.cell(c).isBlank())
            return 1;
    return 2;
}

QVector<MappingEntry> matchHeadings(const QStringList& headings, const Grid& grid, const QVector<Field>& fields,
                                    int n)
{
    QVector<MappingEntry> mapping;
    // Left to right, stopping once n fields are mapped.
    for (int i = 0; i < headings.size() && mapping.size() < n; ++i) {
        const QString h = headings[i].trimmed();
        if (h.isEmpty())
            continue;
        QString field;
        if (!grid.isEmpty()) {
            // With a grid, a heading matches a column's title or its field name, ignoring case.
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
        for (const MappingEntry& m : mapping)
            taken = taken || m.field.compare(field, Qt::CaseInsensitive) == 0;
        // Each field is mapped once: with headings "Name" and "name", column 1 wins. The column is
        // the heading's 1-based position.
        if (!taken)
            mapping.append({field, i + 1, 0, -1});
    }
    return mapping;
}

QVariant convertCell(const Cell& cell, const Field& field, QString* problem)
{
    // A cell the reader could not read brings its own problem, passed on unchanged.
    if (!cell.problem.isEmpty()) {
        *problem = cell.problem;
        return {};
    }
    switch (field.kind) {
    case FieldKind::Text:
        return cell.displayText();
    case FieldKind::DateTime: {
        QDateTime dt;
        // A date cell, a serial number or text that parseDateTime understands can fill a date
        // field.
        if (cell.type == Cell::Type::DateTime)
            dt = cell.dateTime;
        else if (cell.type == Cell::Type::Number)
            dt = dateTimeFromSerial(cell.number);
        else
            dt = parseDateTime(cell.displayText());
        if (!dt.isValid())
            *problem = TranFormat(QStringLiteral("ImportNotDate"), QStringLiteral("“%s”不是日期时间"),
                                  {cell.displayText()});
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldKind::Other: {
        if (cell.type == Cell::Type::Number || cell.type == Cell::Type::Boolean) {
            // Whole numbers below 9e15 in size become qint64, inside the range where a double
            // holds every integer exactly: 42.0 gives 42, 42.5 stays double. Booleans go through
            // their number.
            if (cell.number == std::floor(cell.number) && std::fabs(cell.number) < 9e15)
                return qint64(cell.number);
            return cell.number;
        }
        const QString t = cell.displayText().trimmed();
        bool ok = false;
        // Integers are tried first, so "12" gives qint64 12 rather than 12.0.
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
    // n is the number of columns the import can fill.
    const int n = grid.isEmpty() ? int(fields.size()) : int(grid.size());

    // Rows 1 and 2 decide where the headings are.
    QVector<SheetRow> pending;
    SheetRow row;
    // Reads ahead rows 1 and 2 plus the first row after them, since the heading row is not yet
    // known; pending replays them in the main loop.
    bool more = rows.next(row);
    while (more && row.number <= 2) {
        pending << row;
        more = rows.next(row);
    }
    if (more)
        pending << row;
    // An error only stops the import here when no row past 2 arrived; otherwise the main loop
    // reports it.
    if (!rows.error().isEmpty() && !more) {
        out.message = TranFormat(QStringLiteral("ImportSheetUnreadable"),
                                 QStringLiteral("工作表无法读取：%s。没有导入任何数据。"), {rows.error()});
        return out;
    }
    auto rowNumbered = [&pending](int number) {
        for (const SheetRow& r : pending)
            if (r.number == number)
                return r;
        // A row the file leaves out counts as empty.
        return SheetRow{number, {}};
    };
    const int headingRow = headingRowOf(rowNumbered(1), n);
    const SheetRow headings = rowNumbered(headingRow);
    QStringList headingTexts;
    // Headings are read across twice as many columns as fields, leaving room for unrelated columns
    // among them.
    for (int c = 1; c <= 2 * n; ++c)
        headingTexts << headings.cell(c).displayText();
    QVector<MappingEntry> mapping = matchHeadings(headingTexts, grid, fields, n);
    int dataRow = headingRow + 1;
    // No heading matched: the heading row is data too, and fields are taken in order from column
    // 1.
    if (mapping.isEmpty()) {
        const QStringList names = defaultFields(grid, fields);
        for (int i = 0; i < names.size(); ++i)
            mapping.append({names[i], i + 1, 0, -1});
        dataRow = headingRow;
    }
    // Only fields the table has are written.
    QVector<QPair<MappingEntry, Field>> used;
    for (const MappingEntry& m : mapping)
        if (const Field* f = fieldNamed(fields, m.field))
            used.append({m, *f});
    int keyColumn = 0;
    QString key;
    // A key is used only when the key field is among the mapped fields; otherwise keyColumn stays
    // 0 and records are stored without a key.
    for (const auto& [m, f] : used)
        if (!keyField.isEmpty() && f.name.compare(keyField, Qt::CaseInsensitive) == 0) {
            keyColumn = m.column;
            key = f.name;
        }

    Batch batch(target, out);
    int expected = dataRow;
    int index = 0;
    qint64 done = 0;
    for (;;) {
        SheetRow current;
        if (index < pending.size()) {
            current = pending[index++];
            // Replayed rows above the data row (the headings and any title) are skipped.
            if (current.number < dataRow)
                continue;
        } else if (more && rows.next(row)) {
            current = row;
        } else {
            // A reader error ends the import after committing what was stored.
            if (!rows.error().isEmpty()) {
                batch.commit();
                out.message = stoppedAt(out, expected, QString(), QString(), rows.error());
                return out;
            }
            break;
        }
        // An empty row ends the data; rows the file leaves out are empty.
        if (current.number != expected)
            break;
        // A row blank in every mapped column ends the data, even when unmapped columns hold
        // something.
        bool blank = true;
        for (const auto& [m, f] : used)
            blank = blank && current.cell(m.column).isBlank();
        if (blank)
            break;

        QVector<QPair<QString, QVariant>> values;
        for (const auto& [m, f] : used) {
            const Cell& cell = current.cell(m.column);
            // A blank cell adds no value for its field.
            if (cell.isBlank())
                continue;
            QString problem;
            const QVariant v = convertCell(cell, f, &problem);
            if (!problem.isEmpty()) {
                batch.commit();
                out.message = stoppedAt(out, current.number, columnName(m.column), f.name, problem);
                return out;
            }
            values.append({f.name, v});
        }
        // keyText stays empty when no key column was found.
        const QString keyText = keyColumn ? current.cell(keyColumn).displayText().trimmed() : QString();
        if (!batch.store(values, key, keyText)) {
            out.message = storeFailed(out, current.number, target.error());
            return out;
        }
        ++expected;
        // Every 200 records; on cancel the stored records are committed, and cancelled is true
        // only when that commit worked.
        if (++done % 200 == 0 && !tick(progress, done)) {
            out.cancelled = batch.commit();
            return out;
        }
    }
    // Commits the last partial batch; expected is the row after the last one stored.
    if (!batch.commit()) {
        out.message = storeFailed(out, expected, target.error());
        return out;
    }
    out.ok = true;
    return out;
}

// Chooses the encoding from the leading bytes, then by content: the two two-byte marks select
// UTF-16 in their byte order; otherwise a NUL byte means binary; valid UTF-8 is taken, with a
// leading three-byte mark dropped; anything else is decoded as GB18030.
bool decodeText(const QByteArray& bytes, QString* text, QString* problem)
{
    auto bad = [problem](const QString& why) {
        *problem = why;
        return false;
    };
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        *text = decoder.decode(bytes.mid(2));
        if (decoder.hasError())
            return bad(QStringLiteral("the UTF-16 text is damaged"));
        return true;
    }
    if (bytes.contains('\0'))
        return bad(QStringLiteral("it is not a text file"));
    QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    const std::string_view view(body.constData(), size_t(body.size()));
    if (platform::isValidUtf8(view)) {
        *text = QString::fromUtf8(body);
        return true;
    }
    // With the mark present the text claims UTF-8, so GB18030 is not tried.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bad(QStringLiteral("the UTF-8 text is damaged"));
    const std::string utf8 = platform::gb18030ToUtf8(view);
    *text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // Any U+FFFD in the result counts as a failed conversion, so text that really holds that
    // character is refused too.
    if (text->contains(QChar(0xFFFD)))
        return bad(QStringLiteral("its text is neither UTF-8 nor GB18030"));
    return true;
}

namespace {

// Counts ASCII spaces only; a tab ends the indent.
int leadingSpaces(const QString& line)
{
    int i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    return i;
}

// Pieces of a line between display columns: piece i runs from starts[i] to starts[i + 1].
QStringList cutAt(const QString& line, const QVector<int>& starts)
{
    // Characters before starts[0] belong to no piece and are dropped; a character goes to the
    // piece whose start it has reached, wide ones counting two columns. Example: starts {0, 5} on
    // "ab   cd" gives "ab   " and "cd".
    QStringList pieces(starts.size());
    int position = 0;
    int piece = -1;
    for (char32_t c : line.toUcs4()) {
        while (piece + 1 < starts.size() && position >= starts[piece + 1])
            ++piece;
        if (piece >= 0)
            pieces[piece] += QString::fromUcs4(&c, 1);
        position += isWideCharacter(c) ? 2 : 1;
    }
    return pieces;
}

}  // namespace

ImportOutcome importText(const QString& text, ImportTarget& target, const Grid& grid, const Progress& progress)
{
    ImportOutcome out;
    const QVector<Field> fields = target.fields();
    const int n = grid.isEmpty() ? int(fields.size()) : int(grid.size());
    // Lines end at LF; a trailing CR is dropped so CR LF files read the same.
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // The first line must hold words, either headings or the first record.
    if (lines.isEmpty() || lines.first().trimmed().isEmpty()) {
        out.message = TranFormat(QStringLiteral("ImportNoHeadings"),
                                 QStringLiteral("文件的第一行是空的，没有标题。没有导入任何数据。"), {});
        return out;
    }
    // Heading columns are measured after the first line's indent; data lines drop up to the same
    // indent.
    const int indent = leadingSpaces(lines.first());
    const QString headingLine = lines.first().mid(indent);

    // Headings and the display column where each begins.
    QStringList headings;
    QVector<int> starts;
    int position = 0;
    QString word;
    int wordStart = 0;
    // Splits at spaces and records the display column where each word begins, wide characters
    // counting two: "名字 Age" gives starts 0 and 5.
    for (char32_t c : headingLine.toUcs4()) {
        if (c == U' ') {
            if (!word.isEmpty()) {
                headings << word;
                starts << wordStart;
                word.clear();
            }
        } else {
            if (word.isEmpty())
                wordStart = position;
            word += QString::fromUcs4(&c, 1);
        }
        position += isWideCharacter(c) ? 2 : 1;
    }
    if (!word.isEmpty()) {
        headings << word;
        starts << wordStart;
    }
    const QVector<MappingEntry> matched = matchHeadings(headings, grid, fields, n);
    // The heading index is 0-based, one less than MappingEntry's column.
    QVector<QPair<int, Field>> used;  // heading index, field
    for (const MappingEntry& m : matched)
        if (const Field* f = fieldNamed(fields, m.field))
            used.append({m.column - 1, *f});
    QVector<Field> byOrder;
    // With no heading matched, fields are filled by word order and the first line is read as data.
    if (matched.isEmpty())
        for (const QString& name : defaultFields(grid, fields))
            if (const Field* f = fieldNamed(fields, name))
                byOrder << *f;

    Batch batch(target, out);
    qint64 done = 0;
    // Skips the heading line only when headings matched.
    for (int i = matched.isEmpty() ? 0 : 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Blank lines are skipped rather than ending the data, unlike empty rows in a workbook.
        if (line.trimmed().isEmpty())
            continue;
        QVector<QPair<QString, QVariant>> values;
        auto convert = [&](const QString& piece, const Field& f, int column) -> bool {
            if (piece.isEmpty()) {
                // An empty piece gives an empty string for text fields and a null value otherwise,
                // so every used field gets a value.
                values.append({f.name, f.kind == FieldKind::Text ? QVariant(QString()) : QVariant()});
                return true;
            }
            QString problem;
            const QVariant v = convertCell(Cell::fromText(piece), f, &problem);
            if (!problem.isEmpty()) {
                batch.commit();
                // Line and column are reported 1-based: the column is the heading's start plus the
                // indent plus one.
                out.message = stoppedAt(out, i + 1, QString::number(column), f.name, problem);
                return false;
            }
            values.append({f.name, v});
            return true;
        };
        if (!matched.isEmpty()) {
            // Lines keep their own leading spaces beyond the headings' indent: an empty first field stays empty.
            const QString body = line.mid(std::min(indent, leadingSpaces(line)));
            const QStringList pieces = cutAt(body, starts);
            for (const auto& [h, f] : used)
                if (!convert(pieces[h].trimmed(), f, starts[h] + indent + 1))
                    return out;
        } else {
            // Without headings, words split at runs of spaces fill fields in order; missing words
            // give empty values and extra words are ignored.
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            for (int w = 0; w < byOrder.size(); ++w)
                if (!convert(w < words.size() ? words[w] : QString(), byOrder[w], w + 1))
                    return out;
        }
        // Text imports pass no key field and no key.
        if (!batch.store(values, QString(), QString())) {
            out.message = storeFailed(out, i + 1, target.error());
            return out;
        }
        if (++done % 200 == 0 && !tick(progress, done)) {
            out.cancelled = batch.commit();
            return out;
        }
    }
    if (!batch.commit()) {
        // The final commit reports the line count as its row.
        out.message = storeFailed(out, lines.size(), target.error());
        return out;
    }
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
    // The first eight bytes choose the reader; peek leaves them in place for readAll.
    const QByteArray magic = file.peek(8);
    const bool zip = magic.startsWith("PK\x03\x04");
    const bool compound = magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    ImportOutcome result;
    if (zip) {
        // The readers open the path themselves, so this handle is closed first.
        file.close();
        XlsxReader reader;
        if (!reader.open(path)) {
            out.message = unreadable(path, reader.error());
            return out;
        }
        result = importWorkbook(reader, target, grid, keyField, progress);
    } else if (compound) {
        file.close();
        XlsReader reader;
        if (!reader.open(path)) {
            out.message = unreadable(path, reader.error());
            return out;
        }
        result = importWorkbook(reader, target, grid, keyField, progress);
    } else if (formatOfPath(path) == FileFormat::Workbook) {
        out.message = unreadable(path, QStringLiteral("it is not a workbook (neither .xlsx nor .xls), or it is incomplete"));
        return out;
    } else {
        // Text files are read whole, so their size is capped first; >> 20 reports the limit in MB.
        if (file.size() > kMaxTextFileBytes) {
            out.message = unreadable(path, QStringLiteral("it is larger than %1 MB").arg(kMaxTextFileBytes >> 20));
            return out;
        }
        QString text, problem;
        if (!decodeText(file.readAll(), &text, &problem)) {
            out.message = unreadable(path, problem);
            return out;
        }
        result = importText(text, target, grid, progress);
    }
    // Messages about a file's content name the file too.
    if (!result.ok && !result.cancelled && !result.message.isEmpty())
        result.message = QFileInfo(path).fileName() + QStringLiteral(": ") + result.message;
    return result;
}

}  // namespace sheets

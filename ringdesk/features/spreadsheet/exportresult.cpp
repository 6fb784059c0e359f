// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/exportresult.h"

#include "common/tranlang.h"
#include "ringdesk/features/spreadsheet/exportcells.h"
#include "ringdesk/features/spreadsheet/sheetcell.h"
#include "ringdesk/features/spreadsheet/workbookwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sheets {

namespace {

// Builds a translated message from its key, the fallback format and the arguments that fill its %s
// places in order; every export failure message is built this way.
QString failure(const QString& key, const QString& format, const QStringList& args)
{
    return TranFormat(key, format, args);
}

// Where one cell's UTF-8 lies in the text export's buffer, and how many columns it shows in.
struct CellSpan {
    // Byte offset of the cell's UTF-8 in the shared buffer; bytes is its length there, and width
    // its display columns, which the padding takes from the column's width.
    qsizetype start;
    qsizetype bytes;
    int width;
};

// Reports progress and says whether to go on: with no callback the export always continues,
// otherwise a false result from the callback asks it to stop.
bool tick(const Progress& progress, qint64 done, qint64 total)
{
    return !progress || progress(done, total);
}

// A new, empty file beside the target that the workbook is written into and then renamed over it.
// Unlike QTemporaryFile's private 0600 file it is created as any new file is (0666 less the process
// umask), so the workbook ends up with the mode the user asked for. Removed unless kept.
class SiblingFile {
public:
    explicit SiblingFile(const QString& target)
    {
        const QFileInfo info(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' +
                                 QString::number(QRandomGenerator::global()->generate(), 36);
            // O_EXCL makes creation fail when the name exists, so no existing file is ever taken
            // over; 0666 is reduced by the umask as for any new file. The descriptor is closed at
            // once and only the name is kept for the writer to open.
            const int fd =
                ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_name = name;
                return;
            }
            // Any error other than a name collision ends the search, keeping strerror's text; an
            // empty fileName() then tells the caller it failed.
            if (errno != EEXIST) {
                m_error = QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
        }
        m_error = QStringLiteral("no free temporary name");
    }
    // Deletes the file unless renameTo() succeeded and cleared the name, so an export that returns
    // early leaves no partial file behind.
    ~SiblingFile()
    {
        if (!m_name.isEmpty())
            QFile::remove(m_name);
    }
    SiblingFile(const SiblingFile&) = delete;
    SiblingFile& operator=(const SiblingFile&) = delete;

    QString fileName() const { return m_name; }
    QString errorString() const { return m_error; }
    // Puts the file in place of target in one step (an existing target stays whole until then).
    bool renameTo(const QString& target)
    {
        // rename() replaces the target in one step, which holds because the temporary file lies in
        // the same directory; clearing the name afterwards keeps the destructor from deleting the
        // new target.
        if (::rename(QFile::encodeName(m_name).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    QString m_name;
    QString m_error;
};

}  // namespace

FileFormat formatOfPath(const QString& path)
{
    // Only the text after the last dot counts, compared without case: "a.XLS" and "a.tar.xlsx" are
    // workbooks, "a.csv" and "a" are text.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return FileFormat::Workbook;
    return FileFormat::Text;
}

QString workbookPathFor(const QString& path)
{
    // Appends one 'x' and keeps the chosen case: "r.XLS" becomes "r.XLSx"; any other name is
    // returned unchanged.
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return path + u'x';
    return path;
}

QString exportPathFor(const QString& chosen)
{
    return formatOfPath(chosen) == FileFormat::Workbook ? workbookPathFor(chosen) : chosen;
}

QString unaskedReplacement(const QString& chosen)
{
    const QString written = exportPathFor(chosen);
    // Non-empty only when the written name differs from the chosen one and already exists:
    // choosing "r.xls" while "r.xlsx" exists gives "r.xlsx"; choosing "r.xlsx" always gives an
    // empty string.
    return written != chosen && QFileInfo::exists(written) ? written : QString();
}

ExportOutcome exportWorkbook(TableReader& table, const Grid& grid, const QString& chosenPath,
                             const Progress& progress)
{
    ExportOutcome out;
    out.path = workbookPathFor(chosenPath);
    const QVector<Field> fields = table.fields();
    const qint64 total = table.count();
    // Limits are checked before any file is created. The test is >=, so a count equal to the limit
    // is already refused, as the titles take row 1.
    if (total >= kMaxSheetRows) {
        out.message = failure(QStringLiteral("ExportTooManyRows"),
                              QStringLiteral("导出失败：%s 条记录超过工作簿一张表能容纳的行数。"),
                              {QString::number(total)});
        return out;
    }
    if (fields.size() > kMaxSheetColumns) {
        out.message = failure(QStringLiteral("ExportTooManyColumns"),
                              QStringLiteral("导出失败：字段太多。"), {});
        return out;
    }
    // Created before the writer opens it; on every early return below its destructor removes it,
    // and an existing target stays as it was.
    SiblingFile temp(out.path);
    if (temp.fileName().isEmpty()) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {out.path, temp.errorString()});
        return out;
    }

    // How each column is written is settled here, once, not per cell.
    const int columns = int(fields.size());
    QVector<CellAs> as(columns);
    QVector<WorkbookWriter::Column> layout(columns);
    for (int c = 0; c < columns; ++c) {
        const Field& f = fields[c];
        as[c] = cellAsFor(f);
        const GridColumn* column = columnOf(f.name, grid);
        // Grid widths are rounded (12.6 gives 13); no grid column or a width of 0 leaves 0. Text
        // fields then fall back to their size, date-time columns get at least
        // kDateTimeColumnWidth, and other kinds keep the default style.
        double width = column && column->width > 0 ? std::round(column->width) : 0;
        if (f.kind == FieldKind::Text) {
            layout[c].style = WorkbookWriter::Style::Text;
            if (width <= 0 && f.size > 0)
                width = f.size;
        } else if (f.kind == FieldKind::DateTime) {
            layout[c].style = WorkbookWriter::Style::DateTime;
            width = std::max(width, kDateTimeColumnWidth);
        }
        layout[c].width = width;
    }
    auto cannotWrite = [&](const QString& reason) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {out.path, reason});
        return out;
    };
    // Row 0 names the title row; records are counted from 1 (out.rows + 1), one less than their
    // sheet row.
    auto tooLong = [&](qint64 row, int c) {
        out.message = failure(QStringLiteral("ExportCellFailed"),
                              QStringLiteral("导出失败：第 %s 条记录的字段 %s 不能写入工作簿（%s）。"),
                              {QString::number(row), fields[c].name,
                               QStringLiteral("more than %1 characters").arg(WorkbookWriter::kMaxCellText)});
        return out;
    };
    WorkbookWriter book;
    if (!book.open(temp.fileName(), layout))
        return cannotWrite(book.error());
    // Titles fill sheet row 1; a title the writer refuses is reported as too long.
    book.beginRow(1);
    for (int c = 0; c < columns; ++c)
        if (!book.text(c, titleOf(fields[c].name, grid)))
            return tooLong(0, c);
    if (!book.endRow())
        return cannotWrite(book.error());

    // fields() and count() were read first; rewind() puts the reader before the first record.
    if (!table.rewind()) {
        out.message = table.error();
        return out;
    }
    QVector<QVariant> values;
    DateTimeParts when;
    while (table.next(values)) {
        // The first record (out.rows 0) goes to sheet row 2, under the titles.
        book.beginRow(out.rows + 2);
        // A record with fewer values than fields leaves the remaining cells empty; values beyond
        // the last field are not written.
        const int filled = std::min(columns, int(values.size()));
        for (int c = 0; c < filled; ++c) {
            const QVariant& v = values[c];
            if (v.isNull())
                continue;
            // A date-time column whose value reads as one becomes a serial number (noon adds 0.5
            // to the day count); a number column gets a finite number; all else, including an
            // unreadable date-time or a NaN, falls through to text.
            if (as[c] == CellAs::DateTime && dateTimeParts(v, when)) {
                book.number(c, dateSerial(when));
            } else if (as[c] == CellAs::Number && isNumberValue(v) && std::isfinite(v.toDouble())) {
                book.number(c, v.toDouble());
            } else {
                const QString text = cellText(v, fields[c].kind);
                // Empty text writes no cell; text() is false when the text exceeds kMaxCellText.
                if (!text.isEmpty() && !book.text(c, text))
                    return tooLong(out.rows + 1, c);
            }
        }
        if (!book.endRow())
            return cannotWrite(book.error());
        ++out.rows;
        // Progress every 500 rows; a cancel returns at once, and the temporary file is removed
        // with the partial workbook.
        if (out.rows % 500 == 0 && !tick(progress, out.rows, total)) {
            out.cancelled = true;
            return out;
        }
    }
    // next() is also false on a read error; only the reader's error text tells it apart from the
    // end of the data.
    if (!table.error().isEmpty()) {
        out.message = table.error();
        return out;
    }
    if (!book.close())
        return cannotWrite(book.error());
    // Renamed only after close() has completed the workbook, so the target is only ever replaced
    // by a whole file.
    if (!temp.renameTo(out.path))
        return cannotWrite(QStringLiteral("rename"));
    // Its result is ignored: the file is already in place.
    tick(progress, out.rows, total);
    out.ok = true;
    return out;
}

ExportOutcome exportText(TableReader& table, const Grid& grid, const QString& path, const Progress& progress)
{
    ExportOutcome out;
    out.path = path;
    const QVector<Field> fields = table.fields();
    const int columns = int(fields.size());
    const qint64 total = table.count();

    QVector<int> widths(columns);
    QStringList titles;
    for (int c = 0; c < columns; ++c) {
        titles << oneLine(titleOf(fields[c].name, grid));
        // Initial width: the field's size, or kDefaultTextWidth when it has none, but at least the
        // title's columns plus one. A size of 20 with a 25-column title gives 26.
        widths[c] = std::max(fields[c].size > 0 ? fields[c].size : kDefaultTextWidth, textColumns(titles[c]) + 1);
    }
    if (!table.rewind()) {
        out.message = table.error();
        return out;
    }
    // The records are read once: their cells are kept as UTF-8 with their widths while the columns
    // learn how wide they must be, then padded on the way out.
    QByteArray cells;
    QVector<CellSpan> spans;
    // The reservation is capped at kMaxSheetRows rows, so a large count does not reserve without
    // bound; 12 bytes per cell is only an estimate.
    if (total > 0) {
        spans.reserve(qsizetype(std::min<qint64>(total, kMaxSheetRows)) * columns);
        cells.reserve(qsizetype(std::min<qint64>(total, kMaxSheetRows)) * columns * 12);
    }
    QVector<QVariant> values;
    qint64 seen = 0;
    while (table.next(values)) {
        for (int c = 0; c < columns; ++c) {
            // A record shorter than the fields gives empty cells; oneLine() keeps each cell on a
            // single line, so the rows stay aligned.
            const QString text = c < values.size() ? oneLine(cellText(values[c], fields[c].kind)) : QString();
            const int width = textColumns(text);
            // The + 1 keeps at least one space between columns: a 30-column text in a column 20
            // wide widens it to 31.
            widths[c] = std::max(widths[c], width + 1);
            const qsizetype start = cells.size();
            cells += text.toUtf8();
            spans.append({start, qsizetype(cells.size() - start), width});
        }
        // Reading is the first half of the progress, reported as seen / 2; writing reports (seen +
        // rows) / 2. With 10,000 records the reading ends at 5,000 and the writing at 10,000.
        if (++seen % 1000 == 0 && !tick(progress, seen / 2, total)) {
            out.cancelled = true;
            return out;
        }
    }
    if (!table.error().isEmpty()) {
        out.message = table.error();
        return out;
    }

    // QSaveFile writes to a temporary file; commit() puts it in place of path, and cancelWriting()
    // discards it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {path, file.errorString()});
        return out;
    }
    // One buffer handed to the file in large blocks.
    QByteArray buffer("\xEF\xBB\xBF");
    // The buffer is handed to the file once it reaches 64 KiB, so it holds about one block plus
    // part of a row.
    constexpr qsizetype kBlock = 1 << 16;
    buffer.reserve(kBlock + 4096);
    const auto padTo = [&buffer](int fill) {
        if (fill > 0)
            buffer.append(qsizetype(fill), ' ');
    };
    for (int c = 0; c < columns; ++c) {
        buffer += titles[c].toUtf8();
        padTo(widths[c] - textColumns(titles[c]));
    }
    buffer += "\r\n";
    for (qint64 r = 0; r < seen; ++r) {
        // Spans were appended record by record, all columns each time, so record r's spans start
        // at r * columns.
        const CellSpan* span = spans.constData() + r * columns;
        for (int c = 0; c < columns; ++c) {
            buffer.append(cells.constData() + span[c].start, span[c].bytes);
            // Never less than one space, since each width was raised to at least the cell's width
            // plus one.
            padTo(widths[c] - span[c].width);
        }
        buffer += "\r\n";
        ++out.rows;
        if (buffer.size() >= kBlock) {
            // A short write ends the loop, and the final write and commit() below decide the
            // outcome.
            if (file.write(buffer) != buffer.size())
                break;
            buffer.clear();
        }
        if (out.rows % 1000 == 0 && !tick(progress, (seen + out.rows) / 2, total)) {
            // Cancelling discards the temporary file, leaving any existing target untouched.
            file.cancelWriting();
            out.cancelled = true;
            return out;
        }
    }
    if (file.write(buffer) != buffer.size() || !file.commit()) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {path, file.errorString()});
        return out;
    }
    // Ends the progress at total when it is known, and at the rows written when count() gave a
    // negative number.
    tick(progress, total < 0 ? out.rows : total, total);
    out.ok = true;
    return out;
}

ExportOutcome exportFile(TableReader& table, const Grid& grid, const QString& path, const Progress& progress)
{
    // The choice follows the suffix alone, and a chosen ".xls" is written as ".xlsx".
    return formatOfPath(path) == FileFormat::Workbook ? exportWorkbook(table, grid, path, progress)
                                                      : exportText(table, grid, path, progress);
}

}  // namespace sheets

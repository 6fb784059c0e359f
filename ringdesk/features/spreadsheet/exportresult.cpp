#include "ringdesk/features/spreadsheet/exportresult.h"

#include "common/tranlang.h"
#include "ringdesk/features/spreadsheet/sheetcell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sheets {

namespace {

QString failure(const QString& key, const QString& format, const QStringList& args)
{
    return TranFormat(key, format, args);
}

// Characters the workbook's XML cannot hold are dropped; the rest stays as it was.
QByteArray workbookText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            clean += c;
    return clean.toUtf8();
}

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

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
            const int fd =
                ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_name = name;
                return;
            }
            if (errno != EEXIST) {
                m_error = QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
        }
        m_error = QStringLiteral("no free temporary name");
    }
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
        if (::rename(QFile::encodeName(m_name).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    QString m_name;
    QString m_error;
};

// Fixed-width texts stay on one line.
QString lineSafe(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return text;
}

void pad(QString& line, const QString& text, int width)
{
    line += text;
    const int fill = width - displayWidth(text);
    if (fill > 0)
        line += QString(fill, u' ');
}

}  // namespace

FileFormat formatOfPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return FileFormat::Workbook;
    return FileFormat::Text;
}

QString workbookPathFor(const QString& path)
{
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
    return written != chosen && QFileInfo::exists(written) ? written : QString();
}

ExportOutcome exportWorkbook(TableReader& table, const Grid& grid, const QString& chosenPath,
                             const Progress& progress)
{
    ExportOutcome out;
    out.path = workbookPathFor(chosenPath);
    const QVector<Field> fields = table.fields();
    const qint64 total = table.count();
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
    SiblingFile temp(out.path);
    if (temp.fileName().isEmpty()) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {out.path, temp.errorString()});
        return out;
    }
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {out.path, QStringLiteral("workbook")});
        return out;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* textFormat = workbook_add_format(book);
    format_set_num_format(textFormat, "@");
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");

    for (int c = 0; c < fields.size(); ++c) {
        const Field& f = fields[c];
        const GridColumn* column = columnOf(f.name, grid);
        double width = column && column->width > 0 ? std::round(column->width) : 0;
        lxw_format* format = nullptr;
        if (f.kind == FieldKind::Text) {
            format = textFormat;
            if (width <= 0 && f.size > 0)
                width = f.size;
        } else if (f.kind == FieldKind::DateTime) {
            format = dateFormat;
            width = std::max(width, kDateTimeColumnWidth);
        }
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width > 0 ? width : LXW_DEF_COL_WIDTH, format);
        worksheet_write_string(sheet, 0, lxw_col_t(c), workbookText(titleOf(f.name, grid)).constData(), nullptr);
    }

    auto abandon = [&](const QString& message) {
        workbook_close(book);
        out.message = message;
        out.ok = false;
        return out;
    };
    if (!table.rewind())
        return abandon(table.error());
    QVector<QVariant> values;
    lxw_row_t row = 1;
    while (table.next(values)) {
        for (int c = 0; c < fields.size() && c < values.size(); ++c) {
            const QVariant& v = values[c];
            if (v.isNull())
                continue;
            const Field& f = fields[c];
            lxw_error rc = LXW_NO_ERROR;
            const QDateTime dt = f.kind == FieldKind::DateTime ? valueDateTime(v) : QDateTime();
            if (dt.isValid()) {
                lxw_datetime when{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                                  dt.time().minute(), double(dt.time().second())};
                rc = worksheet_write_datetime(sheet, row, lxw_col_t(c), &when, dateFormat);
            } else if (f.kind == FieldKind::Other && isNumber(v)) {
                rc = worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
            } else {
                const QString text = valueText(v, f.kind);
                if (text.isEmpty())
                    continue;
                rc = worksheet_write_string(sheet, row, lxw_col_t(c), workbookText(text).constData(),
                                            f.kind == FieldKind::Text ? textFormat : nullptr);
            }
            if (rc != LXW_NO_ERROR)
                return abandon(failure(QStringLiteral("ExportCellFailed"),
                                       QStringLiteral("导出失败：第 %s 条记录的字段 %s 不能写入工作簿（%s）。"),
                                       {QString::number(row), f.name, QString::fromUtf8(lxw_strerror(rc))}));
        }
        ++row;
        ++out.rows;
        if (out.rows % 500 == 0 && !tick(progress, out.rows, total)) {
            workbook_close(book);
            out.cancelled = true;
            return out;
        }
    }
    if (!table.error().isEmpty())
        return abandon(table.error());
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {out.path, QString::fromUtf8(lxw_strerror(rc))});
        return out;
    }
    if (!temp.renameTo(out.path)) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {out.path, QStringLiteral("rename")});
        return out;
    }
    tick(progress, out.rows, total);
    out.ok = true;
    return out;
}

ExportOutcome exportText(TableReader& table, const Grid& grid, const QString& path, const Progress& progress)
{
    ExportOutcome out;
    out.path = path;
    const QVector<Field> fields = table.fields();
    const qint64 total = table.count();

    // First pass: the widths that keep every line aligned.
    QVector<int> widths(fields.size());
    QStringList titles;
    for (int c = 0; c < fields.size(); ++c) {
        titles << lineSafe(titleOf(fields[c].name, grid));
        widths[c] = std::max(fields[c].size > 0 ? fields[c].size : kDefaultTextWidth, displayWidth(titles[c]) + 1);
    }
    if (!table.rewind()) {
        out.message = table.error();
        return out;
    }
    QVector<QVariant> values;
    qint64 seen = 0;
    while (table.next(values)) {
        for (int c = 0; c < fields.size() && c < values.size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(lineSafe(valueText(values[c], fields[c].kind))) + 1);
        if (++seen % 1000 == 0 && !tick(progress, seen / 2, total)) {
            out.cancelled = true;
            return out;
        }
    }
    if (!table.error().isEmpty() || !table.rewind()) {
        out.message = table.error();
        return out;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {path, file.errorString()});
        return out;
    }
    file.write("\xEF\xBB\xBF");
    QString line;
    for (int c = 0; c < fields.size(); ++c)
        pad(line, titles[c], widths[c]);
    file.write(line.toUtf8() + "\r\n");
    while (table.next(values)) {
        line.clear();
        for (int c = 0; c < fields.size(); ++c)
            pad(line, c < values.size() ? lineSafe(valueText(values[c], fields[c].kind)) : QString(), widths[c]);
        file.write(line.toUtf8() + "\r\n");
        ++out.rows;
        if (out.rows % 1000 == 0 && !tick(progress, (seen + out.rows) / 2, total)) {
            file.cancelWriting();
            out.cancelled = true;
            return out;
        }
    }
    if (!table.error().isEmpty()) {
        file.cancelWriting();
        out.message = table.error();
        return out;
    }
    if (!file.commit()) {
        out.message = failure(QStringLiteral("ExportCannotWrite"), QStringLiteral("无法写入文件 %s：%s"),
                              {path, file.errorString()});
        return out;
    }
    tick(progress, total < 0 ? out.rows : total, total);
    out.ok = true;
    return out;
}

ExportOutcome exportFile(TableReader& table, const Grid& grid, const QString& path, const Progress& progress)
{
    return formatOfPath(path) == FileFormat::Workbook ? exportWorkbook(table, grid, path, progress)
                                                      : exportText(table, grid, path, progress);
}

}  // namespace sheets

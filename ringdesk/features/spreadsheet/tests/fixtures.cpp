// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include <QDateTime>
#include <QFile>

#include <minizip/zip.h>
#include <xlsxwriter.h>

namespace fixtures {

// Opening with APPEND_STATUS_CREATE makes a new archive. The ok chain skips all later minizip
// calls after the first failure. zipClose is evaluated before ok, so it still runs and releases
// the handle, and the result is false if any step failed.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, data] : parts) {
        // A zeroed info leaves the entry's date and attributes at zero.
        zip_fileinfo info{};
        // Parts are deflated at the fastest level with no extra fields or comment; the final 1
        // asks for ZIP64 headers on each entry.
        ok = ok && zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_BEST_SPEED, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Shared strings are HTML-escaped so that markup in them stays text, but sheetData is spliced in
// raw so that a test can write any row numbers, formulas or cell types. The sheet lives at
// worksheets/data.xml and is reachable only through the rId1 relationship. No relationship lists
// sharedStrings.xml or styles.xml.
bool writeHandmadeWorkbook(const QString& path, const QByteArray& sheetData, const QStringList& strings,
                           const QByteArray& workbookPr, const QByteArray& styles)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    QByteArray sst = "<sst " + ns + ">";
    for (const QString& s : strings)
        sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
    sst += "</sst>";
    QList<QPair<QString, QByteArray>> parts{
        {QStringLiteral("[Content_Types].xml"), "<Types/>"},
        {QStringLiteral("xl/workbook.xml"), "<workbook " + ns + " " + rel + ">" + workbookPr +
                                                "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/data.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/data.xml"), "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
        {QStringLiteral("xl/sharedStrings.xml"), sst},
    };
    // With empty styles no styles.xml part is written at all.
    if (!styles.isEmpty())
        parts.append({QStringLiteral("xl/styles.xml"), styles});
    return writeZip(path, parts);
}

// constant_memory makes the writing library store strings inline instead of in a shared table. The
// loops go row by row upward, the order that mode needs.
bool writeWorkbook(const QString& path, const QVector<QVariantList>& rows, bool inlineStrings, bool mergeB1C1)
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
    // The merge of B1:C1 is set before any cell is written.
    if (mergeB1C1)
        worksheet_merge_range(sheet, 0, 1, 0, 2, "", nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // An invalid value writes no cell, so {} makes a row with nothing in it.
            if (!v.isValid())
                continue;
            // Only double and int become numbers; 13900139000.0, for example, is written as a
            // number cell. Any other type except QDateTime falls through to a string.
            if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Int) {
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            } else if (v.metaType().id() == QMetaType::QDateTime) {
                const QDateTime t = v.toDateTime();
                lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                                double(t.time().second())};
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &dt, date);
            } else {
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
    return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace fixtures

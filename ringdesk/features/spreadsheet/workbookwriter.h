// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/zipwriter.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>

#include <vector>

// A workbook of one sheet ("Sheet1") written into an .xlsx file as its rows come, in constant
// memory: the sheet's XML goes straight into the compressed part, texts as inline strings. Every
// cell takes the style of its column.
namespace sheets {

class WorkbookWriter {
public:
    enum class Style { General, Text, DateTime };
    struct Column {
        double width = 0;  // characters of the default font; 0: the default width
        Style style = Style::General;
    };

    WorkbookWriter() = default;
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Creates the file and starts the sheet.
    bool open(const QString& path, const QVector<Column>& columns);
    // Rows from 1, in increasing order; the cells of a row from left to right (column from 0).
    void beginRow(qint64 row);
    // False when the text is longer than a cell holds (nothing is written then). Characters XML
    // cannot carry are left out.
    bool text(int column, QStringView text);
    // Date-times are numbers too: days since 1899-12-30, the time of day as the fraction.
    void number(int column, double value);
    // False when the file could not be written (error() says why).
    bool endRow();
    // Finishes the sheet and writes the rest of the workbook.
    bool close();

    QString error() const { return m_error; }

    // The most characters (UTF-16 code units) a cell holds.
    static constexpr int kMaxCellText = 32767;
    // Excel's width in characters for a column set to this many characters of the default font.
    static double storedWidth(double characters);

private:
    void reserve(qsizetype bytes);
    bool flush();
    void put(const char* text, qsizetype size);
    template <qsizetype N>
    void put(const char (&text)[N])
    {
        put(text, N - 1);
    }
    void cellStart(int column);

    ZipWriter m_zip;
    QVector<Column> m_columns;
    // "<c r=\"B" and "\" s=\"1\"" of every column: a cell's reference and style around its row.
    QVector<QByteArray> m_cellHead;
    QVector<QByteArray> m_cellTail;
    char m_rowDigits[24] = {};
    int m_rowDigitCount = 0;
    bool m_rowOpen = false;
    std::vector<char> m_buffer;
    qsizetype m_used = 0;
    bool m_failed = false;
    QString m_error;
};

}  // namespace sheets

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/sheetcell.h"
#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QPair>

// Import of workbooks and fixed-width text files into a table. Headings choose the fields; a row is
// converted whole before it is stored, and the first cell that cannot be converted ends the import
// with a message naming the file row and column. Rows stored before it stay.
namespace sheets {

// One record of a file: its values by field (blank cells left out) and, for a keyed import, its key.
struct ImportRecord {
    QVector<QPair<QString, QVariant>> values;
    QString key;
};

// Where imported records go.
class ImportTarget {
public:
    virtual ~ImportTarget() = default;
    // The fields that may be written, in order.
    virtual QVector<Field> fields() const = 0;
    // Stores a record. With a key field (and a non-empty key), the first record whose key field equals
    // key gets the given values (*updated = true); otherwise a new record is added.
    virtual bool store(const QVector<QPair<QString, QVariant>>& values, const QString& keyField,
                       const QString& key, bool* updated) = 0;
    // Makes what was stored so far durable; a failing store undoes what came after the last commit.
    virtual bool commit() = 0;
    virtual QString error() const = 0;
    // Stores the records in order as store() would and commits them: all of them, or none when one is
    // refused (false with error()). Targets that can write many records at once do it here.
    virtual bool storeAll(const QVector<ImportRecord>& records, const QString& keyField, qint64* added,
                          qint64* updated);
};

struct ImportOutcome {
    bool ok = false;
    bool cancelled = false;
    qint64 added = 0;    // durable new records
    qint64 updated = 0;  // durable updated records
    QString message;     // why it stopped early, for the operator
};

// One field and where it sits: a sheet column, or a text position and width (-1: to the line's end).
struct MappingEntry {
    QString field;
    int column = 0;
    int start = 0;
    int width = -1;
};

// The heading row of a workbook: 2 when row 1 is empty from column 2 to column 2n, else 1.
int headingRowOf(const SheetRow& first, int n);
// Headings that name fields (a grid column's title or field name, or a field name without a grid),
// each field once, at most n; column numbers from 1.
QVector<MappingEntry> matchHeadings(const QStringList& headings, const Grid& grid,
                                    const QVector<Field>& fields, int n);

// The value a cell gives a field, or an invalid QVariant with *problem set.
QVariant convertCell(const Cell& cell, const Field& field, QString* problem);

ImportOutcome importWorkbook(RowSource& rows, ImportTarget& target, const Grid& grid, const QString& keyField,
                             const Progress& progress = {});

// Text of a file: UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark, or GB18030.
bool decodeText(const QByteArray& bytes, QString* text, QString* problem);

// Fixed-width text: headings in the first line, cut at spaces; every line adds a record.
ImportOutcome importText(const QString& text, ImportTarget& target, const Grid& grid, const Progress& progress = {});

// By the file's content and name: a zip file is read as .xlsx, a compound document as .xls, a name
// ending ".xlsx" or ".xls" that is neither is refused, and everything else is text.
ImportOutcome importFile(const QString& path, ImportTarget& target, const Grid& grid, const QString& keyField,
                         const Progress& progress = {});

// Text files larger than this are refused.
inline constexpr qint64 kMaxTextFileBytes = qint64(512) << 20;
// Text files with a longer line are refused (no record needs one; it would all sit in memory).
inline constexpr qint64 kMaxTextLineBytes = qint64(1) << 20;
// Records per transaction.
inline constexpr int kRowsPerCommit = 10000;
// Records read between two progress reports (each report lets the window answer a cancel).
inline constexpr int kRowsPerProgress = 200;

}  // namespace sheets

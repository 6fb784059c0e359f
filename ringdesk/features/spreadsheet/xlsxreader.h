// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/sheetcell.h"
#include "ringdesk/features/spreadsheet/xmlscanner.h"
#include "ringdesk/features/spreadsheet/ziparchive.h"

#include <QStringList>

#include <memory>

// The first sheet of an Office Open XML workbook, row by row: shared and inline strings, numbers,
// booleans, dates (numbers whose style is a date format, 1900 or 1904 based), the cached results of
// formulas. The sheet is parsed as it is unpacked, so its size costs no memory.
namespace sheets {

class XlsxReader : public RowSource {
public:
    // Unpacking limits per part.
    static constexpr qint64 kSheetLimit = qint64(2) << 30;
    static constexpr qint64 kStringsLimit = qint64(256) << 20;
    static constexpr qint64 kSmallPartLimit = qint64(16) << 20;
    // More shared strings than any contact list needs; each costs memory even when empty.
    static constexpr int kMaxSharedStrings = 1 << 21;
    // Characters one row may hold over all its cells (shared strings counted at each use).
    static constexpr qsizetype kMaxRowText = qsizetype(1) << 20;

    // Lower limits for the sheet and the shared strings (before open).
    void setPartLimits(qint64 sheet, qint64 strings)
    {
        m_sheetLimit = sheet;
        m_stringsLimit = strings;
    }
    // A lower number of shared strings (before open).
    void setSharedStringLimit(int count) { m_stringCountLimit = count; }

    // False with error() when the file is not a readable workbook.
    bool open(const QString& path);

    bool next(SheetRow& row) override;
    QString error() const override { return m_error; }

private:
    bool readWorkbook(QString& sheetPath, QString& stringsPath, QString& stylesPath);
    bool readSharedStrings(const QString& path);
    bool readStyles(const QString& path);
    bool fail(const QString& message);
    // A scanner over the part open in m_zip, unpacked as it asks for more.
    std::unique_ptr<XmlScanner> partScanner();
    // Why scanning a part stopped, for the operator.
    QString scanFailure(const XmlScanner& xml, const QString& part) const;
    void finishCell();

    ZipArchive m_zip;
    std::unique_ptr<XmlScanner> m_sheet;
    qint64 m_sheetLimit = kSheetLimit;
    qint64 m_stringsLimit = kStringsLimit;
    int m_stringCountLimit = kMaxSharedStrings;
    bool m_date1904 = false;
    bool m_ended = false;
    QStringList m_strings;
    QVector<bool> m_dateStyles;  // per cell format index

    // The cell being read.
    SheetRow m_row;
    bool m_inRow = false;
    int m_lastRow = 0;
    int m_column = 0;
    qsizetype m_rowText = 0;
    enum class Type { Number, Shared, Inline, FormulaText, Boolean, Error, Date } m_type = Type::Number;
    int m_style = 0;
    bool m_hasFormula = false;
    bool m_hasValue = false;
    QByteArray m_value;   // UTF-8, entities replaced
    QByteArray m_inline;
    enum class Text { None, Value, Inline, Phonetic } m_text = Text::None;
    QString m_error;
};

}  // namespace sheets

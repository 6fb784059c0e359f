// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/xlsxreader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <charconv>

namespace sheets {

namespace {

// One cell's text never exceeds what a workbook allows by much; anything longer is a crafted file.
constexpr int kMaxCellText = 32767 * 2;
// The parser keeps a text or tag whole until it ends; a real one is far shorter than this, even
// with every character written as an entity.
constexpr qint64 kMaxTokenBytes = qint64(4) << 20;

// A part's path from a relationship target beside xl/workbook.xml.
QString resolveTarget(const QString& target)
{
    // A leading slash means the target is relative to the package root. Other targets are resolved
    // against "xl". For example, "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml",
    // "/xl/styles.xml" becomes "xl/styles.xml", and "../docProps/app.xml" becomes
    // "docProps/app.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = QStringLiteral("xl").split(u'/');
    for (const QString& p : target.split(u'/')) {
        // A ".." above the package root is dropped instead of escaping the root, and empty or "."
        // segments are ignored.
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != QLatin1String(".") && !p.isEmpty())
            parts << p;
    }
    return parts.join(u'/');
}

// After the removal, any y, m, d, h or s letter marks a date or time format. For example,
// "dd/mm/yyyy" and "[h]:mm" are true, while "0.00" and "\"Total\" 0" are false.
bool isDateFormatCode(QString code)
{
    // Quoted text, escaped characters and bracketed colours or conditions are not part of the pattern.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]")));
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    for (QChar c : code) {
        const QChar l = c.toLower();
        if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's')
            return true;
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    // Ids in these ranges count as date or time formats. This applies only when the styles part
    // defines no numFmt of its own with that id.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

}  // namespace

// Only the first message is kept, so a later failure cannot hide the cause. Setting m_ended makes
// every later next() return false. Returning false lets callers write "return fail(...)".
bool XlsxReader::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    m_ended = true;
    return false;
}

// The order matters. The workbook yields the part paths and the date base. Shared strings and
// styles must be complete before any cell is read. The sheet part is opened last, because
// partScanner reads from whichever part m_zip has open.
bool XlsxReader::open(const QString& path)
{
    if (!m_zip.open(path))
        return fail(m_zip.error());
    QString sheetPath, stringsPath, stylesPath;
    if (!readWorkbook(sheetPath, stringsPath, stylesPath))
        return false;
    // A missing strings or styles part is not an error. Shared-string cells then report a missing
    // string, and no number is treated as a date.
    if (!stringsPath.isEmpty() && m_zip.contains(stringsPath) && !readSharedStrings(stringsPath))
        return false;
    if (!stylesPath.isEmpty() && m_zip.contains(stylesPath) && !readStyles(stylesPath))
        return false;
    if (!m_zip.openPart(sheetPath, m_sheetLimit))
        return fail(m_zip.error());
    // The scanner stays open across next() calls, and each call consumes the sheet a little
    // further.
    m_sheet = partScanner();
    return true;
}

bool XlsxReader::readWorkbook(QString& sheetPath, QString& stringsPath, QString& stylesPath)
{
    QByteArray data;
    // A workbook part that is absent gets its own message, distinct from one that exists but
    // cannot be unpacked.
    if (!m_zip.read(QStringLiteral("xl/workbook.xml"), kSmallPartLimit, data))
        return fail(m_zip.contains(QStringLiteral("xl/workbook.xml"))
                        ? m_zip.error()
                        : QStringLiteral("the zip file holds no workbook"));
    QString sheetId;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                // The 1904 flag moves the epoch that dateTimeFromSerial applies to date-styled
                // numbers.
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && sheetId.isEmpty()) {
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        sheetId = a.value().toString();
            }
        }
        if (xml.hasError())
            return fail(QStringLiteral("the workbook part is damaged: %1").arg(xml.errorString()));
    }
    // These defaults stand when the rels part is absent, unreadable, or lacks a matching entry.
    sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    stringsPath = QStringLiteral("xl/sharedStrings.xml");
    stylesPath = QStringLiteral("xl/styles.xml");
    QByteArray rels;
    if (m_zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), kSmallPartLimit, rels)) {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const auto a = xml.attributes();
            const QString target = resolveTarget(a.value(QLatin1String("Target")).toString());
            const QStringView type = a.value(QLatin1String("Type"));
            // The first sheet's relationship is matched by Id. The others are recognised by the
            // ending of their Type.
            if (!sheetId.isEmpty() && a.value(QLatin1String("Id")) == sheetId)
                sheetPath = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                stringsPath = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPath = target;
        }
    }
    return true;
}

std::unique_ptr<XmlScanner> XlsxReader::partScanner()
{
    // Chunks are pulled from the part m_zip has open at the moment of reading. kMaxTokenBytes
    // bounds what a single text or tag can hold in memory.
    return std::make_unique<XmlScanner>([this](QByteArray& chunk) { return m_zip.readChunk(chunk); }, kMaxTokenBytes);
}

QString XlsxReader::scanFailure(const XmlScanner& xml, const QString& part) const
{
    // A feed failure means unpacking failed, so the zip's own message is the one that explains it.
    if (xml.feedFailed())
        return m_zip.error();
    if (xml.tooLong())
        return QStringLiteral("the %1 holds a text or tag longer than a workbook allows").arg(part);
    return QStringLiteral("the %1 is damaged: %2").arg(part, xml.error());
}

bool XlsxReader::readSharedStrings(const QString& path)
{
    // Unpacked as scanned: the part may be hundreds of megabytes.
    if (!m_zip.openPart(path, m_stringsLimit))
        return fail(m_zip.error());
    const std::unique_ptr<XmlScanner> scanner = partScanner();
    XmlScanner& xml = *scanner;
    const QString part = QStringLiteral("shared strings part");
    // Every early exit closes the part first, so the sheet part can be opened afterwards.
    auto stop = [this](const QString& why) {
        m_zip.closePart();
        return fail(why);
    };
    QByteArray current;
    bool inItem = false, inText = false;
    // rPh holds a phonetic reading inside an item, and its t runs are excluded from the text. A
    // counter keeps this working even if rPh elements nest.
    int phonetic = 0;
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Token::Error:
            return stop(scanFailure(xml, part));
        case XmlScanner::Token::End:
            m_zip.closePart();
            return true;
        case XmlScanner::Token::StartElement:
            if (xml.name() == "si") {
                // The count is checked at each item's start, so m_strings never holds more than
                // m_stringCountLimit entries.
                if (m_strings.size() >= m_stringCountLimit)
                    return stop(QStringLiteral("the workbook holds more than %1 shared strings").arg(m_stringCountLimit));
                inItem = true;
                // All t runs of a rich-text item are appended into one string.
                current.clear();
            } else if (xml.name() == "rPh") {
                ++phonetic;
            } else if (xml.name() == "t" && inItem && phonetic == 0) {
                inText = true;
            }
            break;
        case XmlScanner::Token::Text:
            if (inText && !xml.appendText(current))
                return stop(QStringLiteral("the %1 is damaged: it refers to an unknown entity").arg(part));
            // UTF-8 takes at most three bytes for each UTF-16 unit.
            if (current.size() > 3 * kMaxCellText)
                return stop(QStringLiteral("the shared string %1 holds more text than a workbook allows").arg(m_strings.size()));
            break;
        case XmlScanner::Token::EndElement:
            if (xml.name() == "si") {
                // The byte bound above is loose, so the exact UTF-16 length is checked here. For
                // example, 70000 ASCII bytes pass the byte check (at most 196602) but fail here,
                // since 70000 is more than 65534.
                QString text = QString::fromUtf8(current);
                if (text.size() > kMaxCellText)
                    return stop(QStringLiteral("the shared string %1 holds more text than a workbook allows")
                                    .arg(m_strings.size()));
                // An item's position in m_strings equals its order in the part, which is the index
                // a shared-string cell's value names.
                m_strings << std::move(text);
                inItem = false;
            } else if (xml.name() == "rPh") {
                --phonetic;
            } else if (xml.name() == "t") {
                inText = false;
            }
            break;
        }
    }
}

bool XlsxReader::readStyles(const QString& path)
{
    QByteArray data;
    if (!m_zip.read(path, kSmallPartLimit, data))
        return fail(m_zip.error());
    QXmlStreamReader xml(data);
    // Custom format ids map to whether the format is a date. Only numFmt elements seen before an
    // xf affect that xf.
    QHash<int, bool> customDates;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Leaving cellXfs ends the section. xf elements elsewhere, as in cellStyleXfs, are not the
        // cell formats that a cell's s attribute indexes.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            customDates.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (xml.name() == QLatin1String("xf") && inCellXfs) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            // The index in m_dateStyles is the xf's position within cellXfs. A custom numFmt with
            // the same id overrides the built-in ranges.
            m_dateStyles << (customDates.contains(id) ? customDates.value(id) : isBuiltInDateFormat(id));
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("the styles are damaged: %1").arg(xml.errorString()));
    return true;
}

namespace {

// A number as a cell's value writes it ("1", "-2.5", "1E+20"), without the locale's separators.
bool parseNumber(QByteArrayView text, double* value)
{
    // std::from_chars rejects a leading '+', so it is skipped first. The whole text must be
    // consumed: "1E+20" and "+3" parse, while "", "+" and "12abc" do not.
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    const auto [end, ec] = std::from_chars(first, last, *value);
    return ec == std::errc() && end == last;
}

// The column of a "B12"-style reference as columnOfReference() reads it, straight from the bytes.
int columnOfBytes(QByteArrayView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        // Masking with 0xDF folds lower-case letters to upper case. Bytes of 0x80 and above are
        // rejected on the next line before the masked value is used. For example, "b12" gives 2,
        // "AA3" gives 26 + 1 = 27, and the first digit ends the letters.
        const unsigned char c = static_cast<unsigned char>(reference[i]) & 0xDF;  // upper case
        if (static_cast<unsigned char>(reference[i]) >= 0x80)
            return 0;
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + (c - 'A' + 1);
        if (column > kMaxSheetColumns)
            return 0;
    }
    // A reference without leading letters, or one past kMaxSheetColumns, yields 0, which next()
    // reports as a bad cell name.
    return i > 0 ? column : 0;
}

}  // namespace

void XlsxReader::finishCell()
{
    // m_column stays 0 until a c element of the current row sets it.
    if (m_column < 1)
        return;
    Cell cell;
    // Trimmed bytes serve indexes, booleans, dates and numbers. Formula text and inline strings
    // use the raw bytes, so their spaces survive.
    const QByteArrayView v = QByteArrayView(m_value).trimmed();
    switch (m_type) {
    case Type::Shared: {
        bool ok = false;
        // A shared-string cell with no value stays empty without a problem. An index that is out
        // of range or unreadable is reported.
        const int index = v.toInt(&ok);
        if (ok && index >= 0 && index < m_strings.size())
            cell = Cell::fromText(m_strings[index]);
        else if (m_hasValue)
            cell.problem = QStringLiteral("refers to a missing shared string");
        break;
    }
    case Type::Inline:
        cell = Cell::fromText(QString::fromUtf8(m_inline));
        break;
    case Type::FormulaText:
        if (m_hasValue)
            cell = Cell::fromText(QString::fromUtf8(m_value));
        break;
    case Type::Boolean:
        if (m_hasValue)
            cell = Cell::fromBoolean(v == "1" || v == "true");
        break;
    case Type::Error:
        // An error cell always carries a problem, even when its value is empty.
        cell.problem = QStringLiteral("holds the error value %1").arg(QString::fromUtf8(v));
        break;
    case Type::Date: {
        // Cells of type "d" hold ISO 8601 text rather than a serial number.
        const QDateTime dt = QDateTime::fromString(QString::fromUtf8(v), Qt::ISODate);
        if (dt.isValid())
            cell = Cell::fromDateTime(dt);
        else if (!v.isEmpty())
            cell.problem = QStringLiteral("holds the date \"%1\" that cannot be read").arg(QString::fromUtf8(v));
        break;
    }
    case Type::Number:
        if (v.isEmpty())
            break;
        double number = 0;
        if (!parseNumber(v, &number)) {
            cell.problem = QStringLiteral("holds \"%1\", which is not a number").arg(QString::fromUtf8(v));
        } else if (m_style >= 0 && m_style < m_dateStyles.size() && m_dateStyles[m_style]) {
            const QDateTime dt = dateTimeFromSerial(number, m_date1904);
            cell = dt.isValid() ? Cell::fromDateTime(dt) : Cell::fromNumber(number);
        } else {
            cell = Cell::fromNumber(number);
        }
        break;
    }
    // A formula whose result was never stored has no cached value and is reported as such.
    if (cell.type == Cell::Type::Empty && cell.problem.isEmpty() && m_hasFormula && !m_hasValue)
        cell.problem = QStringLiteral("holds a formula that was never calculated");
    // Empty cells with no problem add no entry, so cells ends at the last column that holds
    // something.
    if (cell.type == Cell::Type::Empty && cell.problem.isEmpty())
        return;
    // Each cell's text counts toward the row's total, so a shared string used many times counts at
    // each use.
    m_rowText += cell.text.size();
    if (m_row.cells.size() < m_column)
        m_row.cells.resize(m_column);
    m_row.cells[m_column - 1] = std::move(cell);
}

bool XlsxReader::next(SheetRow& row)
{
    // After the end of the data, an error or the end of sheetData, every later call returns false.
    if (m_ended)
        return false;
    XmlScanner& xml = *m_sheet;
    const QString part = QStringLiteral("sheet");
    for (;;) {
        const XmlScanner::Token token = xml.next();
        if (token == XmlScanner::Token::Error)
            return fail(scanFailure(xml, part));
        if (token == XmlScanner::Token::End) {
            m_ended = true;
            return false;
        }
        const QByteArrayView name = xml.name();
        if (token == XmlScanner::Token::StartElement) {
            if (name == "row") {
                const QByteArrayView r = xml.attribute("r");
                // A row without r follows the previous one. Numbers must rise strictly, and an r
                // that is not a number reads as 0 and is rejected.
                const int number = r.isEmpty() ? m_lastRow + 1 : r.toInt();
                if (number < 1 || number > kMaxSheetRows)
                    return fail(QStringLiteral("the sheet has a row numbered %1").arg(QString::fromUtf8(r)));
                if (number <= m_lastRow)
                    return fail(QStringLiteral("the rows of the sheet are out of order at row %1").arg(number));
                m_lastRow = number;
                m_row = SheetRow{number, {}};
                m_inRow = true;
                m_column = 0;
                m_rowText = 0;
            } else if (name == "c" && m_inRow) {
                const QByteArrayView r = xml.attribute("r");
                // A cell without r takes the column after the previous cell.
                const int column = r.isEmpty() ? m_column + 1 : columnOfBytes(r);
                if (column < 1 || column > kMaxSheetColumns)
                    return fail(QStringLiteral("the sheet has a cell named %1").arg(QString::fromUtf8(r)));
                m_column = column;
                const QByteArrayView t = xml.attribute("t");
                // A missing or unknown t means a number, as in the file format's default.
                m_type = t == "s"           ? Type::Shared
                         : t == "inlineStr" ? Type::Inline
                         : t == "str"       ? Type::FormulaText
                         : t == "b"         ? Type::Boolean
                         : t == "e"         ? Type::Error
                         : t == "d"         ? Type::Date
                                            : Type::Number;
                const QByteArrayView s = xml.attribute("s");
                // A cell with no s attribute uses format 0.
                m_style = s.isEmpty() ? 0 : s.toInt();
                // All per-cell state is reset here, so nothing from the previous cell leaks into
                // this one.
                m_hasFormula = m_hasValue = false;
                m_value.clear();
                m_inline.clear();
                m_text = Text::None;
            } else if (name == "v") {
                m_text = Text::Value;
            } else if (name == "f") {
                m_hasFormula = true;
            } else if (name == "rPh") {
                m_text = Text::Phonetic;
            } else if (name == "t" && m_text != Text::Phonetic && m_type == Type::Inline) {
                m_text = Text::Inline;
            }
        } else if (token == XmlScanner::Token::Text) {
            // Text outside v or an inline t, such as a formula in f, is dropped.
            QByteArray* into = m_text == Text::Value ? &m_value : m_text == Text::Inline ? &m_inline : nullptr;
            if (into && !xml.appendText(*into))
                return fail(QStringLiteral("the sheet is damaged: it refers to an unknown entity"));
            // UTF-8 takes at most three bytes for each UTF-16 unit; the exact count is checked below.
            if (into && into->size() > 3 * kMaxCellText)
                return fail(QStringLiteral("the cell %1%2 holds more text than a workbook allows")
                                .arg(columnName(m_column))
                                .arg(m_lastRow));
        } else if (token == XmlScanner::Token::EndElement) {
            if (name == "v") {
                m_text = Text::None;
                // m_hasValue is set even for an empty v. This separates a stored empty result from
                // a formula that was never calculated.
                m_hasValue = true;
            } else if (name == "t" || name == "rPh") {
                m_text = Text::None;
            } else if (name == "c" && m_inRow) {
                finishCell();
                // finishCell checked only the byte size, so the converted UTF-16 length is checked
                // against the limit here.
                const Cell& cell = m_row.cell(m_column);
                if (cell.text.size() > kMaxCellText)
                    return fail(QStringLiteral("the cell %1%2 holds more text than a workbook allows")
                                    .arg(columnName(m_column))
                                    .arg(m_lastRow));
                // The limit applies to the whole row. The error names the cell at which the total
                // passed it.
                if (m_rowText > kMaxRowText)
                    return fail(QStringLiteral("the row %1 holds more than %2 characters of text (at cell %3)")
                                    .arg(m_lastRow)
                                    .arg(kMaxRowText)
                                    .arg(columnName(m_column) + QString::number(m_lastRow)));
            } else if (name == "row" && m_inRow) {
                m_inRow = false;
                // The row is handed over by move, and m_row is reset so the next row starts empty.
                row = std::move(m_row);
                m_row = SheetRow{};
                return true;
            } else if (name == "sheetData") {
                m_ended = true;
                return false;
            }
        }
    }
}

}  // namespace sheets

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/importfile.h"

#include "common/tranlang.h"
#include "platform/codepage.h"
#include "ringdesk/features/spreadsheet/importbatch.h"

#include <QStringDecoder>

namespace sheets {

using namespace detail;

// Turns a whole file's bytes into text. It tries UTF-16 only when a UTF-16 byte-order mark starts
// the bytes, then UTF-8, then GB18030. On refusal it sets *problem and returns false, so problem
// must not be null, and *text may already hold partial output.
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
    // The zero-byte test comes after the UTF-16 case because UTF-16 text of plain ASCII is full of
    // zero bytes.
    if (bytes.contains('\0'))
        return bad(QStringLiteral("it is not a text file"));
    // The UTF-8 mark is cut off so it never reaches the text. The test below still looks at the
    // original bytes to know whether a mark was there.
    QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    const std::string_view view(body.constData(), size_t(body.size()));
    if (platform::isValidUtf8(view)) {
        *text = QString::fromUtf8(body);
        return true;
    }
    // With a UTF-8 mark the file declares itself UTF-8, so invalid bytes are refused as damaged
    // instead of being retried as GB18030.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bad(QStringLiteral("the UTF-8 text is damaged"));
    const std::string utf8 = platform::gb18030ToUtf8(view);
    *text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // GB18030 text is accepted only when the converted result holds no U+FFFD replacement
    // character.
    if (text->contains(QChar(0xFFFD)))
        return bad(QStringLiteral("its text is neither UTF-8 nor GB18030"));
    return true;
}

namespace {

// Counts only ASCII spaces; a tab or any other character ends the count.
int leadingSpaces(const QString& line)
{
    int i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    return i;
}

// Pieces of a line between display columns: piece i runs from starts[i] to starts[i + 1]. A wide
// character that starts inside a piece belongs to it whole. The pieces are views of the line.
QList<QStringView> cutAt(QStringView line, const QVector<int>& starts)
{
    // One slot per start. A slot whose column no character reaches stays an empty view.
    QList<QStringView> pieces(starts.size());
    int position = 0;
    // -1 means no start has been reached yet, so characters before starts[0] fall into no piece
    // and are dropped.
    int piece = -1;
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i < line.size();) {
        char32_t c = line[i].unicode();
        qsizetype length = 1;
        // A surrogate pair is taken as one character, so the width test sees the full code point
        // and a cut never splits the pair.
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line[i], line[i + 1]);
            length = 2;
        }
        // This may pass several starts at once, leaving the skipped pieces empty. With starts {0,
        // 3}, a wide character at column 2 covers columns 2 and 3 and stays whole in piece 0. The
        // next character, at column 4, opens piece 1.
        int next = piece;
        while (next + 1 < starts.size() && position >= starts[next + 1])
            ++next;
        if (next != piece) {
            if (piece >= 0)
                pieces[piece] = line.sliced(pieceStart, i - pieceStart);
            piece = next;
            pieceStart = i;
        }
        position += isWideCharacter(c) ? 2 : 1;
        i += length;
    }
    // The last piece runs to the line's end, so text past the last heading's column goes to the
    // last heading.
    if (piece >= 0)
        pieces[piece] = line.sliced(pieceStart);
    return pieces;
}

}  // namespace

// The first line's words are headings, matched to the target's fields. When some match, every
// later line is cut at the heading columns. When none match, the first line is data too, and every
// line is split at spaces and filled into defaultFields in order. Records go through a Batch. The
// first value that fails to convert stops the import after storing the rows before it.
ImportOutcome detail::importLines(const NextLine& nextLine, ImportTarget& target, const Grid& grid, const Progress& progress)
{
    ImportOutcome out;
    const QVector<Field> fields = target.fields();
    // The count handed to matchHeadings: the grid's columns, or the fields when the grid is empty.
    const int n = grid.isEmpty() ? int(fields.size()) : int(grid.size());
    QString first;
    // A missing or blank first line stores nothing and only sets the message.
    if (!nextLine(first) || first.trimmed().isEmpty()) {
        out.message = TranFormat(QStringLiteral("ImportNoHeadings"),
                                 QStringLiteral("文件的第一行是空的，没有标题。没有导入任何数据。"), {});
        return out;
    }
    // The headings' indent is removed before measuring, so starts count from the first heading
    // character. Data lines lose the same indent below.
    const int indent = leadingSpaces(first);
    const QString headingLine = first.mid(indent);

    // Headings and the display column where each begins.
    QStringList headings;
    QVector<int> starts;
    int position = 0;
    QString word;
    int wordStart = 0;
    // Positions are display columns, where wide characters take two. Two wide characters, a space
    // and another heading give starts {0, 5}.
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
    // m.column is 1-based, so it becomes an index into headings and starts. Entries whose field is
    // not among fields are dropped.
    const QVector<MappingEntry> matched = matchHeadings(headings, grid, fields, n);
    QVector<QPair<int, Field>> used;  // heading index, field
    for (const MappingEntry& m : matched)
        if (const Field* f = fieldNamed(fields, m.field))
            used.append({m.column - 1, *f});
    QVector<Field> byOrder;
    // byOrder is filled only when no heading matched. The loop below uses either used or byOrder,
    // never both.
    if (matched.isEmpty())
        for (const QString& name : defaultFields(grid, fields))
            if (const Field* f = fieldNamed(fields, name))
                byOrder << *f;

    Batch batch(target, out, QString());
    // Turns a store failure into the outcome's message, naming the row the batch failed on.
    auto refused = [&] {
        out.message = storeFailed(out, batch.failedRow(), target.error());
        return out;
    };
    qint64 done = 0;
    // Counts every line read, blank ones and the heading line included, so messages name the line
    // as it stands in the file.
    qint64 number = 1;  // of the line in the file
    QString line = first;
    // Without matching headings the first line is data too.
    bool haveLine = matched.isEmpty();
    for (;;) {
        if (!haveLine) {
            if (!nextLine(line))
                break;
            ++number;
        }
        haveLine = false;
        // Blank lines are skipped but still counted in number.
        if (QStringView(line).trimmed().isEmpty())
            continue;
        ImportRecord record;
        record.values.reserve(matched.isEmpty() ? byOrder.size() : used.size());
        QString problem, problemColumn, problemField;
        auto convert = [&](const QString& piece, const Field& f, int column) -> bool {
            // An empty piece is stored without conversion: an empty string for a Text field, a
            // null value for any other kind.
            if (piece.isEmpty()) {
                record.values.append({f.name, f.kind == FieldKind::Text ? QVariant(QString()) : QVariant()});
                return true;
            }
            // Failure is detected by problem becoming non-empty, not by the returned value.
            QVariant v = convertCell(Cell::fromText(piece), f, &problem);
            if (!problem.isEmpty()) {
                problemColumn = QString::number(column);
                problemField = f.name;
                return false;
            }
            record.values.append({f.name, std::move(v)});
            return true;
        };
        bool converted = true;
        if (!matched.isEmpty()) {
            // Lines keep their own leading spaces beyond the headings' indent: an empty first field stays empty.
            const QStringView body = QStringView(line).sliced(std::min(indent, leadingSpaces(line)));
            const QList<QStringView> pieces = cutAt(body, starts);
            for (const auto& [h, f] : used)
                if (!(converted = convert(pieces[h].trimmed().toString(), f, starts[h] + indent + 1)))
                    break;
        } else {
            // Runs of spaces count as one separator. Missing trailing words give empty values, and
            // extra words are ignored.
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            for (int w = 0; w < byOrder.size(); ++w)
                if (!(converted = convert(w < words.size() ? words[w] : QString(), byOrder[w], w + 1)))
                    break;
        }
        if (!converted) {
            // Rows collected before the failing one are stored before the import stops with the
            // line and column.
            if (!batch.flush())
                return refused();
            out.message = stoppedAt(out, number, problemColumn, problemField, problem);
            return out;
        }
        if (!batch.add(std::move(record), number))
            return refused();
        // Every kRowsPerProgress records the progress is reported. A false answer stores what is
        // batched and ends as cancelled.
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

// Hands text to importLines line by line. Each line ends at '\n', with one trailing '\r' dropped.
// "a\r\nb\n" gives "a", "b" and a final empty line, which importLines skips as blank.
ImportOutcome importText(const QString& text, ImportTarget& target, const Grid& grid, const Progress& progress)
{
    // As split at '\n': at least one line, the last one after the last '\n'.
    qsizetype position = 0;  // -1 after the last line
    return importLines(
        [&](QString& line) {
            // -1 is set once the piece after the last '\n' has been handed over.
            if (position < 0)
                return false;
            const qsizetype end = text.indexOf(u'\n', position);
            line = text.mid(position, end < 0 ? -1 : end - position);
            if (line.endsWith(u'\r'))
                line.chop(1);
            position = end < 0 ? -1 : end + 1;
            return true;
        },
        target, grid, progress);
}

}  // namespace sheets

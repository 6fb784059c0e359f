// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a text file to the text import: decoding (UTF-8, UTF-16 with a byte-order
// mark, GB18030), the heading line, cutting lines at display columns and converting each piece for
// its field. The records go to a target that only checks what arrives. The same bytes as a file
// must give the same lines when streamed, and a low line limit must refuse every longer line.
#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/textfilelines.h"

#include <QSet>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Last: its check() macro must not meet the headers above.
#include "testing/fuzzcheck.h"

namespace {

const QVector<sheets::Field> kFields{
    {QStringLiteral("Name"), sheets::FieldKind::Text, 20},
    {QStringLiteral("Tele"), sheets::FieldKind::Text, 20},
    {QStringLiteral("TeleTime"), sheets::FieldKind::DateTime, 0},
    {QStringLiteral("Times"), sheets::FieldKind::Other, 0},
};

// Stores nothing; checks that each record names known fields, each once, with values of their kind.
class CheckingTarget : public sheets::ImportTarget {
public:
    QVector<sheets::Field> fields() const override { return kFields; }
    bool store(const QVector<QPair<QString, QVariant>>& values, const QString&, const QString&,
               bool* updated) override
    {
        QSet<QString> seen;
        for (const auto& [name, value] : values) {
            check(!seen.contains(name));
            seen.insert(name);
            bool known = false;
            for (const sheets::Field& f : kFields) {
                if (f.name != name)
                    continue;
                known = true;
                if (f.kind == sheets::FieldKind::DateTime && !value.isNull())
                    check(value.toDateTime().isValid());
            }
            check(known);
        }
        *updated = false;
        ++pending;
        return true;
    }
    bool commit() override
    {
        durable += pending;
        pending = 0;
        return true;
    }
    QString error() const override { return {}; }

    qint64 pending = 0;
    qint64 durable = 0;
};

// Streams the file at path with the given line limit: the lines, or false.
bool streamLines(const QString& path, qint64 limit, QStringList* lines, QString* problem)
{
    sheets::TextFileLines reader;
    if (!reader.open(path, problem, limit))
        return false;
    QString line;
    while (reader.next(line))
        *lines << line;
    return true;
}

// Empty lines at the end are skipped by the import, however many there are.
void dropEmptyEnd(QStringList& lines)
{
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
}

void checkStreaming(const QByteArray& bytes, bool decoded, const QString& text)
{
    QTemporaryFile file;
    if (!file.open())
        return;
    file.write(bytes);
    file.close();
    QStringList lines;
    QString problem;
    const bool streamed = streamLines(file.fileName(), sheets::kMaxTextLineBytes, &lines, &problem);
    check(streamed == decoded);
    if (!streamed) {
        check(!problem.isEmpty());
        return;
    }
    QStringList expected = text.split(u'\n');
    for (QString& l : expected)
        if (l.endsWith(u'\r'))
            l.chop(1);
    dropEmptyEnd(lines);
    dropEmptyEnd(expected);
    check(lines == expected);

    constexpr qint64 kSmallLimit = 32;
    QStringList shortLines;
    if (streamLines(file.fileName(), kSmallLimit, &shortLines, &problem)) {
        dropEmptyEnd(shortLines);
        check(shortLines == lines);
        for (const QString& l : shortLines)
            check(l.size() <= kSmallLimit);
    } else {
        check(problem.contains(QLatin1String("longer than")));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    QString problem;
    const bool decoded = sheets::decodeText(bytes, &text, &problem);
    checkStreaming(bytes, decoded, text);
    if (!decoded) {
        check(!problem.isEmpty());
        return 0;
    }
    // With a grid (headings may be its titles) and without one (headings are field names).
    const sheets::Grid grid{{QStringLiteral("Name"), QStringLiteral("姓名"), 10},
                            {QStringLiteral("TeleTime"), QStringLiteral("来电时间"), 19}};
    for (const sheets::Grid& g : {grid, sheets::Grid{}}) {
        CheckingTarget target;
        const sheets::ImportOutcome out = sheets::importText(text, target, g);
        check(out.ok == out.message.isEmpty());
        check(out.added == target.durable);  // every counted record was committed, no more
        check(out.ok ? target.pending == 0 : true);
    }
    return 0;
}

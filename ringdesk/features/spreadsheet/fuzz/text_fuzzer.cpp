// Feeds arbitrary bytes as a text file to the text import: decoding (UTF-8, UTF-16 with a byte-order
// mark, GB18030), the heading line, cutting lines at display columns and converting each piece for
// its field. The records go to a target that only checks what arrives.
#include "ringdesk/features/spreadsheet/importfile.h"

#include <QSet>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    QString problem;
    if (!sheets::decodeText(bytes, &text, &problem)) {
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

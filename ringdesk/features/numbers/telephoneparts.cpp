// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/numbers/telephoneparts.h"

#include "ringdesk/core/contactcolumns.h"

namespace numbers::parts {

namespace {

bool folds(const SqlDialect& d)
{
    // The embedded engine's LIKE ignores the case of ASCII letters (and only theirs): the pieces and
    // the searched text are folded the same way, so the pieces never miss what LIKE finds.
    return d.engine() == SqlEngine::Sqlite;
}

QString foldAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

}  // namespace

QStringList tableStatements(const SqlDialect& d)
{
    const QString integer = d.columnType(SqlDialect::ColumnType::Integer);
    // Pieces compare byte by byte on both engines, so that a range of them is a prefix.
    const QString piece = d.engine() == SqlEngine::Postgres ? QStringLiteral("text COLLATE \"C\"")
                                                            : d.columnType(SqlDialect::ColumnType::Text);
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS ") + d.quote("UserParts") + QStringLiteral(" (") +
                d.quote("UserID") + u' ' + integer + QStringLiteral(" NOT NULL, ") + d.quote("Part") + u' ' +
                piece + QStringLiteral(" NOT NULL)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + d.quote("UserPartsDue") + QStringLiteral(" (") +
                d.quote("UserID") + u' ' + integer + QStringLiteral(" NOT NULL)")};
}

QStringList indexStatements(const SqlDialect& d)
{
    // The contact's key beside the piece: the look-up reads that index alone. By contact: a catch-up
    // drops the pieces of the contacts it reads again.
    auto index = [&](const char* name, const QString& columns) {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + d.quote(QLatin1String(name)) +
               QStringLiteral(" ON ") + d.quote("UserParts") + QStringLiteral(" (") + columns + u')';
    };
    return {index("ix_UserParts_Part", d.quote("Part") + QStringLiteral(", ") + d.quote("UserID")),
            index("ix_UserParts_UserID", d.quote("UserID"))};
}

QStringList dropIndexStatements(const SqlDialect& d)
{
    return {QStringLiteral("DROP INDEX IF EXISTS ") + d.quote("ix_UserParts_Part"),
            QStringLiteral("DROP INDEX IF EXISTS ") + d.quote("ix_UserParts_UserID")};
}

QString insertStatement(const SqlDialect& d, const QString& idCondition)
{
    const QString id = d.quote("ID");
    const QStringList& teles = contactcolumns::telephoneFields();
    const QString where =
        idCondition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + id + u' ' + idCondition;
    QStringList columns{id};
    QStringList fields;
    for (const QString& tele : teles) {
        columns << d.quote(tele);
        fields << QStringLiteral("SELECT ") + id + QStringLiteral(", ") + d.quote(tele) +
                      QStringLiteral(" FROM u");
    }
    if (d.engine() == SqlEngine::Postgres) {
        // The server walks each text with a series: faster than the recursion below.
        QStringList quoted = columns.mid(1);
        return QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, substr(t, k) FROM %5 "
                              "CROSS JOIN LATERAL unnest(ARRAY[%6]) AS f(t) "
                              "CROSS JOIN LATERAL generate_series(1, length(t) - %7, %8) AS p(k)%9")
            .arg(d.quote("UserParts"), d.quote("UserID"), d.quote("Part"), id, d.quote("Users"),
                 quoted.join(QStringLiteral(", ")), QString::number(kShortestPiece - 1),
                 QString::number(kStep), where);
    }
    const QString users = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(" FROM ") + d.quote("Users") + where;
    const QString piece = folds(d) ? QStringLiteral("lower(substr(t, k))") : QStringLiteral("substr(t, k)");
    // One row per piece: k walks each text by kStep while kShortestPiece characters remain.
    return QStringLiteral("WITH RECURSIVE u AS (%1), f(i, t) AS (%2), "
                          "p(i, t, k) AS (SELECT i, t, 1 FROM f WHERE length(t) >= %3 "
                          "UNION ALL SELECT i, t, k + %4 FROM p WHERE length(t) - k >= %4 + %3 - 1) "
                          "INSERT INTO %5 (%6, %7) SELECT i, %8 FROM p")
        .arg(users, fields.join(QStringLiteral(" UNION ALL ")))
        .arg(kShortestPiece)
        .arg(kStep)
        .arg(d.quote("UserParts"), d.quote("UserID"), d.quote("Part"), piece);
}

std::optional<SqlDialect::Condition> containsCondition(const SqlDialect& d, const QString& text)
{
    // Pieces are cut by characters, not by UTF-16 units.
    const QList<uint> chars = (folds(d) ? foldAscii(text) : text).toUcs4();
    if (chars.size() < kShortestText)
        return std::nullopt;
    // Above every piece that starts with the key: the last code point there is.
    const QString beyond = QString::fromUcs4(U"\U0010FFFF");
    const QString userId = d.quote("UserID");
    const QString part = d.quote("Part");
    const QString fromParts = QStringLiteral("SELECT ") + userId + QStringLiteral(" FROM ") +
                              d.quote("UserParts") + QStringLiteral(" WHERE ") + part +
                              QStringLiteral(" >= %1 AND ") + part + QStringLiteral(" < %2");
    SqlDialect::Condition c;
    QStringList candidates;
    for (int shift = 0; shift < kStep; ++shift) {
        const QString key = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + shift,
                                              chars.size() - shift);
        const QString from = QStringLiteral(":partFrom%1").arg(shift);
        const QString to = QStringLiteral(":partTo%1").arg(shift);
        candidates << fromParts.arg(from, to);
        c.values.append({from, key});
        c.values.append({to, key + beyond});
    }
    candidates << QStringLiteral("SELECT ") + userId + QStringLiteral(" FROM ") + d.quote("UserPartsDue");
    const SqlDialect::Condition columns = d.telephoneContains(text);
    c.sql = QStringLiteral("(") + d.quote("ID") + QStringLiteral(" IN (") +
            candidates.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") AND ") + columns.sql + u')';
    c.values += columns.values;
    return c;
}

}  // namespace numbers::parts

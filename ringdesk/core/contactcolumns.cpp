// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/contactcolumns.h"

namespace contactcolumns {

namespace {

// Gathers the field names of the kColumns entries the predicate keeps, in the order of kColumns.
// The predicate is a plain function pointer, so only lambdas without captures can be passed.
QStringList fieldsWhere(bool (*keep)(const Column&))
{
    QStringList fields;
    for (const Column& c : kColumns)
        if (keep(c))
            fields << QString::fromLatin1(c.field);
    return fields;
}

}  // namespace

const Column* find(const QString& field)
{
    // The scan is linear and case-sensitive, so "tele1" finds nothing.
    for (const Column& c : kColumns)
        if (field == QLatin1String(c.field))
            return &c;
    return nullptr;
}

const QStringList& editableFields()
{
    // The list is built on the first call and kept for the rest of the run. A function-local
    // static is initialised only once, even when threads race for it.
    static const QStringList fields = fieldsWhere([](const Column& c) { return c.kind != Kind::Date; });
    return fields;
}

const QStringList& telephoneFields()
{
    static const QStringList fields = fieldsWhere([](const Column& c) { return c.kind == Kind::Telephone; });
    return fields;
}

bool isTelephone(const QString& field)
{
    const Column* c = find(field);
    // An unknown name answers false instead of failing.
    return c && c->kind == Kind::Telephone;
}

}  // namespace contactcolumns

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/contactmerge.h"

#include "ringdesk/core/contactcolumns.h"

#include <algorithm>

namespace {

bool sameFields(const ContactFields& a, const ContactFields& b)
{
    const QStringList& fields = contactcolumns::editableFields();
    // Only the editable fields are compared, as text, so a null and an empty string count as
    // equal. CDate and any other keys are ignored.
    return std::all_of(fields.cbegin(), fields.cend(),
                       [&](const QString& f) { return a.value(f).toString() == b.value(f).toString(); });
}

}  // namespace

bool contactChangedElsewhere(const ContactFields& read, const ContactFields& mine,
                             const ContactFields& stored)
{
    // True only when the stored row differs both from what was read and from what this desk would
    // write. If stored equals mine, the other desk made the same edit and there is nothing to ask.
    return !sameFields(stored, read) && !sameFields(stored, mine);
}

ContactFields mergeContact(const ContactFields& read, const ContactFields& mine, const ContactFields& theirs)
{
    ContactFields merged;
    for (const QString& f : contactcolumns::editableFields()) {
        const QString was = read.value(f).toString();
        const QString my = mine.value(f).toString();
        const QString their = theirs.value(f).toString();
        // Mine is the default and stays a QVariant, so a null value stays null.
        QVariant value = mine.value(f);
        // A field unchanged here takes theirs; if they did not change it either, theirs equals
        // what was read. For the remark, with was "a", my "a b" and their "a c", neither text
        // contains the other, so the result is "a c", a newline, then "a b". If their text already
        // contains mine, theirs is kept alone.
        if (my == was)
            value = theirs.value(f);
        else if (their != was && f == QLatin1String("Rema") && !my.contains(their))
            value = their.contains(my) ? their : their + u'\n' + my;
        merged.insert(f, value);
    }
    return merged;
}

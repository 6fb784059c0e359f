// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// Two desks' edits of one contact, by editable field (contactcolumns::editableFields()). Values
// compare as text: the engines answer an empty field as null or as "".
using ContactFields = QHash<QString, QVariant>;

// Another desk stored the contact since it was read here, and differently from what this desk is
// about to store: the one case worth a question.
bool contactChangedElsewhere(const ContactFields& read, const ContactFields& mine,
                             const ContactFields& stored);

// A field only one desk changed takes that desk's value; one both changed keeps mine, except the
// remark, which keeps both texts (each once).
ContactFields mergeContact(const ContactFields& read, const ContactFields& mine, const ContactFields& theirs);

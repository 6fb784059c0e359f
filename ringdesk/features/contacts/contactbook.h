// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/contactmerge.h"
#include "ringdesk/core/editconflict.h"
#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sortcycle.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The contact book's data: Users read page by page with the surname filter, single-field queries and
// the sort cycle, and one row at a time edited, inserted (stamped with CDate) or deleted by its key.
namespace contacts {

// The fields of the side panel, in order; every identifier used in a statement comes from here.
const QStringList& contactFields();
bool isTelephoneField(const QString& field);

// The surname of a name: "欧阳" for names that begin with it, otherwise what fits in the first two
// bytes in GB18030 without cutting a character ("李四" -> "李", "Smith" -> "Sm", "A李" -> "A").
QString surnameOf(const QString& name);
// The surname list of names in order: each surname once when it differs from the one before.
QStringList surnames(const QStringList& names);

// A telephone number may have at most this many characters.
inline constexpr int kMaxTelephoneLength = contactcolumns::kTelephoneLength;

class ContactBook {
public:
    enum class State { Browse, Edit, Insert };

    ContactBook(QString connectionName, const SqlDialect& dialect);

    PagedQuery& rows() { return m_rows; }
    const SortState& sort() const { return m_sort; }

    // Filters: every one re-reads the rows.
    bool filterSurname(const QString& surname);
    bool filterField(const QString& field, const QString& text);  // '%' is the wildcard
    bool clickTitle(const QString& field);
    bool runQuery();

    int current() const { return m_current; }
    void setCurrent(int row);
    State state() const { return m_state; }

    // The value shown for the current row (the edit buffer while editing).
    QVariant value(int row, const QString& field);
    bool edit();
    void append(const QDateTime& now);
    bool setField(const QString& field, const QVariant& value);
    // Stores the row; false with lastError() (also when another desk deleted it meanwhile). When
    // another desk changed the row since edit() read it, onConflict (mine, theirs) decides; without
    // it, mine is stored.
    bool post();
    std::function<EditConflictChoice(const ContactFields& mine, const ContactFields& theirs)> onConflict;
    // Reads the rows again, the current one kept by its key; not while a row is being edited.
    bool refreshRows();
    void cancel();
    bool deleteCurrent();
    QString lastError() const { return m_error; }

    // Distinct values of a column in order (for the surname and group lists).
    QStringList distinct(const QString& field) const;

private:
    QString m_connection;
    const SqlDialect* m_dialect;
    PagedQuery m_rows;
    SortState m_sort{QStringLiteral("User"), 2};
    int m_current = -1;
    State m_state = State::Browse;
    QHash<QString, QVariant> m_buffer;
    ContactFields m_read;  // the row as edit() found it
    QString m_error;

    std::optional<ContactFields> storedRow(const QVariant& key);
    // Settles a change by another desk before the update; false: nothing is left to store.
    bool settleConflict(const QVariant& key);
};

}  // namespace contacts

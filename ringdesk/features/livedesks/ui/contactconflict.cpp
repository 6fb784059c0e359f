// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/ui/contactconflict.h"

#include "common/tranlang.h"
#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/features/livedesks/ui/conflictchoice.h"

#include <QMessageBox>

// Looks the field up in the contact column table. An unknown name comes back unchanged; a known
// one is translated under "LiveDesks_Field" plus the field name, with the column's UTF-8 label as
// the default text.
QString contactFieldCaption(const QString& field)
{
    const contactcolumns::Column* column = contactcolumns::find(field);
    if (!column)
        return field;
    return TranText(QStringLiteral("LiveDesks_Field") + field, QString::fromUtf8(column->label));
}

namespace {

// One line per field: a remark's own line breaks would read as further fields.
QString oneLine(const QVariant& value)
{
    // Every line break becomes an arrow mark, so "a\nb" reads "a ↵ b" and the value stays on the
    // single line the difference list gives it.
    return value.toString().replace(u'\n', QStringLiteral(" ↵ "));
}

}  // namespace

EditConflictChoice askContactConflict(QWidget* owner, const ContactFields& mine, const ContactFields& theirs,
                                      const std::function<void(QMessageBox&)>& present)
{
    const QString format =
        TranText(QStringLiteral("LiveDesks_ContactDifference"), QStringLiteral("%1：%2  →  %3"));
    QStringList differences;
    // Only editable fields are compared, and only as text: two values that print the same count as
    // equal even if their types differ.
    for (const QString& f : contactcolumns::editableFields()) {
        const QString my = mine.value(f).toString();
        const QString their = theirs.value(f).toString();
        if (my != their)
            differences << format.arg(contactFieldCaption(f), oneLine(my), oneLine(their));
    }
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("frmContactConflict"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(
        TranText(QStringLiteral("LiveDesks_ContactConflictCaption"), QStringLiteral("保存联系人")));
    box.setText(TranText(QStringLiteral("LiveDesks_ContactConflict"),
                         QStringLiteral("此联系人已被其他坐席修改。我的内容 → 其他坐席保存的内容：")));
    // One difference per line. If no editable field differs, the informative text is empty and
    // only the question shows.
    box.setInformativeText(differences.join(u'\n'));
    // After the informative text, whose label it then reaches too: typed values are never markup.
    box.setTextFormat(Qt::PlainText);
    // The choice goes back unapplied; the caller decides what keep, take or merge does to the
    // contact.
    return askKeepTakeOrMerge(box, present);
}

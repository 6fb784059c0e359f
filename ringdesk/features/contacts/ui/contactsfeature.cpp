// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/contacts/ui/contactsfeature.h"

#include "ringdesk/features/contacts/ui/frmusersetup.h"

#include <QLabel>
#include <QPointer>

// The data module is captured by reference, so it must outlive the hook, while the book hooks are
// copied once here and later changes to them are not seen.
void ContactsFeature::install(DeskFeatureContext& context)
{
    VeskMainHooks& hooks = context.main;
    TdmTele& dm = context.dm;
    const ContactBookHooks& bookHooks = context.book;
    hooks.openContactBook = [&dm, bookHooks](QWidget* owner) {
        ContactBookHooks book = bookHooks;
        // The main window's number display, while the main window is on screen.
        QPointer<QWidget> main(owner);
        // The QPointer turns null once the owner is destroyed, so a closed main window yields an
        // empty number instead of a dangling access.
        book.callerNumber = [main]() -> QString {
            if (!main || !main->isVisible())
                return {};
            // The number comes from a QLabel named Panel1 among the owner's children, and it is
            // empty when there is no such label.
            const auto* panel = main->findChild<QLabel*>(QStringLiteral("Panel1"));
            return panel ? panel->text().trimmed() : QString();
        };
        ShowContactBook(dm, book, owner);
    };
}

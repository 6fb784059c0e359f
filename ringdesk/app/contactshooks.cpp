/*
 * Installs the contact book as the main window's openContactBook hook. Each time the hook runs, it
 * copies the filled bookHooks and adds a caller-number hook that reads the main window's number
 * label.
 */
#include "ringdesk/app/contactshooks.h"

#include "ringdesk/app/veskmainhooks.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"

#include <QLabel>
#include <QPointer>

void installContactsHooks(VeskMainHooks& hooks, TdmTele& dm, const ContactBookHooks& bookHooks)
{
    hooks.openContactBook = [&dm, bookHooks](QWidget* owner) {
        // The copy is per opening, so setting callerNumber here never changes the shared
        // bookHooks.
        ContactBookHooks book = bookHooks;
        // The main window's number display, while the main window is on screen.
        QPointer<QWidget> main(owner);
        // The QPointer turns null when the window is destroyed. A hidden window, a destroyed one
        // or a missing "Panel1" label all give an empty number.
        book.callerNumber = [main]() -> QString {
            if (!main || !main->isVisible())
                return {};
            const auto* panel = main->findChild<QLabel*>(QStringLiteral("Panel1"));
            return panel ? panel->text().trimmed() : QString();
        };
        ShowContactBook(dm, book, owner);
    };
}

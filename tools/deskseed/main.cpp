// SPDX-License-Identifier: GPL-3.0-or-later
// deskseed: makes (or opens) ringdesk's database as ringdesk itself would, then adds contacts and
// stores the box port. Used by scripts/demo before ringdesk starts.
#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/sqldialect.h"
#include "ringdesk/core/stateportsettingsstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

// Printed to stdout with exit 0 for --help, otherwise to stderr with exit 2.
const char* const kUsage =
    "usage: deskseed --appdir DIR [--port DEVICE] [--contact 'NAME|NUMBER[|COMPANY]']...\n"
    "Makes ringdesk's database in DIR the way ringdesk does on its first start (settings file\n"
    "DIR/ringdesk.ini, database Tele.db unless that file names another), adds each contact and\n"
    "stores DEVICE as the box port. The language rows follow RINGSUITE_LANGID as in ringdesk.\n";

struct Contact {
    // company is an empty string when the argument has no third part.
    QString name, number, company;
};

bool addContact(TdmTele& dm, const Contact& c)
{
    const SqlDialect& d = dm.dialect();
    QSqlQuery q(dm.database());
    // Table and User column names are quoted by the dialect, and the date placeholder is wrapped
    // by dateParam; the four values are bound in column order.
    q.prepare(QStringLiteral("INSERT INTO ") + d.quote(QStringLiteral("Users")) + QStringLiteral(" (") +
              d.quote(QStringLiteral("User")) + QStringLiteral(", Corp, Tele1, CDate) VALUES (?, ?, ?, ") +
              d.dateParam(QStringLiteral("?")) + u')');
    q.addBindValue(c.name);
    // An empty company is bound as a null QVariant, which stores NULL.
    q.addBindValue(c.company.isEmpty() ? QVariant() : QVariant(c.company));
    q.addBindValue(c.number);
    q.addBindValue(SqlDialect::dateText(QDateTime::currentDateTime()));
    if (q.exec())
        return true;
    // The error is printed here; the caller decides on rollback.
    std::fprintf(stderr, "deskseed: %s: %s\n", qUtf8Printable(c.name), qUtf8Printable(q.lastError().text()));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString appDir, port;
    QList<Contact> contacts;
    const QStringList args = app.arguments();
    // Each option takes the next argument. An option given last, with no value, falls through to
    // the usage branch; repeated --appdir or --port keep the last value, while --contact adds one
    // contact each time.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--appdir") && hasValue) {
            appDir = args[++i];
        } else if (a == QLatin1String("--port") && hasValue) {
            port = args[++i];
        } else if (a == QLatin1String("--contact") && hasValue) {
            // "Ann|555|Acme" gives three parts; "Ann|555" gives two, and value(2) returns an empty
            // company; "Ann||x" has an empty number and "a|b|c|d" has four parts, so both are
            // rejected.
            const QStringList parts = args[++i].split(u'|');
            if (parts.size() < 2 || parts.size() > 3 || parts[0].isEmpty() || parts[1].isEmpty()) {
                std::fprintf(stderr, "deskseed: a contact is NAME|NUMBER[|COMPANY]: %s\n",
                             qUtf8Printable(args[i]));
                return 2;
            }
            contacts.append({parts[0], parts[1], parts.value(2)});
        } else {
            const bool help = a == QLatin1String("--help");
            std::fputs(kUsage, help ? stdout : stderr);
            return help ? 0 : 2;
        }
    }
    if (appDir.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    platform::setAppDirOverride(appDir.toStdString());
    // The settings file name comes from appDir() after the override, so it lands in DIR.
    SetIniFileName(platform::appDir() + "ringdesk.ini");
    // No one to ask: questions are declined, messages go to standard error.
    SetMessagePresenter([](const QString&, const QString& text, int flags) {
        std::fprintf(stderr, "deskseed: %s\n", qUtf8Printable(text));
        // The low four flag bits select the button set: a yes/no question is answered no, anything
        // else is acknowledged.
        return (flags & 0x0F) == MB_YESNO ? int(IDNO) : int(IDOK);
    });

    TdmTele dm;
    // Building TdmTele opens or creates the database; without a connection nothing is written.
    if (!dm.connected()) {
        std::fprintf(stderr, "deskseed: the database could not be opened\n");
        return 1;
    }
    // All contacts go into one transaction. Once ok turns false, the && stops further inserts and
    // the commit, and everything is rolled back; this also covers a transaction that failed to
    // start.
    bool ok = dm.database().transaction();
    for (const Contact& c : contacts)
        ok = ok && addContact(dm, c);
    ok = ok && dm.database().commit();
    if (!ok) {
        dm.database().rollback();
        return 1;
    }
    // The port is stored only when given, after the contacts are committed and outside that
    // transaction.
    if (!port.isEmpty())
        StatePortSettingsStore(dm).writeValue(QStringLiteral("PortName"), port);
    // Every requested contact was inserted by this point; the target shown is the file or the
    // database name, depending on useAccess.
    std::printf("deskseed: %lld contacts added to %s\n", static_cast<long long>(contacts.size()),
                qUtf8Printable(dm.connectionSettings().useAccess ? dm.connectionSettings().file
                                                                 : dm.connectionSettings().database));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// One desk without windows for the tests that run many desks in processes: it follows the shared
// database like a desk does and reports on standard output what it hears; commands come on
// standard input, one a line:
//   handled <call> | memo <call> <text> | contact <id> <name> | delete <call> | claim <call> | release
// Reports: "ready", "calls <ids>", "contacts <ids>", "others <call>=<names>;..." (empty: no claims),
// "done <command>" after each command. Usage: livedeskpeer <operator name> [<claim check ms>]
#include "common/inifile.h"
#include "common/tranlang.h"
#include "ringdesk/core/boundstatement.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/livedesks/callclaims.h"
#include "ringdesk/features/livedesks/changefeed.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

void report(const QString& line)
{
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

QString idList(const QList<int>& ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(u' ');
}

QString othersLine(const CallClaims& claims)
{
    const QHash<int, QStringList> others = claims.others();
    QList<int> calls = others.keys();
    std::sort(calls.begin(), calls.end());
    QStringList parts;
    for (int call : calls) {
        QStringList names = others.value(call);
        names.sort();
        parts << QStringLiteral("%1=%2").arg(call).arg(names.join(u','));
    }
    return QStringLiteral("others ") + parts.join(u';');
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetMessagePresenter([](const QString&, const QString& text, int flags) {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        return (flags & 0x0F) == MB_YESNO ? int(IDNO) : int(IDOK);
    });
    const QStringList args = app.arguments();
    SetIniFileName("ringdesk.ini");  // the desk's settings file: the database to share
    TdmTele dm;
    if (!dm.connected())
        return 2;
    CallRecords records(dm);
    ChangeFeed feed(dm);
    CallClaims claims(dm, feed, args.value(1, QStringLiteral("desk")));
    if (args.size() > 2)
        claims.setCheckInterval(args[2].toInt());
    QString error;
    if (!feed.start(&error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 3;
    }
    QObject::connect(&feed, &ChangeFeed::callsChanged,
                     [](const QList<int>& ids) { report("calls " + idList(ids)); });
    QObject::connect(&feed, &ChangeFeed::contactsChanged,
                     [](const QList<int>& ids) { report("contacts " + idList(ids)); });
    QObject::connect(&claims, &CallClaims::othersChanged, [&claims] { report(othersLine(claims)); });
    claims.greet();

    const auto q = [&dm](const char* name) { return dm.dialect().quote(QLatin1String(name)); };
    const auto command = [&](const QString& line) {
        const QString word = line.section(u' ', 0, 0);
        const QString id = line.section(u' ', 1, 1);
        const QString rest = line.section(u' ', 2);
        if (word == QLatin1String("handled")) {
            records.setHandled(id, true, nullptr);
        } else if (word == QLatin1String("memo")) {
            records.currentCallId = id;
            records.readCall(id);
            records.saveFeedback({rest, {}, {}, {}, {}});
        } else if (word == QLatin1String("contact")) {
            runBoundStatement(dm.database(), "UPDATE " + q("Users") + " SET " + q("User") + " = :name WHERE " + q("ID") + " = :id",
                              {{QStringLiteral(":name"), rest}, {QStringLiteral(":id"), id.toInt()}}, nullptr);
        } else if (word == QLatin1String("delete")) {
            records.deleteCall(id);
        } else if (word == QLatin1String("claim")) {
            claims.claim(id.toInt());
        } else if (word == QLatin1String("release")) {
            claims.release();
        }
        report("done " + word);
    };
    // Raw reads: a buffered stream could hold a second line the notifier never tells of.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(chunk, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            command(line);
        }
    });
    report(QStringLiteral("ready"));
    return app.exec();
}

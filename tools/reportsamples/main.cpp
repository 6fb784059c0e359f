// SPDX-License-Identifier: GPL-3.0-or-later
// reportsamples: writes the built-in report layouts as template files (Tele.fr3, TeleLogs.fr3,
// Users.fr3) into a folder, as samples a user copies to the program's Report/ folder to change them.
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/templatexml.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: reportsamples FOLDER\n", argc == 2 && std::string(argv[1]) == "--help" ? stdout : stderr);
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    // Fonts are looked up when layouts are made; no window is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "reportsamples: cannot create %s\n", argv[1]);
        return 1;
    }
    const struct {
        const char* name;
        report::ReportTemplate (*layout)();
    } samples[] = {{"Tele.fr3", report::emptyLayout},
                   {"TeleLogs.fr3", report::callListLayout},
                   {"Users.fr3", report::contactListLayout}};
    for (const auto& sample : samples) {
        QString error;
        if (!report::saveTemplateFile(sample.layout(), folder + u'/' + QLatin1String(sample.name), &error)) {
            std::fprintf(stderr, "reportsamples: %s\n", qUtf8Printable(error));
            return 1;
        }
    }
    return 0;
}

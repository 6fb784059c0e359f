// SPDX-License-Identifier: GPL-3.0-or-later
// A window with one line edit for the key-sending test: takes the pointer and the focus, then reports
// on standard output every change of its text and every Enter.
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("keytarget"));
    edit.setGeometry(0, 0, 600, 200);
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("TEXT %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    QObject::connect(&edit, &QLineEdit::returnPressed, [&edit] {
        std::printf("RETURN %s\n", edit.text().toUtf8().constData());
        std::fflush(stdout);
    });
    edit.show();
    QTimer::singleShot(300, [&edit] {
        // Without a window manager the keyboard follows the pointer.
        QCursor::setPos(edit.mapToGlobal(edit.rect().center()));
        edit.activateWindow();
        edit.setFocus();
        QTimer::singleShot(300, [] {
            std::printf("READY\n");
            std::fflush(stdout);
        });
    });
    return app.exec();
}

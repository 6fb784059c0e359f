// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// Interface translation: captions and messages looked up by key in the language file chosen at
// start, with the built-in (Simplified Chinese) text as default.

// Message-box flags and answers, numbered as the original platform numbered them.
enum MsgBoxFlag : int {
    MB_OK = 0x00, MB_OKCANCEL = 0x01, MB_ABORTRETRYIGNORE = 0x02, MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04, MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
enum MsgBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Start-up of the module (once per program, before any window): program folder, base name,
// language-file extension, editing mode ("-tran" as first argument), message title.
void TranInit(const QStringList& arguments);
QString TranExtension();       // ".chn", ".chs", ".eng", ".otl" or empty
bool TranEditingMode();

// An empty key shows the default as it stands (a text that is not translated, such as an error the
// database gave); it is neither looked up nor written in editing mode.
QString TranText(const QString& key, const QString& def);
QString TranFormat(const QString& key, const QString& format, const QStringList& args);
int TranMsgBox(const QString& key, const QString& def, int flags);
int TranMsgBoxData(const QString& key, const QString& def, const QString& extra, int flags);
int TranMsgBoxFmt(const QString& key, const QString& format, const QStringList& args, int flags);
int TranMsgBoxCaption(const QString& key, const QString& def, const QString& captionKey, int flags,
                      const QString& defCaption);
// As TranMsgBoxCaption with the text of TranFormat: values that change from box to box go into the
// placeholders, never into the default text that a key stands for.
int TranMsgBoxCaptionFmt(const QString& key, const QString& format, const QStringList& args,
                         const QString& captionKey, int flags, const QString& defCaption);
QString TranReadValue(const QString& section, const QString& key, const QString& def);
void TranWriteValue(const QString& section, const QString& key, const QString& value);
// Defined in common_qt (the only part here that needs Qt Widgets).
void TranslateComponent(QWidget* window, const QString& baseName = QString());

// Who shows message boxes. The default shows a QMessageBox in a process with a QApplication (through
// the windowed presenter below) and otherwise logs the text and answers the default button; tests and
// the headless service install their own (a log line, a scripted answer). An empty function restores
// the default. Returns the previous presenter.
using MessagePresenter = std::function<int(const QString& title, const QString& text, int flags)>;
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// The default's presenter for processes with a QApplication. common_qt registers its QMessageBox
// presenter here in every program that links it (see common/widgetmessagebox.h).
void SetWindowedMessagePresenter(MessagePresenter presenter);

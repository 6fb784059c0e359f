// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The translation component of a window, named "TL". Create it at the end of the window's
// constructor, after setupUi and before the window's own start-up code: it translates its owner at
// once (the moment the window's design has been loaded), so texts that the window's code sets
// afterwards win, as they should. Windows that add controls later call Translate(window) again.
//
//     ui->setupUi(this);
//     TL = new TTranslateLanguage(this);            // the program's language file
//     TL = new TTranslateLanguage(this, "tabvio");  // or the file of another base name
class TTranslateLanguage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)

public:
    explicit TTranslateLanguage(QWidget* owner, const QString& fileName = QString());

    // The component of a window, or null.
    static TTranslateLanguage* of(const QWidget* window);

    QString FileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    QString GetText(const QString& key, const QString& def) const;
    QString FormatText(const QString& key, const QString& format, const QStringList& args) const;
    int MsgBox(const QString& key, const QString& def, int flags) const;
    int MsgBoxFmt(const QString& key, const QString& format, const QStringList& args, int flags) const;
    QString ReadValue(const QString& section, const QString& key, const QString& def) const;
    void WriteValue(const QString& section, const QString& key, const QString& value) const;
    void Translate(QWidget* component) const;

private:
    QString keyOf(const QString& key) const;

    QString m_fileName;
};

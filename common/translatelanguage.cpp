// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/translatelanguage.h"

#include "common/tranlang.h"

#include <QWidget>

// Parenting to owner ties the component's lifetime to the window. The owner is translated at once
// with this file name, and a null owner skips that step.
TTranslateLanguage::TTranslateLanguage(QWidget* owner, const QString& fileName)
    : QObject(owner), m_fileName(fileName)
{
    // of() finds the component by this name, so it must stay as it is.
    setObjectName(QStringLiteral("TL"));
    if (owner)
        Translate(owner);
}

TTranslateLanguage* TTranslateLanguage::of(const QWidget* window)
{
    // Only direct children are searched, so a component owned by a nested widget is not found. A
    // null window gives null.
    return window ? window->findChild<TTranslateLanguage*>(QStringLiteral("TL"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QString TTranslateLanguage::keyOf(const QString& key) const
{
    // With an empty file name the key goes unchanged; otherwise "Save" with "tabvio" becomes
    // "Save@tabvio". ReadValue and WriteValue do not pass through here, so their section and key
    // reach the module unchanged.
    return m_fileName.isEmpty() ? key : key + u'@' + m_fileName;
}

QString TTranslateLanguage::GetText(const QString& key, const QString& def) const
{
    return TranText(keyOf(key), def);
}

QString TTranslateLanguage::FormatText(const QString& key, const QString& format,
                                       const QStringList& args) const
{
    return TranFormat(keyOf(key), format, args);
}

int TTranslateLanguage::MsgBox(const QString& key, const QString& def, int flags) const
{
    return TranMsgBox(keyOf(key), def, flags);
}

int TTranslateLanguage::MsgBoxFmt(const QString& key, const QString& format, const QStringList& args,
                                  int flags) const
{
    return TranMsgBoxFmt(keyOf(key), format, args, flags);
}

QString TTranslateLanguage::ReadValue(const QString& section, const QString& key, const QString& def) const
{
    return TranReadValue(section, key, def);
}

void TTranslateLanguage::WriteValue(const QString& section, const QString& key, const QString& value) const
{
    TranWriteValue(section, key, value);
}

void TTranslateLanguage::Translate(QWidget* component) const
{
    // Whole widgets get the bare file name, not a key built by keyOf.
    TranslateComponent(component, m_fileName);
}

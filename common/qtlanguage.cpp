// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qtlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

QString qtLocaleNameForLanguage(int languageId)
{
    switch (languageId) {
    case 2052:
        return QStringLiteral("zh_CN");
    case 1028:
        return QStringLiteral("zh_TW");
    case 3076:
        return QStringLiteral("zh_HK");
    default:
        break;
    }
    // Any English locale; 99 is the old private identifier of the English file.
    if (languageId == 99 || (languageId & 0x3FF) == 0x09)
        return QStringLiteral("en_US");
    return QString();
}

void InstallQtLanguage(int languageId)
{
    // The QPointer goes null if the translator is deleted elsewhere, for example with the
    // application object, so a later call never removes a dangling pointer.
    static QPointer<QTranslator> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString name = qtLocaleNameForLanguage(languageId);
    const QLocale locale = name.isEmpty() ? QLocale::system() : QLocale(name);
    // The default locale is set even when no translator follows.
    QLocale::setDefault(locale);
    // English needs no translation, and without an application object there is nothing to install
    // into. An empty name can still reach this point as English through the system locale.
    if (!app || locale.language() == QLocale::English)
        return;
    // Parented to the application, so it is deleted together with it.
    auto* translator = new QTranslator(app);
    // Falls back from qtbase_zh_CN to qtbase_zh when only the latter is shipped.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        // On failure nothing is installed and installed stays null, since the earlier translator
        // was already deleted above.
        delete translator;
    }
}

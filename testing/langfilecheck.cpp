// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/langfilecheck.h"

#include "common/inistore.h"
#include "common/tranlang.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace langcheck {

QString appDir()
{
    // testenv::appDir() is the "app" folder that testenv::setUp creates under the temporary test
    // root, so this is valid only after setUp; the trailing '/' lets callers append a file name
    // directly.
    return QString::fromStdString(testenv::appDir()) + u'/';
}

QString shipped(const QString& name)
{
    // This is the folder of the running test executable, where the shipped language files lie, not
    // the temporary program folder returned by appDir().
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

void clearAppDir()
{
    QDir dir(appDir());
    // Only plain files are removed and subfolders stay, so each language pass starts without the
    // files that editing mode wrote in the pass before.
    for (const QString& f : dir.entryList(QDir::Files))
        dir.remove(f);
}

void expectShippedFilesHoldEveryText(const QStringList& baseNames, const std::vector<std::string>& sections,
                                     const std::function<void()>& createWindows,
                                     const std::set<std::string>& setByCallers)
{
    // There are two passes, one per language id with the extension that TranInit must pick for it:
    // 1033 gives ".eng" and 1028 gives ".chs".
    for (const auto& [id, ext] : {std::pair{"1033", ".eng"}, std::pair{"1028", ".chs"}}) {
        SCOPED_TRACE(ext);
        clearAppDir();
        setenv("RINGSUITE_LANGID", id, 1);
        TranInit({QStringLiteral("prog"), QStringLiteral("-tran")});
        // A failed ASSERT here, or on a missing shipped file below, returns from the whole
        // function, so the remaining language pass is not run.
        ASSERT_EQ(TranExtension(), QLatin1String(ext));
        createWindows();
        std::set<std::string> offeredSections;
        for (const QString& base : baseNames) {
            const std::string offeredPath = (appDir() + base + QLatin1String(ext)).toStdString();
            const std::string shippedPath = shipped(base + QLatin1String(ext)).toStdString();
            ASSERT_TRUE(QFile::exists(QString::fromStdString(shippedPath))) << shippedPath;
            const IniDocument offered = common::loadIniDocument(offeredPath);
            const IniDocument ours = common::loadIniDocument(shippedPath);
            for (const std::string& section : sections) {
                // These entries come from the file that editing mode wrote into appDir() while
                // createWindows ran, not from the shipped file.
                for (const auto& [key, text] : offered.entries(section)) {
                    offeredSections.insert(section);
                    // Keys of setByCallers are matched as "section:key", for example "Main:Title".
                    if (setByCallers.count(section + ":" + key))
                        continue;
                    EXPECT_TRUE(ours.value(section, key).has_value())
                        << shippedPath << " lacks [" << section << "] " << key << "=" << text;
                }
            }
        }
        // A listed section that got no entry in any offered file fails too, which catches a
        // section that no window offers.
        for (const std::string& section : sections)
            EXPECT_TRUE(offeredSections.count(section)) << "no window offered a text for [" << section << "]";
    }
}

}  // namespace langcheck

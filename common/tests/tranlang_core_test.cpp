// SPDX-License-Identifier: GPL-3.0-or-later
// The translation look-ups as logic libraries and services get them: Qt Core only, no windows.
#include "common/tranlang.h"
#include "testing/qtmessagelog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <link.h>

#include <string>
#include <vector>

namespace {

// Collects the path of every shared object mapped into this process. dl_iterate_phdr calls the
// lambda once per object, and an object with a null name is stored as an empty string.
std::vector<std::string> loadedLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name ? info->dlpi_name
                                                                                       : "");
            // Returning zero keeps the iteration going until every object has been reported.
            return 0;
        },
        &names);
    return names;
}

}  // namespace

// Matches loaded libraries by name, so any link dependency that pulls in Qt Widgets or Qt Gui
// fails here even if no code calls into it.
TEST(TranLangCore, ProgramLinkedWithTheLookupsAloneLoadsNoWidgetsOrGui)
{
    // Requires that the test's main created an application object; without one, the library check
    // says nothing about a running program.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    for (const std::string& name : loadedLibraries()) {
        EXPECT_EQ(name.find("libQt6Widgets"), std::string::npos) << name;
        EXPECT_EQ(name.find("libQt6Gui"), std::string::npos) << name;
    }
}

TEST(TranLangCore, WithoutWidgetsTheMessageIsLoggedAndTheDefaultButtonAnswers)
{
    // With no presenter set, the built-in path is used, and in this process that path logs the
    // message instead of showing it.
    SetMessagePresenter({});
    // A windowed presenter is for QApplication processes only; this one has a QCoreApplication.
    int windowedCalls = 0;
    SetWindowedMessagePresenter([&](const QString&, const QString&, int) {
        ++windowedCalls;
        return int(IDIGNORE);
    });
    // Each case expects the button chosen by the default-button flag: the first button without
    // MB_DEFBUTTON2, the second with it. MB_OK has one button, so it answers IDOK either way.
    struct Case {
        int flags;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        QtMessageLog log;
        EXPECT_EQ(TranMsgBoxCaption(QStringLiteral("K"), QStringLiteral("端口未打开"), QStringLiteral("C"),
                                    c.flags, QStringLiteral("警告")),
                  c.answer);
        // The logged line is the caption default, a colon and the message default, because neither
        // key has a translation in this process.
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("警告: 端口未打开")});
    }
    EXPECT_EQ(windowedCalls, 0);
    // Reset so later tests in this binary start without a windowed presenter.
    SetWindowedMessagePresenter({});
}

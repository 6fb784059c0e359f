// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/aboutform.h"
#include "common/frminputdatedlg.h"
#include "common/frminputtextdlg.h"
#include "common/frmmsgbox.h"
#include "common/tranlang.h"

#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

// Runs `action` on the modal dialog as soon as it is up; closes it after a deadline so that a
// failing test never hangs.
void whenModal(std::function<void(QWidget*)> action)
{
    // The timer has no parent because whenModal returns before any dialog exists. Each branch
    // below stops it and calls deleteLater, so it polls until a dialog appears or the deadline
    // passes, and then frees itself on the event loop.
    auto* poll = new QTimer;
    // Held in a shared pointer so the copied lambda keeps the same deadline alive. The deadline is
    // 10000 ms from this call, not from the first tick.
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    // It ticks every 5 ms, but only while an event loop runs. Here that is the dialog's own modal
    // loop, so whenModal must be called before the blocking dialog call.
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, action] {
        // Only a visible active modal widget counts, so a dialog that is still being built is not
        // touched.
        QWidget* dlg = QApplication::activeModalWidget();
        if (dlg && dlg->isVisible()) {
            // Stopping before the action runs keeps it to one run, even when the action spins the
            // event loop through QTest key or mouse clicks.
            poll->stop();
            poll->deleteLater();
            action(dlg);
        } else if (deadline->hasExpired()) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
    poll->start();
}

// Looks up a descendant by type and object name. A miss records a non-fatal failure naming the
// widget, but null is still returned to the caller.
template <typename T> T* child(QWidget* dlg, const char* name)
{
    T* w = dlg->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

}  // namespace

// The action reads the title and the field, then types the reply and presses Return. InputText
// blocks in its modal loop until that action ends it.
TEST(InputText, EnterConfirmsTheTextExactlyAsTyped)
{
    QString text = QStringLiteral("old");
    bool passwordShown = false;
    QString title;
    whenModal([&](QWidget* dlg) {
        title = dlg->windowTitle();
        auto* edit = child<QLineEdit>(dlg, "edPassword");
        // The old value must be shown in plain characters (echo mode Normal), not masked.
        passwordShown = edit->echoMode() == QLineEdit::Normal && edit->text() == QLatin1String("old");
        edit->clear();
        // The leading and trailing blanks are typed on purpose: the expected result " 12 +" proves
        // InputText keeps the text untrimmed.
        QTest::keyClicks(edit, QStringLiteral(" 12 "));
        QTest::keyClick(edit, Qt::Key_Plus);  // the main keyboard's plus is just a character
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // With no title argument, the dialog's default caption is the one checked below.
    EXPECT_TRUE(InputText(text, QStringLiteral("号码：")));
    EXPECT_EQ(text, QStringLiteral(" 12 +"));
    EXPECT_TRUE(passwordShown);
    EXPECT_EQ(title, QStringLiteral("Orvane公司"));
}

TEST(InputText, EveryWayOfCancellingLeavesTheTextUnchanged)
{
    // Each entry pairs a trace label with one way of dismissing the dialog. Plus with the keypad
    // modifier cancels, while the main keyboard's plus (see the test above) is typed as text.
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
        {"Esc", [](QWidget* dlg) { QTest::keyClick(child<QLineEdit>(dlg, "edPassword"), Qt::Key_Escape); }},
        {"keypad plus",
         [](QWidget* dlg) {
             QTest::keyClick(child<QLineEdit>(dlg, "edPassword"), Qt::Key_Plus, Qt::KeypadModifier);
         }},
        {"cancel button",
         [](QWidget* dlg) { QTest::mouseClick(child<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton); }},
        {"close box", [](QWidget* dlg) { dlg->close(); }},
    };
    // Every round arms a new whenModal, because each poll timer deletes itself after one dialog.
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        QString text = QStringLiteral("keep");
        whenModal([&](QWidget* dlg) {
            QTest::keyClicks(child<QLineEdit>(dlg, "edPassword"), QStringLiteral("typed"));
            cancel(dlg);
        });
        // An empty prompt is passed with a title as the third argument. Although "typed" was
        // entered, every way must return false and leave text as "keep".
        EXPECT_FALSE(InputText(text, QString(), QStringLiteral("标题")));
        EXPECT_EQ(text, QStringLiteral("keep"));
    }
}

TEST(InputText, TwoLinePromptMakesTheDialogTenPixelsTaller)
{
    struct Shape {
        int height = 0, editY = 0, buttonY = 0;
    };
    // Opens the dialog once, records its height and the y of the edit and OK button, then confirms
    // with Return so InputText returns.
    auto shapeFor = [](const QString& prompt) {
        Shape s;
        whenModal([&](QWidget* dlg) {
            s = {dlg->height(), child<QLineEdit>(dlg, "edPassword")->y(),
                 child<QPushButton>(dlg, "OKbt")->y()};
            QTest::keyClick(child<QLineEdit>(dlg, "edPassword"), Qt::Key_Return);
        });
        QString text;
        InputText(text, prompt);
        return s;
    };
    const Shape one = shapeFor(QStringLiteral("一行"));
    // The CRLF splits the prompt into two lines. The checks below require the dialog, the edit and
    // the OK button all to move down by exactly 10 pixels.
    const Shape two = shapeFor(QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(two.height, one.height + 10);
    EXPECT_EQ(two.editY, one.editY + 10);
    EXPECT_EQ(two.buttonY, one.buttonY + 10);
}

TEST(InputText, TranslatedFromTheDialogsOwnLanguageFile)
{
    // The file is written and the environment variable set before TranInit runs, so both are in
    // place when it does.
    QFile f(QString::fromStdString(testenv::appDir()) + QStringLiteral("/tabvio.eng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section is the dialog's form name. Keys are control object names, and Caption is the
    // window title.
    f.write("[frmInputTextDlg]\nCaption=Orvane\nLabel1=Please enter:\nOKbt=OK\nCancelBtn=Cancel\n");
    f.close();
    setenv("RINGSUITE_LANGID", "1033", 1);
    TranInit({QStringLiteral("prog")});
    QString ok, prompt, title;
    whenModal([&](QWidget* dlg) {
        ok = child<QPushButton>(dlg, "OKbt")->text();
        prompt = child<QLabel>(dlg, "Label1")->text();
        title = dlg->windowTitle();
        // The dialog is closed rather than confirmed; only the texts captured before that are
        // checked.
        dlg->close();
    });
    QString text;
    InputText(text);
    EXPECT_EQ(ok, QStringLiteral("OK"));
    EXPECT_EQ(prompt, QStringLiteral("Please enter:"));
    EXPECT_EQ(title, QStringLiteral("Orvane"));
}

// The close box accepts the date shown: the date set just before close() is the one PickDate
// returns.
TEST(PickDate, ClosedWithTheCloseBoxReturnsTheDateShown)
{
    bool cancelHidden = false;
    bool okCentred = false;
    QDate shownAtStart;
    whenModal([&](QWidget* dlg) {
        auto* ok = child<QPushButton>(dlg, "OkBtn");
        cancelHidden = !child<QPushButton>(dlg, "CancelBtn")->isVisible();
        // Within one pixel, because halving an odd width rounds down. For example, a width of 301
        // gives 150, while the button centre may be 151.
        okCentred = qAbs(ok->geometry().center().x() - dlg->width() / 2) <= 1;
        auto* picker = child<QDateEdit>(dlg, "DateTimePicker1");
        shownAtStart = picker->date();
        picker->setDate(QDate(2026, 1, 2));
        dlg->close();
    });
    EXPECT_EQ(PickDate(QStringLiteral("查询日期")), QDate(2026, 1, 2));
    // The picker starts at today's date.
    EXPECT_EQ(shownAtStart, QDate::currentDate());
    EXPECT_TRUE(cancelHidden);
    EXPECT_TRUE(okCentred);
}

// OK writes the picked date into date and returns true. Cancel returns false and leaves the
// earlier result in place.
TEST(InputDate, OkReplacesTheDateAndCancelKeepsIt)
{
    QDate date(2025, 6, 30);
    whenModal([](QWidget* dlg) {
        auto* picker = child<QDateEdit>(dlg, "DateTimePicker1");
        EXPECT_EQ(picker->date(), QDate(2025, 6, 30));
        picker->setDate(QDate(2025, 7, 1));
        QTest::mouseClick(child<QPushButton>(dlg, "OkBtn"), Qt::LeftButton);
    });
    EXPECT_TRUE(InputDate(date));
    EXPECT_EQ(date, QDate(2025, 7, 1));

    whenModal([](QWidget* dlg) {
        child<QDateEdit>(dlg, "DateTimePicker1")->setDate(QDate(2000, 1, 1));
        QTest::mouseClick(child<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
    });
    EXPECT_FALSE(InputDate(date, QStringLiteral("删除到")));
    EXPECT_EQ(date, QDate(2025, 7, 1));
}

TEST(ShowCountdownBox, AnswersItselfWhenTheTimeRunsOut)
{
    // Each pass gives a one-second countdown and a different default answer. The box must end on
    // its own with exactly that answer.
    for (int result : {TfrmMsgBox::mrOk, TfrmMsgBox::mrCancel}) {
        SCOPED_TRACE(result);
        bool barShown = false;
        // The action only looks at the progress bar; nothing clicks, so only the countdown can
        // close the box.
        whenModal([&](QWidget* dlg) { barShown = child<QProgressBar>(dlg, "ProgressBar1")->isVisible(); });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(
            ShowCountdownBox(QStringLiteral("提示"), QStringLiteral("内容已改变，是否保存？"), 1, result),
            result);
        // A lower bound of 900 ms leaves 100 ms of slack below the one-second countdown.
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_TRUE(barShown);
    }
}

TEST(ShowCountdownBox, ZeroSecondsWaitsForTheUserLikeAnOkCancelBox)
{
    struct Case {
        const char* button;
        int answer;
    };
    // A null button means Escape. The cases show Escape answers 2, like BitBtn2, even though the
    // default answer passed is 1.
    for (const Case& c : {Case{"BitBtn1", 1}, Case{"BitBtn2", 2}, Case{nullptr, 2}}) {
        SCOPED_TRACE(c.button ? c.button : "Esc");
        bool barHidden = false;
        QString message;
        whenModal([&](QWidget* dlg) {
            barHidden = !child<QProgressBar>(dlg, "ProgressBar1")->isVisible();
            message = child<QLabel>(dlg, "StaticText1")->text();
            // Well past any count-down: the box must still be waiting.
            QTimer::singleShot(300, dlg, [dlg, c] {
                if (c.button)
                    QTest::mouseClick(child<QPushButton>(dlg, c.button), Qt::LeftButton);
                else
                    QTest::keyClick(dlg, Qt::Key_Escape);
            });
        });
        EXPECT_EQ(ShowCountdownBox(QStringLiteral("提示"), QStringLiteral("保存？"), 0, 1), c.answer);
        EXPECT_TRUE(barHidden);
        EXPECT_EQ(message, QStringLiteral("保存？"));
    }
}

TEST(AboutForm, WebAddressReactsToTheMouseAndOpens)
{
    // openUrl is replaced by a capturing lambda, so a click records the address instead of opening
    // it.
    TaboutForm about;
    QUrl opened;
    about.openUrl = [&](const QUrl& url) { opened = url; };
    about.show();
    auto* link = about.findChild<QLabel*>(QStringLiteral("HttpLabel"));
    auto* panel = about.findChild<QWidget*>(QStringLiteral("Panel1"));
    ASSERT_TRUE(link && panel);
    EXPECT_FALSE(link->font().underline());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    EXPECT_TRUE(link->styleSheet().contains(QStringLiteral("yellow")));
    // The mouse is first moved onto the panel so the cursor really is outside the link when the
    // panel's Enter event is sent.
    QTest::mouseMove(panel, QPoint(5, 5));
    QApplication::sendEvent(panel, &enter);
    EXPECT_FALSE(link->font().underline());
    EXPECT_TRUE(link->styleSheet().contains(QStringLiteral("silver")));
    QTest::mouseClick(link, Qt::LeftButton);
    // The click opens exactly the label's text as a URL and leaves the link without its underline.
    EXPECT_EQ(opened, QUrl(link->text()));
    EXPECT_FALSE(link->font().underline());

    // With false as the second argument, the link neither underlines on Enter nor calls openUrl on
    // a click.
    TaboutForm quiet(nullptr, false);
    quiet.openUrl = [&](const QUrl&) { ADD_FAILURE() << "the service's about box opened the address"; };
    auto* quietLink = quiet.findChild<QLabel*>(QStringLiteral("HttpLabel"));
    QApplication::sendEvent(quietLink, &enter);
    QTest::mouseClick(quietLink, Qt::LeftButton);
    EXPECT_FALSE(quietLink->font().underline());
}

TEST(AboutForm, ShowsTheSuiteVersionAndLicence)
{
    TaboutForm about;
    about.show();
    auto* version = about.findChild<QLabel*>(QStringLiteral("TeleLabel"));
    auto* licence = about.findChild<QLabel*>(QStringLiteral("LicenseLabel"));
    auto* rights = about.findChild<QLabel*>(QStringLiteral("Label3"));
    ASSERT_TRUE(version && licence && rights);
    // The version label reads "V" followed by the build's version macro, and versionText() must
    // give the same string.
    EXPECT_EQ(version->text(), QStringLiteral("V" RINGSUITE_VERSION));
    EXPECT_EQ(TaboutForm::versionText(), version->text());
    EXPECT_EQ(licence->text(), QStringLiteral("License " RINGSUITE_LICENSE));
    EXPECT_TRUE(licence->isVisible());
    // The licence line must sit clear of both the rights label and the web address.
    EXPECT_FALSE(licence->geometry().intersects(rights->geometry()));
    EXPECT_FALSE(licence->geometry().intersects(about.findChild<QLabel*>(QStringLiteral("HttpLabel"))->geometry()));
}

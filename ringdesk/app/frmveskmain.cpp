// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/frmveskmain.h"

#include "boxlink/boxsessionhooks.h"
#include "common/aboutform.h"
#include "common/frminputtextdlg.h"
#include "common/frmmsgbox.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/app/appicon.h"
#include "ringdesk/app/statuspanels.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ui_frmveskmain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

// Used as the tray tooltip, and as the application display name when the language file gives no
// Title.
const char* const kTitle = "来电管理";
const int kLogLines = 5000;  // lines the log memo keeps

// A menu caption without its letter: "通讯录(&C)" and "&Contacts" become "通讯录" and "Contacts".
QString withoutMnemonic(QString caption)
{
    // Matches "(&" plus one non-ampersand character plus ")", such as "(&C)". A trailing "..." is
    // cut before the remaining ampersands go, so "&Open..." becomes "Open".
    static const QRegularExpression suffix(QStringLiteral("\\(&[^&]\\)"));
    caption.remove(suffix);
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    return caption.remove(u'&').trimmed();
}

}  // namespace

TfrmVeskMain::TfrmVeskMain(TdmTele& dm, VeskMainHooks hooks, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::frmVeskMain), m_dm(dm), m_hooks(std::move(hooks)), m_records(new CallRecords(dm, this))
{
    // setupUi must run first: every step below reaches widgets and actions through ui.
    ui->setupUi(this);
    applyDesignLook();
    // Timer1 ticks once a second for the clock and the hide countdown. Timer2 ticks every ten
    // seconds until setReconnectInterval changes it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(10000);
    // The tray must exist before FormCreate, which sets its icon.
    buildStatusBar();
    buildTray();
    bindControls();
    connectActions();

    // Dialogs, the clock, process starts and exit go through these members, so the rest of the
    // window calls them instead of Qt directly.
    countdownBox = [this](const QString& caption, const QString& text, int seconds, int result) {
        return ShowCountdownBox(caption, text, seconds, result, this);
    };
    inputText = [this](QString& text, const QString& prompt, const QString& caption) {
        return InputText(text, prompt, caption, this);
    };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    now = [] { return QDateTime::currentDateTime(); };
    isActiveForm = [this] { return QApplication::activeWindow() == this; };
    // Not quit(): that first asks every window to close, and this one only hides into the tray.
    exitProgram = [] { QCoreApplication::exit(0); };
    startProgram = [this](const QString& program) {
        // Tools start detached, with the program folder as working directory, so they keep running
        // after the desk exits.
        return QProcess::startDetached(program, {}, m_dm.appDir());
    };
    aboutBox = [this] {
        TaboutForm about(this);
        if (auto* product = about.findChild<QLabel*>(QStringLiteral("ProductName")))
            product->setText(tr2(QStringLiteral("ProductCaption"), QStringLiteral("来电管理程序")));
        if (auto* version = about.findChild<QLabel*>(QStringLiteral("TeleLabel"))) {
            // Without a link, the about box shows the standalone edition, the same key and text
            // BoxDeskLink reports.
            const DeskLink::Edition edition =
                m_link ? m_link->edition()
                       : DeskLink::Edition{QStringLiteral("EditionStandalone"), QStringLiteral("(单机版)")};
            version->setText(TaboutForm::versionText() + QLatin1Char(' ') + tr2(edition.key, edition.text));
        }
        about.exec();
    };

    // TL exists only from here on; until then tr2 returns the default text.
    TL = new TTranslateLanguage(this);
    // The big buttons carry short captions of their own.
    ui->ASave->setIconText(tr2(QStringLiteral("SaveButton"), QStringLiteral("保 存")));
    ui->ADial->setIconText(tr2(QStringLiteral("DialButton"), QStringLiteral("回拨")));
    ui->AQTele->setIconText(tr2(QStringLiteral("QueryButton"), QStringLiteral("查 询")));
    // This button reuses its menu caption, stripped by withoutMnemonic.
    ui->AManUser->setIconText(withoutMnemonic(ui->AManUser->text()));
    // FormCreate needs TL for the title and the tray icon built earlier.
    FormCreate();
    installShortcuts();
    connect(Timer1, &QTimer::timeout, this, &TfrmVeskMain::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TfrmVeskMain::Timer2Timer);
    // Only Timer1 starts here; Timer2 waits for startReconnectCheck.
    Timer1->start();
}

TfrmVeskMain::~TfrmVeskMain()
{
    // Focus moves while the child widgets go after this body has run: no more calls into this window.
    disconnect(qApp, nullptr, this, nullptr);
    // ui is a raw pointer owned here; the widgets it names are children and go with the window.
    delete ui;
}

QString TfrmVeskMain::tr2(const QString& key, const QString& def) const
{
    // Returns the default text while TL is not yet made.
    return TL ? TL->GetText(key, def) : def;
}

// Creation -----------------------------------------------------------------------------------------

void TfrmVeskMain::applyDesignLook()
{
    // Sky blue window; the number large and red on the tip colour, the time in blue.
    QPalette window = palette();
    window.setColor(QPalette::Window, QColor(166, 202, 240));
    setPalette(window);
    QPalette number = ui->Panel1->palette();
    number.setColor(QPalette::Window, QColor(255, 255, 225));
    number.setColor(QPalette::WindowText, Qt::red);
    ui->Panel1->setPalette(number);
    QFont big(QStringLiteral("Arial Black"));
    big.setPixelSize(43);
    big.setBold(true);
    ui->Panel1->setFont(big);
    QPalette time = ui->LabelCTime->palette();
    time.setColor(QPalette::WindowText, Qt::blue);
    ui->LabelCTime->setPalette(time);
    QFont timeFont(QStringLiteral("Arial Black"));
    timeFont.setPixelSize(19);
    timeFont.setBold(true);
    ui->LabelCTime->setFont(timeFont);
    // The time label is made as wide as a full date and time in its own font, plus 8 pixels, so
    // that text fits without clipping.
    ui->LabelCTime->setMinimumWidth(
        QFontMetrics(timeFont).horizontalAdvance(QStringLiteral("2026-12-12 09:02:00")) + 8);
    QFont name = ui->DBEdit1->font();
    name.setPixelSize(24);
    name.setBold(true);
    ui->DBEdit1->setFont(name);
    // The height is the font's line height plus 6 pixels for the frame.
    ui->DBEdit1->setMinimumHeight(QFontMetrics(name).height() + 6);
    const std::pair<QAction*, QStyle::StandardPixmap> icons[] = {
        {ui->ASave, QStyle::SP_DialogSaveButton},      {ui->ADial, QStyle::SP_DialogYesButton},
        {ui->AManUser, QStyle::SP_DirHomeIcon},        {ui->AQTele, QStyle::SP_FileDialogContentsView},
        {ui->AFirst, QStyle::SP_MediaSkipBackward},    {ui->APrior, QStyle::SP_MediaSeekBackward},
        {ui->ANext, QStyle::SP_MediaSeekForward},      {ui->ALast, QStyle::SP_MediaSkipForward},
        {ui->ADelete, QStyle::SP_TrashIcon},           {ui->AExit, QStyle::SP_DialogCloseButton},
        {ui->AAbout, QStyle::SP_MessageBoxInformation}};
    // The icons come from the current style, so they follow the desktop's theme.
    for (const auto& [action, pixmap] : icons)
        action->setIcon(style()->standardIcon(pixmap));
    ui->ToolBar1->setIconSize(QSize(24, 24));
    ui->ToolBar2->setIconSize(QSize(16, 16));
}

void TfrmVeskMain::FormCreate()
{
    // Every change of focus inside the program restarts the hide countdown.
    connect(qApp, &QApplication::focusChanged, this, [this] { FormActivate(); });
    // An invalid start time marks the window as never shown; FormShow sets it on the first show.
    m_startTime = QDateTime();

    const QIcon icon = loadApplicationIcon(m_dm.appDir());
    // The same icon goes on the application, the window and the tray.
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    QApplication::setApplicationDisplayName(
        TL->ReadValue(QStringLiteral("Application"), QStringLiteral("Title"), QString::fromUtf8(kTitle)));
    TrayIcon->setIcon(icon);

    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window in the primary screen's available area. For example, an 800-wide
        // window on a 1920-wide area at left 0 goes to x 560.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }

    if (m_hooks.restoreLayout)
        m_hooks.restoreLayout(this, false);

    // The network link shows its menu when it is attached.
    ui->MNetwork->menuAction()->setVisible(false);

    for (QAction* item : {miQuery, miOpen, miDialTele})
        item->setToolTip(item->text());

    ui->ACompressDatabase->setVisible(m_dm.UseAccess);
    // The data-prep command shows when either the plain file or the .exe file is in the program
    // folder. Its handler picks between them in the same order.
    ui->miDataprep->setVisible(QFile::exists(m_dm.appDir() + QStringLiteral("dataprep")) ||
                               QFile::exists(m_dm.appDir() + QStringLiteral("dataprep.exe")));
    // value(0) gives null for an empty menu, where indexing would fail.
    QAction* toolsSeparator = ui->Tools1->actions().value(0);
    if (m_hooks.loadToolsMenu)
        m_hooks.loadToolsMenu(ui->Tools1, toolsSeparator);
    if (m_hooks.addSetupCommands)
        m_hooks.addSetupCommands(ui->MSetup, ui->AOpenPort);
    ui->AOpenPort->setEnabled(false);
    installTagCommands();
    installWorkerMarks();
    // windowOpened runs last, after menus, tag commands and worker marks are in place.
    if (m_hooks.windowOpened)
        m_hooks.windowOpened(this);
}

void TfrmVeskMain::buildStatusBar()
{
    // The message panel takes what the others leave (the bar's width less theirs).
    StatusBar1 = new StatusPanels({120, 60, 80, 60, 80, -1, 50}, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    StatusBar1->setText(1, QStringLiteral("当前时间"));
    StatusBar1->setText(3, QStringLiteral("来电序号"));
    // The countdown panel reads 30 until the first counting tick shows the real value.
    StatusBar1->setText(6, QStringLiteral("30"));
    connect(StatusBar1, &StatusPanels::panelClicked, this, &TfrmVeskMain::StatusBar1Click);
}

void TfrmVeskMain::buildTray()
{
    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QString::fromUtf8(kTitle));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    miShowWindow = PopupMenu2->addAction(QStringLiteral("显示窗口"));
    miShowWindow->setObjectName(QStringLiteral("miShowWindow"));
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(ui->AExit);
    TrayIcon->setContextMenu(PopupMenu2);
    connect(miShowWindow, &QAction::triggered, this, &TfrmVeskMain::ShowMainWindow);
    // A left click shows the window and opens the same menu as a right click.
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the plain left click. The right click already opens the menu through
        // setContextMenu.
        if (reason == QSystemTrayIcon::Trigger) {
            ShowMainWindow();
            PopupMenu2->popup(QCursor::pos());
        }
    });
    // Without a tray the icon stays hidden, and closeEvent and changeEvent minimise the window
    // instead of hiding it.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
}

void TfrmVeskMain::installShortcuts()
{
    // Keys of the daily commands; none of them is an editing key of the fields.
    const auto withKey = [](const QString& tip, const QKeySequence& key) {
        // For example, "保存" with Ctrl+S becomes "保存 (Ctrl+S)", with the key in the platform's
        // native text.
        return tip + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')';
    };
    const std::pair<QAction*, QKeySequence> keys[] = {
        {ui->ASave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ui->ADial, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {ui->ALocateLogsByID, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {ui->AManUser, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {ui->AQTele, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {ui->APrior, QKeySequence(Qt::ALT | Qt::Key_Left)},
        {ui->ANext, QKeySequence(Qt::ALT | Qt::Key_Right)},
    };
    for (const auto& [action, key] : keys) {
        action->setShortcut(key);
        // A tip that Qt made of the caption would show the menu letter as "(C)".
        QString tip = action->toolTip();
        // Only a tip equal to the caption minus its ampersands is taken as Qt's default and
        // replaced. A tip set in the form design is kept.
        if (tip == QString(action->text()).remove(u'&'))
            tip = withoutMnemonic(action->text());
        action->setToolTip(withKey(tip, key));
    }
    // The handled mark is a check box, not a command: the key clicks it.
    const QKeySequence handled(Qt::CTRL | Qt::Key_M);
    ui->cbDone->setShortcut(handled);
    ui->cbDone->setToolTip(withKey(ui->cbDone->text(), handled));
}

void TfrmVeskMain::connectActions()
{
    // route binds the triggering action into the call, so one handler serves a whole group and
    // tells the commands apart by its argument.
    const auto route = [this](QAction* a, void (TfrmVeskMain::*handler)(QAction*)) {
        connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
    };
    for (QAction* a : {ui->AAbout, ui->AOrvane, ui->AAuthor, ui->AVeskVer, ui->AExit})
        route(a, &TfrmVeskMain::AAboutExecute);
    for (QAction* a : {ui->AManUser, ui->AToday, ui->AQTele, ui->ADelLogsByTime, ui->ABackupDatabase,
                       ui->ACompressDatabase, ui->AStatistics})
        route(a, &TfrmVeskMain::AManUserExecute);
    for (QAction* a : {ui->AFirst, ui->APrior, ui->ANext, ui->ALast, ui->ADelete, ui->ASave, ui->ADial,
                       ui->ALocateLogsByID})
        route(a, &TfrmVeskMain::AFirstExecute);
    for (QAction* a : {ui->ASetState, ui->ASetPort, ui->AOpenPort, ui->AClosePort, ui->ASetupPort})
        route(a, &TfrmVeskMain::ASetStateExecute);
    for (QAction* a :
         {ui->ASocketConn, ui->ASocketDisconn, ui->ASocketSetup, ui->ASocketTest, ui->ASetTimeByServer})
        route(a, &TfrmVeskMain::ASocketConnExecute);
    for (QAction* a : {ui->APrint, ui->APrintDesign})
        route(a, &TfrmVeskMain::APrintExecute);
    connect(ui->ATestTele, &QAction::triggered, this, &TfrmVeskMain::ATestTeleExecute);
    connect(ui->APrinting, &QAction::triggered, this, &TfrmVeskMain::APrintingExecute);
    connect(ui->ASaveLayout, &QAction::triggered, this, [this] {
        // Each layout command checks its hook, so without the feature that fills it the command
        // does nothing.
        if (m_hooks.saveLayout)
            m_hooks.saveLayout(this);
    });
    connect(ui->ARestoreLayout, &QAction::triggered, this, [this] {
        if (m_hooks.restoreLayout)
            m_hooks.restoreLayout(this, true);
    });
    connect(ui->AddTools, &QAction::triggered, this, [this] {
        if (m_hooks.addTools)
            m_hooks.addTools(this);
    });
    connect(ui->miDataprep, &QAction::triggered, this, [this] {
        // A program: the desktop's opener never runs one.
        const QString tool = QFile::exists(m_dm.appDir() + QStringLiteral("dataprep"))
                                 ? m_dm.appDir() + QStringLiteral("dataprep")
                                 : m_dm.appDir() + QStringLiteral("dataprep.exe");
        // startProgram returns false when the process cannot start; the failure and the path go to
        // the log memo.
        if (!startProgram(tool))
            addLogLine(tr2(QStringLiteral("ToolNotStarted"), QStringLiteral("无法启动程序：")) + tool);
    });
}

void TfrmVeskMain::runAction(QAction* action)
{
    // Triggers only enabled actions, so calls from code obey the same enabling as the user's
    // clicks.
    if (action && action->isEnabled())
        action->trigger();
}

// Showing, hiding, closing -------------------------------------------------------------------------

void TfrmVeskMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TfrmVeskMain::FormShow()
{
    // Later shows only restart the clock timer; the setup below runs once, on the first show,
    // which also stamps the start time used for the run time.
    if (m_startTime.isValid()) {
        Timer1->start();
        return;
    }
    m_startTime = now();
    // The link must be set before the first show, or the port and box-version commands stay
    // hidden.
    const bool serialBox = m_link && m_link->hasSerialBox();
    ui->ASetPort->setVisible(serialBox);
    ui->AVeskVer->setVisible(serialBox);
    m_records->listCount = m_dm.ReadSettingInt(QStringLiteral("ListLogsCount"));
    const bool printing = m_dm.ReadSettingBool(QStringLiteral("AutoPrintTele"));
    ui->APrinting->setChecked(printing);
    ui->APrinting->setProperty("imageIndex", printing ? 8 : 9);
    m_printWay = m_dm.ReadSettingInt(QStringLiteral("BillPrintWay"));
    ui->APrintDesign->setVisible(m_printWay != 0);
    // Ticket settings load only when BillPrintWay is 0, the same value that hides the print design
    // command.
    if (m_printWay == 0 && m_hooks.loadTicketSettings)
        m_hooks.loadTicketSettings(this);
    // Goes through runAction, so nothing happens if ALast is disabled.
    runAction(ui->ALast);
    UpdateLinkStatus();
    refreshCallList();
    if (m_hooks.firstShown)
        m_hooks.firstShown(this);
}

void TfrmVeskMain::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Only a hide made by the program stops the clock; a spontaneous hide from the window system
    // leaves Timer1 running.
    if (!event->spontaneous())
        Timer1->stop();
}

void TfrmVeskMain::closeEvent(QCloseEvent* event)
{
    // m_exiting lets a real close through; every other close request becomes hiding.
    if (m_exiting) {
        event->accept();
        return;
    }
    // Closing only hides the window into the tray; "退出系统" ends the program.
    event->ignore();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void TfrmVeskMain::keyPressEvent(QKeyEvent* event)
{
    // Esc puts the window away like its close button, after the usual question about typed text.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        offerSave();
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmVeskMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() &&
        QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TfrmVeskMain::ShowMainWindow()
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Showing counts as activity: the countdown restarts and full opacity returns.
    FormActivate();
}

void TfrmVeskMain::setCallerNumber(const QString& number)
{
    // The number keeps its own room left of the time; a long one gets a smaller type instead of
    // running under the time.
    constexpr int kRoom = 330;
    QFont font = ui->Panel1->font();
    // A font chosen since the last number (a restored layout, the font chord) is the new full size.
    const int current = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // m_numberShownPixels is the size this method set last; any other current size means the font
    // was changed in between.
    if (current != m_numberShownPixels)
        m_numberPixels = current;
    font.setPixelSize(m_numberPixels);
    int advance = QFontMetrics(font).horizontalAdvance(number);
    if (advance > kRoom) {
        // The size shrinks in proportion to the overflow, with a floor of 16. For example, 43 px
        // measuring 430 wide gives 43*330/430 = 33 px.
        font.setPixelSize(qMax(16, m_numberPixels * kRoom / advance));
        advance = QFontMetrics(font).horizontalAdvance(number);
    }
    m_numberShownPixels = font.pixelSize();
    ui->Panel1->setFont(font);
    ui->Panel1->setText(number);
    showCallTag(number);
    // The left margin starts the rest of the panel after the number's measured width plus 12
    // pixels.
    ui->panel1Layout->setContentsMargins(ui->Panel1->indent() + advance + 12, 0, 2, 0);
}

// Status and link ------------------------------------------------------------------------------

void TfrmVeskMain::SetStatusMessage(const QString& text)
{
    StatusBar1->setText(5, text);
}

bool TfrmVeskMain::UpdateLinkStatus()
{
    const QString ready = tr2(QStringLiteral("Ready"), QStringLiteral("【准备就绪】"));
    DeskLink::Status status;
    if (m_link) {
        status = m_link->status();
    } else {
        // Without a link, the bar reads as a closed port, the same key and text the box link
        // reports.
        status.downKey = QStringLiteral("ComportClosed");
        status.downText = QStringLiteral("通讯端口已关闭");
    }
    StatusBar1->setText(0, status.usable ? ready : tr2(status.downKey, status.downText));
    // A USB count overwrites the ready or closed text, showing the number of devices instead.
    if (status.usbDevices > 0)
        StatusBar1->setText(0, TL->FormatText(QStringLiteral("ConnectVeskNumber"),
                                              QStringLiteral("【 %d 个USB设备就绪】"),
                                              {QString::number(status.usbDevices)}));
    return status.usable;
}

void TfrmVeskMain::setReconnectInterval(int seconds)
{
    // A zero interval would tick on every pass of the event loop.
    m_reconnectOff = seconds <= 0;
    if (m_reconnectOff)
        Timer2->stop();
    else
        Timer2->setInterval(seconds * 1000);
}

void TfrmVeskMain::startReconnectCheck()
{
    // Starts only when an interval above zero was set; otherwise the check stays off.
    if (!m_reconnectOff)
        Timer2->start();
}

void TfrmVeskMain::EnableNetworkActions(bool connected)
{
    // Connect and disconnect are opposite, so exactly one of the two is enabled.
    ui->ASocketConn->setEnabled(!connected);
    ui->ASocketDisconn->setEnabled(connected);
    for (QAction* a :
         {ui->ASocketTest, ui->ASetTimeByServer, ui->AOpenPort, ui->AClosePort, ui->AVeskVer, ui->ASetPort})
        a->setEnabled(connected);
}

void TfrmVeskMain::StatusBar1Click(int panel)
{
    if (panel == 0) {
        UpdateLinkStatus();
    } else if (panel == 1 || panel == 2) {
        // Hours wrap after a day, as a time of day does.
        const qint64 seconds = m_startTime.isValid() ? m_startTime.secsTo(now()) % 86400 : 0;
        SetStatusMessage(QStringLiteral("已连续运行时间 ") +
                         QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss")));
    } else {
        // Any other panel clears the message.
        SetStatusMessage(QString());
    }
}

void TfrmVeskMain::addLogLine(const QString& line)
{
    // The newest line goes on top without rebuilding the text; the oldest beyond the bound go.
    QTextDocument* memo = ui->Memo1->document();
    if (memo->isUndoRedoEnabled())
        memo->setUndoRedoEnabled(false);  // an undo history would keep every line ever logged
    QTextCursor top(memo);
    // A newline is added only when the memo already has text, so the first line leaves no empty
    // block behind.
    top.insertText(memo->isEmpty() ? line : line + u'\n');
    if (memo->blockCount() > kLogLines) {
        // Cuts from the end of block kLogLines-1, the last kept line, to the end of the text; for
        // example, 5001 blocks become 5000.
        QTextCursor cut(memo->findBlockByNumber(kLogLines - 1));
        cut.movePosition(QTextCursor::EndOfBlock);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
}

int TfrmVeskMain::ShowModalForm(QDialog* form)
{
    // Reparenting with the form's own flags keeps it a separate dialog window owned by this one.
    // The form is deleted after exec, so the caller must not use it again.
    form->setParent(this, form->windowFlags());
    // exec runs a nested event loop, so timers and link callbacks still run while the form is
    // open.
    const int result = form->exec();
    delete form;
    return result;
}

int TfrmVeskMain::listCount() const
{
    return m_records->listCount;
}

// Hide countdown -----------------------------------------------------------------------------------

void TfrmVeskMain::FormActivate()
{
    if (m_dm.ShowTeleNoSeconds > 0) {
        // A zero or negative setting leaves the countdown and the opacity as they are.
        m_countdown = m_dm.ShowTeleNoSeconds;
        setAlpha(255);
    }
}

void TfrmVeskMain::setAlpha(int alpha)
{
    // Clamped to 0–255 and mapped to opacity 0.0–1.0.
    m_alpha = qBound(0, alpha, 255);
    setWindowOpacity(m_alpha / 255.0);
}

void TfrmVeskMain::Timer1Timer()
{
    StatusBar1->setText(2, now().toString(QStringLiteral("HH:mm:ss")));
    // The countdown pauses while a record has unsaved changes or another window is active; the
    // clock still updates.
    if (m_changed || !isActiveForm())
        return;
    --m_countdown;
    StatusBar1->setText(6, QString::number(m_countdown));
    // Below zero the window closes into the tray. On the ten ticks from 9 down to 0 it fades by 20
    // each, from 255 to 55.
    if (m_countdown < 0) {
        close();  // into the tray
    } else if (m_countdown < 10 && m_alpha > 0) {
        setAlpha(m_alpha - 20);
    }
}

void TfrmVeskMain::Timer2Timer()
{
    if (isVisible())
        UpdateLinkStatus();
    // Also while the window waits in the tray, where a desk spends most of its day: a desk that
    // reconnected only when shown would miss every call until then. The handler itself: the
    // command is disabled while the desk believes it is connected.
    if (m_link)
        m_link->checkConnection();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/frmringwatch.h"

#include "boxlink/portname.h"
#include "boxlink/seriallink.h"
#include "boxlink/telecomport.h"
#include "boxlink/ui/widgetboxsessionui.h"
#include "common/aboutform.h"
#include "common/frminputtextdlg.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringwatch/frmzozovovorostate.h"
#include "ringwatch/ringwatchservice.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

namespace {

// Serves as the window title, the tray tooltip and the fallback application display name.
const char* const kTitle = "来电监听服务";

}  // namespace

// Each action carries a tag in its data, and the shared handlers switch on that tag. Actions with
// tag 0 each have a handler of their own. Dialogs, the about box and URL opening go through the
// std::function members set below, never straight from the handlers.
TfrmRingwatch::TfrmRingwatch(RingwatchService& service, bool showTest, QWidget* parent)
    : QMainWindow(parent), m_service(service)
{
    setObjectName(QStringLiteral("frmRingwatch"));
    setWindowTitle(QString::fromUtf8(kTitle));
    resize(520, 360);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    setCentralWidget(Memo1);

    APortSetup = makeAction("APortSetup", 201, "Port", QStringLiteral("来电管理器端口设置"));
    AComportSetup = makeAction("AComportSetup", 202, "Port", QStringLiteral("COM 端口设置"));
    AStateSetup = makeAction("AStateSetup", 203, "Manage", QStringLiteral("系统状态设置"));
    AClosePort = makeAction("AClosePort", 205, "Port", QStringLiteral("关闭来电管理器端口"));
    AOpenPort = makeAction("AOpenPort", 206, "Port", QStringLiteral("打开来电管理器端口"));
    AMemoClear = makeAction("AMemoClear", 208, "Manage", QStringLiteral("清空屏幕"));
    AOpenSocket = makeAction("AOpenSocket", 401, "Manage", QStringLiteral("启动Socket服务"));
    ACloseSocket = makeAction("ACloseSocket", 402, "Manage", QStringLiteral("关闭Socket服务"));
    AListClient = makeAction("AListClient", 0, "Manage", QStringLiteral("列出已连接的客户端"));
    ACheckClient = makeAction("ACheckClient", 0, "Manage", QStringLiteral("检查客户端连接"));
    ASendText = makeAction("ASendText", 0, "Manage", QStringLiteral("发送消息"));
    ATest = makeAction("ATest", 0, "Manage", QStringLiteral("来电测试"));
    AOrvane = makeAction("AOrvane", 901, "System", QStringLiteral("Orvane公司"));
    AMail = makeAction("AMail", 902, "System", QStringLiteral("联系作者"));
    AExit = makeAction("AExit", 903, "System", QStringLiteral("退出"));
    ActAbout = makeAction("ActAbout", 904, "System", QStringLiteral("关于"));
    AShowWindow = makeAction("AShowWindow", 0, "Tray", QStringLiteral("显示窗口"));

    // These four port actions share one handler that dispatches on the tag: 201, 202, 205 or 206.
    for (QAction* a : {APortSetup, AComportSetup, AClosePort, AOpenPort}) {
        connect(a, &QAction::triggered, this, &TfrmRingwatch::PortActionExecute);
    }
    for (QAction* a : {AOpenSocket, ACloseSocket}) {
        connect(a, &QAction::triggered, this, &TfrmRingwatch::ServerActionExecute);
    }
    for (QAction* a : {AOrvane, AMail, AExit, ActAbout}) {
        connect(a, &QAction::triggered, this, &TfrmRingwatch::SystemActionExecute);
    }
    connect(AStateSetup, &QAction::triggered, this, &TfrmRingwatch::AStateSetupExecute);
    connect(AMemoClear, &QAction::triggered, Memo1, &QPlainTextEdit::clear);
    connect(AListClient, &QAction::triggered, this, &TfrmRingwatch::AListClientExecute);
    // Checking clients goes straight to the service, with no handler in the window.
    connect(ACheckClient, &QAction::triggered, &m_service, &RingwatchService::checkClients);
    connect(ASendText, &QAction::triggered, this, &TfrmRingwatch::ASendTextExecute);
    connect(ATest, &QAction::triggered, this, &TfrmRingwatch::ATestExecute);
    connect(AShowWindow, &QAction::triggered, this, &TfrmRingwatch::ShowWindowExecute);
    // The test-call action shows only when the window was built with showTest.
    ATest->setVisible(showTest);

    buildMenus();

    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QString::fromUtf8(kTitle));
    // The tray's menu is PopupMenu1, so buildMenus must have run before this point.
    TrayIcon->setContextMenu(PopupMenu1);
    // A left click opens the same menu as a right click.
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            PopupMenu1->popup(QCursor::pos());
        }
    });

    // These signals keep the enabled state of the open and close actions in step with the service,
    // even while the window is hidden.
    connect(&m_service, &RingwatchService::portStateChanged, this, &TfrmRingwatch::setPortActions);
    connect(&m_service, &RingwatchService::socketStateChanged, this, &TfrmRingwatch::setSocketActions);

    auto sessionUi = std::make_unique<boxlink::WidgetBoxSessionUi>(this);
    // Reports that must not stop the service go to the window's log.
    sessionUi->setNoticeSink([this](const QString& line) { addLine(line); });
    m_sessionUi = std::move(sessionUi);

    inputText = [this](QString& text, const QString& prompt, const QString& caption) {
        return InputText(text, prompt, caption, this);
    };
    // Returns false when the dialog is cancelled, and leaves both values untouched in that case.
    stateDialog = [this](bool& useSocket, bool& sendNoAuto) {
        TfrmZozoVovoroState dialog(this);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        useSocket = dialog.useSocket();
        sendNoAuto = dialog.sendNoAuto();
        return true;
    };
    aboutBox = [this] {
        TaboutForm about(this, false);
        // The product label is replaced only if the about form has a child named ProductName.
        if (QLabel* product = about.findChild<QLabel*>(QStringLiteral("ProductName"))) {
            product->setText(TL->GetText(QStringLiteral("ProductCaption"), QStringLiteral("来电监听程序")));
        }
        about.exec();
    };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    // TL is created last. The lambdas above and startUp only use it when called, which is after
    // construction.
    TL = new TTranslateLanguage(this);
}

TfrmRingwatch::~TfrmRingwatch() = default;

QAction* TfrmRingwatch::makeAction(const char* name, int tag, const char* category, const QString& caption)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    // The tag goes in data() for the tag-dispatching handlers; the category is kept as a property.
    action->setData(tag);
    action->setProperty("category", QLatin1String(category));
    return action;
}

void TfrmRingwatch::buildMenus()
{
    // The Manage menu groups the actions with separators between them: log, box port, socket
    // server, clients, test, setup.
    MManage = menuBar()->addMenu(QStringLiteral("&M 管理"));
    MManage->setObjectName(QStringLiteral("MManage"));
    MManage->addAction(AMemoClear);
    MManage->addSeparator();
    MManage->addActions({AOpenPort, AClosePort});
    MManage->addSeparator();
    MManage->addActions({AOpenSocket, ACloseSocket});
    MManage->addSeparator();
    MManage->addActions({AListClient, ACheckClient});
    MManage->addSeparator();
    MManage->addActions({ASendText, ATest});
    MManage->addSeparator();
    MManage->addActions({APortSetup, AComportSetup, AStateSetup});

    MSystem = menuBar()->addMenu(QStringLiteral("&A 系统"));
    MSystem->setObjectName(QStringLiteral("MSystem"));
    MSystem->addActions({ActAbout, AOrvane, AMail});
    MSystem->addSeparator();
    MSystem->addAction(AExit);

    // The tray menu offers only showing the window and exiting.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(AShowWindow);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(AExit);
}

void TfrmRingwatch::startUp()
{
    QApplication::setApplicationDisplayName(
        TL->GetText(QStringLiteral("ApplicationTitle"), QString::fromUtf8(kTitle)));
    // The icon is taken from the application icon, then from the theme, then from the style's
    // computer icon, so the tray never gets a null icon.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) {
        icon = QIcon::fromTheme(QStringLiteral("ringwatch"));  // installed by the package
    }
    if (icon.isNull()) {
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    }
    TrayIcon->setIcon(icon);
    setWindowIcon(icon);
    refreshActions();
    // When there is no system tray, the window is shown, since it is the only way to reach the
    // service.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon->show();
    } else {
        show();  // nowhere to hide: the window is the only way in
    }
}

void TfrmRingwatch::addLine(const QString& line)
{
    Memo1->appendPlainText(line);
}

void TfrmRingwatch::refreshActions()
{
    setPortActions(m_service.portOpen());
    setSocketActions(m_service.serverListening());
    // The COM setup action is hidden while the port name is the USB box's name; this visibility is
    // worked out only here.
    AComportSetup->setVisible(m_service.portName() != QLatin1String(boxlink::kUsbSerialName));
}

void TfrmRingwatch::setPortActions(bool open)
{
    AOpenPort->setEnabled(!open);
    AClosePort->setEnabled(open);
}

void TfrmRingwatch::setSocketActions(bool listening)
{
    AOpenSocket->setEnabled(!listening);
    ACloseSocket->setEnabled(listening);
    AListClient->setEnabled(listening);
}

void TfrmRingwatch::PortActionExecute()
{
    auto* action = qobject_cast<QAction*>(sender());
    // When there is no sending action, the tag is 0, which matches no case. Actions are refreshed
    // in every case, because each of these calls may change the port's state or name.
    switch (action ? action->data().toInt() : 0) {
    case 201:
        m_service.choosePortAndOpen();
        break;
    case 202:
        m_service.setupPort();
        break;
    case 205:
        m_service.closePort();
        break;
    case 206:
        m_service.openPort();
        break;
    default:
        break;
    }
    refreshActions();
}

void TfrmRingwatch::ServerActionExecute()
{
    auto* action = qobject_cast<QAction*>(sender());
    const int tag = action ? action->data().toInt() : 0;
    // After either call, the actions follow whether the server is really listening, not which
    // button was pressed.
    if (tag == 401) {
        m_service.startServer();
    } else if (tag == 402) {
        m_service.stopServer();
    }
    setSocketActions(m_service.serverListening());
}

void TfrmRingwatch::SystemActionExecute()
{
    auto* action = qobject_cast<QAction*>(sender());
    // Tag 903 quits the whole application, while closing the window only hides it when a tray
    // exists.
    switch (action ? action->data().toInt() : 0) {
    case 901:
        openUrl(QUrl(QLatin1String(kMakerUrl)));
        break;
    case 902:
        openUrl(QUrl(QLatin1String(kMakerMail)));
        break;
    case 903:
        QApplication::quit();
        break;
    case 904:
        aboutBox();
        break;
    default:
        break;
    }
}

void TfrmRingwatch::AStateSetupExecute()
{
    bool useSocket = false;
    bool sendNoAuto = true;
    // On cancel the method returns here, so the initial values of useSocket and sendNoAuto never
    // reach applySettings.
    if (!stateDialog(useSocket, sendNoAuto)) {
        return;
    }
    m_service.applySettings(useSocket, sendNoAuto);
    setSocketActions(m_service.serverListening());
}

void TfrmRingwatch::AListClientExecute()
{
    // Each client address goes to the log as a line of its own.
    for (const QString& address : m_service.clientAddresses()) {
        addLine(address);
    }
}

void TfrmRingwatch::ASendTextExecute()
{
    QString text;
    // The text is sent only when the input dialog is confirmed.
    if (inputText(text, TL->GetText(QStringLiteral("InputTestCommand"), QStringLiteral("请输入测试指令：")),
                  TL->GetText(QStringLiteral("TestSocket"), QStringLiteral("测试Socket")))) {
        m_service.sendText(text);
    }
}

void TfrmRingwatch::ATestExecute()
{
    QString number;
    // The number is passed to the service as a test call only when the input dialog is confirmed;
    // this dialog has an empty caption.
    if (inputText(number, TL->GetText(QStringLiteral("InputTestTeleNo"), QStringLiteral("请输入来电号码：")),
                  QString())) {
        m_service.testCall(number);
    }
}

void TfrmRingwatch::ShowWindowExecute()
{
    // showNormal brings the window back from both hidden and minimised, and raise with
    // activateWindow puts it in front.
    showNormal();
    raise();
    activateWindow();
}

void TfrmRingwatch::closeEvent(QCloseEvent* event)
{
    // Closing hides to the tray; only AExit ends the service. Without a tray there is nowhere to
    // hide, so closing ends the program.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        event->ignore();
        hide();
    } else {
        event->accept();
        QApplication::quit();
    }
}

void TfrmRingwatch::changeEvent(QEvent* event)
{
    // Not on deactivation: closing the box port whenever a dialog takes the focus would stop the
    // service from hearing calls.
    if (event->type() == QEvent::WindowStateChange && isMinimized() &&
        QSystemTrayIcon::isSystemTrayAvailable()) {
        // The hide is put off to the next turn of the event loop, so the minimise finishes before
        // the window leaves the screen.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
    QMainWindow::changeEvent(event);
}

void TfrmRingwatch::showEvent(QShowEvent* event)
{
    // The COM setup action's visibility is updated only by refreshActions, so showing the window
    // brings it up to date with the current port name.
    refreshActions();
    QMainWindow::showEvent(event);
}

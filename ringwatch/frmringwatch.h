// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/logsink.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;
class QUrl;
class RingwatchService;
class TTranslateLanguage;

namespace boxlink {
class BoxSessionUi;
}

// The service's main window ("来电监听服务"): the log, the menus and the tray icon. It binds the
// actions to the service and keeps none of its rules.
class TfrmRingwatch : public QMainWindow, public LogSink {
    Q_OBJECT
public:
    // showTest: "-test" was the first argument.
    TfrmRingwatch(RingwatchService& service, bool showTest, QWidget* parent = nullptr);
    ~TfrmRingwatch() override;

    void addLine(const QString& line) override;
    // The box session's dialogs, parented to this window.
    boxlink::BoxSessionUi& sessionUi() { return *m_sessionUi; }
    // After the service started: title, tray icon, action states. Shows the window only when the
    // desktop has no tray to hide it in.
    void startUp();

    void refreshActions();
    void setPortActions(bool open);
    void setSocketActions(bool listening);

    // Dialogs the actions open, replaceable so that tests drive them.
    std::function<bool(QString& text, const QString& prompt, const QString& caption)> inputText;
    std::function<bool(bool& useSocket, bool& sendNoAuto)> stateDialog;  // true on OK
    std::function<void()> aboutBox;
    std::function<void(const QUrl&)> openUrl;

    QPlainTextEdit* Memo1;
    QAction* APortSetup;
    QAction* AComportSetup;
    QAction* AStateSetup;
    QAction* AClosePort;
    QAction* AOpenPort;
    QAction* AMemoClear;
    QAction* AOpenSocket;
    QAction* ACloseSocket;
    QAction* AListClient;
    QAction* ACheckClient;
    QAction* ASendText;
    QAction* ATest;
    QAction* AOrvane;
    QAction* AMail;
    QAction* AExit;
    QAction* ActAbout;
    QAction* AShowWindow;
    QMenu* MManage;
    QMenu* MSystem;
    QMenu* PopupMenu1;
    QSystemTrayIcon* TrayIcon;
    TTranslateLanguage* TL = nullptr;

    static constexpr const char* kMakerUrl = "https://www.orvane.example/";
    static constexpr const char* kMakerMail = "mailto:support@orvane.example";

public slots:
    void PortActionExecute();
    void ServerActionExecute();
    void SystemActionExecute();
    void AStateSetupExecute();
    void AListClientExecute();
    void ASendTextExecute();
    void ATestExecute();
    void ShowWindowExecute();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAction* makeAction(const char* name, int tag, const char* category, const QString& caption);
    void buildMenus();

    RingwatchService& m_service;
    std::unique_ptr<boxlink::BoxSessionUi> m_sessionUi;
};

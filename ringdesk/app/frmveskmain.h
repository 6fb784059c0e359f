// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/desklink.h"
#include "ringdesk/features/deskfeature/veskmainhooks.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QTimer>

#include <functional>

class CallRecords;
class FieldBinder;
class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QUrl;
class RecordSetModel;
class StatusPanels;
class TdmTele;
class TTranslateLanguage;

namespace Ui {
class frmVeskMain;
}

// The client's main window ("来电管理"): the caller on display, the call lists, the commands and
// the tray. The rules of the call log live in CallRecords; this class binds controls to them and
// keeps the order of the steps.
class TfrmVeskMain : public QMainWindow, public DeskLinkListener {
    Q_OBJECT
public:
    // The window is built hidden; the program shows it.
    explicit TfrmVeskMain(TdmTele& dm, VeskMainHooks hooks = {}, QWidget* parent = nullptr);
    ~TfrmVeskMain() override;

    Ui::frmVeskMain* ui;
    TTranslateLanguage* TL = nullptr;
    QTimer* Timer1;
    QTimer* Timer2;
    QSystemTrayIcon* TrayIcon;
    QMenu* PopupMenu1;  // contact fields
    QMenu* PopupMenu2;  // tray
    QAction* miQuery;
    QAction* miDialTele;
    QAction* miGetTele;
    QAction* miOpen;
    QAction* miShowWindow;
    StatusPanels* StatusBar1;

    // Where calls come from and commands go (not owned; null while there is none).
    void setLink(DeskLink* link) { m_link = link; }
    CallRecords& records() { return *m_records; }

    // Operations used by other parts of the program.
    void SetStatusMessage(const QString& text);
    bool UpdateLinkStatus();
    void EnableNetworkActions(bool connected);
    // The reconnect check's interval in seconds; 0 or less: no periodic check.
    void setReconnectInterval(int seconds);
    // Starts the reconnect check unless it has no interval.
    void startReconnectCheck();
    int ShowModalForm(QDialog* form);  // takes ownership
    void FormActivate();
    void ShowMainWindow();
    void addLogLine(const QString& line);  // at the top of Memo1

    // WM_USER with a code in lParam from another process: a USB box came or went.
    void WindowMessage(int code);

    // What the link tells.
    void linkCall(const DeskCall& call, bool show) override;
    void linkLine(const QString& line) override { addLogLine(line); }
    void linkChanged() override { UpdateLinkStatus(); }

    // Incoming calls and the record on display.
    // A call that arrives while a save is asking its questions waits until the save is done.
    void HandleIncomingCall(const QString& number, const QDateTime& callTime);
    // A call stored without showing it (an earlier call of a network batch); held like the above.
    void LogCallOnly(const QString& number, const QDateTime& callTime);
    void ShowCall(const QString& number, const QDateTime& callTime);
    bool ShowLogRecord(const QString& id = QString());
    void DialBack(const QString& number) { dialNumber(number); }
    void SaveCurrent();
    // "退出系统", and the end of the session (SIGTERM, SIGINT): typed feedback is kept without a
    // question, then the program ends.
    void ExitProgram();
    void refreshCallList();  // TabControl1Change
    // The window forward on the customer tab listing the day's calls not handled (frmveskmaintray.cpp).
    void ShowUnhandledCalls(const QDate& day);
    bool changed() const { return m_changed; }
    // Calls other desks work on (call ID -> what to show beside it).
    void showCallWorkers(const QHash<QString, QString>& workers);
    QString workingCall() const { return m_workingCall; }
    int countdown() const { return m_countdown; }
    int alphaValue() const { return m_alpha; }
    int listCount() const;

    // Commands (code runs a command by calling the handler of its category with the action).
    void runAction(QAction* action);
    void AAboutExecute(QAction* action);
    void AManUserExecute(QAction* action);
    void AFirstExecute(QAction* action);
    void ASetStateExecute(QAction* action);
    void ASocketConnExecute(QAction* action);
    void ATestTeleExecute();
    void APrintExecute(QAction* action);
    void APrintingExecute();

    // Timers (tests call them directly).
    void Timer1Timer();
    void Timer2Timer();

    // What the window asks of its surroundings; tests replace them.
    std::function<int(const QString& caption, const QString& text, int seconds, int result)> countdownBox;
    std::function<bool(QString& text, const QString& prompt, const QString& caption)> inputText;
    std::function<void(const QUrl&)> openUrl;
    std::function<void()> aboutBox;
    std::function<void(const QString& path)> playSound;
    std::function<QDateTime()> now;
    std::function<bool()> isActiveForm;
    std::function<void()> exitProgram;
    std::function<bool(const QString& program)> startProgram;  // started without a shell

    static constexpr const char* kMakerUrl = "https://www.orvane.example/";
    static constexpr const char* kMakerMail = "mailto:support@orvane.example";

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shell (frmveskmain.cpp)
    void applyDesignLook();
    void setCallerNumber(const QString& number);
    void FormCreate();
    void FormShow();
    void connectActions();
    void installShortcuts();
    void buildTray();
    void buildStatusBar();
    void StatusBar1Click(int panel);
    void setAlpha(int alpha);
    QString tr2(const QString& key, const QString& def) const;

    // Number tags (frmveskmaintags.cpp)
    void installTagCommands();
    CallTag callTagOf(const QString& number) const;
    bool logQuietCall(const QString& number, const QDateTime& callTime);  // true: a quiet call, logged
    void showCallTag(const QString& number);
    void pinVipCalls();  // unhandled VIP calls head the call list

    // Other desks' work on calls, and this desk's (frmveskmainworkers.cpp)
    void installWorkerMarks();
    void showCallWorker();  // the mark of the call on display
    void setWorkingCall(const QString& id);  // empty: no call is being worked on

    // Calls and records (frmveskmaincalls.cpp)
    void bindControls();
    void afterListScroll();
    bool FindUserByTele(const QString& number);
    void showContactFor(const QString& number);
    // How the contact on display was found for the number, as a word beside its ID.
    void showMatchKind();
    bool askSaveChanges();
    // Asks the save question when something was typed and saves on yes; calls wait meanwhile.
    void offerSave();
    void saveFeedback();
    void scheduleHeldCalls();
    void handleHeldCalls();
    void dialNumber(const QString& number);
    void cbDoneClicked();
    void DBGrid1CellClick(const QModelIndex& index);
    void PopupMenu1Popup(QWidget* control, const QPoint& globalPos);
    void miGetTeleClick(QAction* item);
    bool GetControlQueryValue(QWidget* control, bool emptyAllowed, QString& text, QString& field) const;
    void openQueryFor(const QString& field, const QString& text);
    void Panel1DblClick();
    void DBEdit1DblClick(QWidget* control);
    void dropNumberOn(QWidget* telephoneEdit);
    QString labelCaptionFor(QWidget* control) const;
    QList<QWidget*> contactControls() const;
    QList<QWidget*> telephoneEdits() const;

    TdmTele& m_dm;
    VeskMainHooks m_hooks;
    DeskLink* m_link = nullptr;
    CallRecords* m_records;
    FieldBinder* m_userFields = nullptr;
    RecordSetModel* m_listModel = nullptr;
    RecordSetModel* m_usersModel = nullptr;

    // Window state
    int m_countdown = 0;
    bool m_changed = false;
    QDateTime m_startTime;
    int m_printWay = 0;
    int m_alpha = 255;
    int m_numberPixels = 43;        // the number's full type size, the design's unless one was chosen
    int m_numberShownPixels = -1;   // what the last number was shown with (smaller when it was long)
    bool m_listQuiet = false;  // the list is being rebuilt: its first row is not shown by itself
    bool m_exiting = false;
    bool m_reconnectOff = false;  // CheckConnectInterval of 0 or less
    int m_holdCalls = 0;  // a save is asking: incoming calls wait in m_heldCalls
    struct HeldCall {
        QString number;
        QDateTime time;
        bool show;
    };
    QList<HeldCall> m_heldCalls;
    bool m_loadingDisplay = false;  // the program fills the call fields: not an edit
    QPointer<QWidget> m_popupControl;
    QLabel* LabelTag = nullptr;  // the caller's tag, beside the number
    QPoint m_dragStart;
    QLabel* LabelWorker = nullptr;  // "<name> 正在处理" for the call on display
    QHash<QString, QString> m_workers;
    QString m_workingCall;
};

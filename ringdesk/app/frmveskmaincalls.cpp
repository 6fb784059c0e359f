// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's incoming calls, the record on display and the call lists.
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/statuspanels.h"
#include "ringdesk/app/tabcontrol.h"
#include "common/frmmsgbox.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/widgets/dbnavigator.h"
#include "ringdesk/widgets/fieldbinder.h"
#include "ringdesk/widgets/recordsetmodel.h"
#include "ui_frmveskmain.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTimer>

namespace {

// Shared by ShowCall and ShowLogRecord so a new call and a stored one show their time the same
// way: year first, 24-hour clock, every part zero-padded.
QString timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace

void TfrmVeskMain::bindControls()
{
    // Each contactcolumns column that names a control is bound to its field of the users record
    // set, so the table decides which widgets edit which contact fields.
    m_userFields = new FieldBinder(m_records->users(), this);
    for (const contactcolumns::Column& c : contactcolumns::kColumns)
        if (c.control)
            m_userFields->bind(findChild<QWidget*>(QLatin1String(c.control)), QLatin1String(c.field));
    // DBText1 shows the contact's ID; saveFeedback passes its text with the feedback, and the
    // customer call list is built from it.
    m_userFields->bind(ui->DBText1, QStringLiteral("ID"));
    // Only edits the binder reports as the user's set m_changed, so loading a contact never raises
    // the save question.
    connect(m_userFields, &FieldBinder::userEdited, this, [this] { m_changed = true; });
    for (QPlainTextEdit* memo : {ui->Memo2, ui->Memo3})
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            // ShowCall and ShowLogRecord fill or clear the memos with m_loadingDisplay set, so
            // those changes neither mark the record as changed nor claim the call as worked on.
            if (m_loadingDisplay)
                return;
            m_changed = true;
            // Typing feedback claims the call on display as this desk's work.
            setWorkingCall(m_records->currentCallId);
        });
    ui->DBText1->setStyleSheet(QStringLiteral("color: grey"));
    // Every move of the contact cursor refreshes the match label beside the ID.
    connect(&m_records->users(), &RecordSet::afterScroll, this, &TfrmVeskMain::showMatchKind);

    m_usersModel = new RecordSetModel(m_records->users(),
                                      {{QStringLiteral("User"), QStringLiteral("客户名称"), 110, true},
                                       {QStringLiteral("Corp"), QStringLiteral("公司名称"), 120, true, false, true}},
                                      this);
    m_usersModel->attach(ui->DBGrid2);
    m_listModel = new RecordSetModel(m_records->teleLogs(),
                                     {{QStringLiteral("Done"), QStringLiteral("已处理"), 64, false, true},
                                      {QStringLiteral("Tele"), QStringLiteral("来电号码"), 120, true},
                                      {QStringLiteral("CTime"), QStringLiteral("来电时间"), 150, true},
                                      {QStringLiteral("Note"), QStringLiteral("客户反馈意见"), 202, false, false, true},
                                      {QStringLiteral("Deal"), QStringLiteral("问题处理意见"), 211, false, false, true},
                                      {QStringLiteral("ID"), QStringLiteral("ID"), 50, true}},
                                     this);
    m_listModel->attach(ui->DBGrid1);
    connect(ui->DBGrid1, &QAbstractItemView::clicked, this, &TfrmVeskMain::DBGrid1CellClick);
    // Following the list cursor lets a grid click or a navigator move display that call through
    // afterListScroll.
    connect(&m_records->teleLogs(), &RecordSet::afterScroll, this, &TfrmVeskMain::afterListScroll);
    ui->DBNavigator1->setDataSet(&m_records->teleLogs());

    ui->TabControl1->addTab(QStringLiteral("最新来电记录"));
    ui->TabControl1->addTab(QStringLiteral("客户来电记录"));
    ui->TabControl1->setDrawBase(false);
    // Tab 0 lists the latest calls and tab 1 the customer's calls; refreshCallList reads the index
    // to choose the query.
    connect(ui->TabControl1, &QTabBar::currentChanged, this, [this] { refreshCallList(); });
    connect(ui->cbDone, &QCheckBox::clicked, this, &TfrmVeskMain::cbDoneClicked);
    connect(ui->btnMemo, &QToolButton::toggled, ui->Memo1, &QWidget::setVisible);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The tag property is stored on each action, and all four items go to miGetTeleClick with
    // their action, which is how it tells them apart.
    const auto item = [this](const char* name, const char* caption, int tag) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        a->setProperty("tag", tag);
        connect(a, &QAction::triggered, this, [this, a] { miGetTeleClick(a); });
        return a;
    };
    miQuery = item("miQuery", "查询", 10);
    miDialTele = item("miDialTele", "回拨电话", 11);
    miGetTele = item("miGetTele", "读取来电号码", 12);
    miOpen = item("miOpen", "打开", 13);

    // Each contact control opens PopupMenu1 at the click's screen position and remembers which
    // control asked; the event filter sees its other events.
    for (QWidget* control : contactControls()) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [this, control](const QPoint& pos) { PopupMenu1Popup(control, control->mapToGlobal(pos)); });
        control->installEventFilter(this);
    }
    // A scroll area's mouse events reach its viewport rather than the widget itself, so DBMemo1 is
    // filtered there.
    ui->DBMemo1->viewport()->installEventFilter(this);
    // Only the contactcolumns telephone fields accept drops; dropNumberOn handles a number dropped
    // on one.
    for (QWidget* edit : telephoneEdits())
        edit->setAcceptDrops(true);
    ui->Panel1->installEventFilter(this);
}

QList<QWidget*> TfrmVeskMain::contactControls() const
{
    QList<QWidget*> list;
    for (const contactcolumns::Column& c : contactcolumns::kColumns)
        if (c.control)
            list << findChild<QWidget*>(QLatin1String(c.control));
    return list;
}

QList<QWidget*> TfrmVeskMain::telephoneEdits() const
{
    QList<QWidget*> list;
    for (const contactcolumns::Column& c : contactcolumns::kColumns)
        if (c.control && c.kind == contactcolumns::Kind::Telephone)
            list << findChild<QWidget*>(QLatin1String(c.control));
    return list;
}

// Incoming calls -----------------------------------------------------------------------------------

bool TfrmVeskMain::askSaveChanges()
{
    // A ten-second countdown box with mrOk passed as its result argument; the question counts as
    // yes only when the box returns mrOk.
    const QString text = tr2(QStringLiteral("TipSaveAfterChanged"), QStringLiteral("内容已改变，是否保存？"));
    return countdownBox(QStringLiteral("Orvane"), text, 10, TfrmMsgBox::mrOk) == TfrmMsgBox::mrOk;
}

void TfrmVeskMain::offerSave()
{
    // With nothing typed there is no question, and no hold is taken or released.
    if (!m_changed)
        return;
    // A counter rather than a flag: SaveCurrent raises it again inside this question (1 to 2), and
    // calls stay held until every level is back at 0.
    ++m_holdCalls;
    if (askSaveChanges())
        SaveCurrent();
    --m_holdCalls;
    // Held calls are replayed from a zero-time timer, after the current step has returned to the
    // event loop, not inside the caller's stack.
    scheduleHeldCalls();
}

void TfrmVeskMain::scheduleHeldCalls()
{
    if (m_holdCalls == 0 && !m_heldCalls.isEmpty())
        QTimer::singleShot(0, this, &TfrmVeskMain::handleHeldCalls);
}

void TfrmVeskMain::handleHeldCalls()
{
    // The hold is checked on every pass because a replayed HandleIncomingCall can open a save
    // question again; anything still queued waits for that question's own scheduling.
    while (m_holdCalls == 0 && !m_heldCalls.isEmpty()) {
        // Calls are replayed in arrival order, each through the same path it first took.
        const HeldCall call = m_heldCalls.takeFirst();
        if (call.show)
            HandleIncomingCall(call.number, call.time);
        else
            LogCallOnly(call.number, call.time);
    }
}

void TfrmVeskMain::LogCallOnly(const QString& number, const QDateTime& callTime)
{
    // Stored-only calls are held too, so their order against shown calls is kept.
    if (m_holdCalls > 0) {
        m_heldCalls.append({number, callTime, false});
        return;
    }
    // The text LogCall returns goes only to the hook here; unlike HandleIncomingCall, nothing is
    // added to Memo1.
    const QString logged = m_dm.LogCall(number, callTime);
    if (m_hooks.callLogged)
        m_hooks.callLogged(this, number, callTime, logged);
    SetStatusMessage(tr2(QStringLiteral("NewCall"), QStringLiteral("新来电: ")) + number);
}

void TfrmVeskMain::HandleIncomingCall(const QString& number, const QDateTime& callTime)
{
    // A question of a save is open (its own event loop runs): the record on display is not
    // touched until the save is done.
    if (m_holdCalls > 0) {
        m_heldCalls.append({number, callTime, true});
        return;
    }
    // A quiet number is logged by logQuietCall and nothing else happens: no save question, sound
    // or window.
    if (logQuietCall(number, callTime))
        return;
    // The question comes before the new call is logged and shown, so typed feedback is saved
    // against the call it was typed for.
    offerSave();
    const QString logged = m_dm.LogCall(number, callTime);
    if (m_hooks.callLogged)
        m_hooks.callLogged(this, number, callTime, logged);
    if (!logged.isEmpty())
        addLogLine(logged);
    SetStatusMessage(tr2(QStringLiteral("NewCall"), QStringLiteral("新来电: ")) + number);
    // The sound is the program directory's notify.wav, played only when the hook is set and the
    // file exists.
    const QString sound = m_dm.appDir() + QStringLiteral("notify.wav");
    if (playSound && QFile::exists(sound))
        playSound(sound);
    ShowMainWindow();
    // With no call current, refreshCallList displays the first row of the rebuilt list through
    // afterListScroll.
    m_records->currentCallId.clear();
    ShowCall(number, callTime);
    // Cleared once the new call is on display, so the first later move does not ask about an
    // untouched record.
    m_changed = false;
    refreshCallList();
}

void TfrmVeskMain::ShowCall(const QString& number, const QDateTime& callTime)
{
    // Showing a new call drops any working mark before the fields are cleared.
    setWorkingCall(QString());
    m_loadingDisplay = true;
    setCallerNumber(number);
    ui->LabelCTime->setText(timeText(callTime));
    ui->cbDone->setChecked(false);
    ui->Memo2->clear();
    ui->Memo3->clear();
    ui->edRecorder->clear();
    ui->edOperater->clear();
    m_loadingDisplay = false;
    // Looked up after the fields are filled; a number without a contact gets a new contact row to
    // fill in.
    showContactFor(number);
    StatusBar1->setText(4, m_records->currentCallId);
    showCallWorker();
    FormActivate();
}

bool TfrmVeskMain::FindUserByTele(const QString& number)
{
    return m_records->FindUserByTele(number);
}

void TfrmVeskMain::showContactFor(const QString& number)
{
    if (!FindUserByTele(number))
        m_records->appendContactFor(number);
}

void TfrmVeskMain::showMatchKind()
{
    // An empty or non-numeric ID gives 0, so a new contact row with no ID hides the label.
    const qlonglong id = m_records->users().fieldText(QStringLiteral("ID")).toLongLong();
    const std::optional<ContactMatchKind> kind = id > 0 ? m_records->matchKind(id) : std::nullopt;
    if (!kind) {
        ui->LabelMatch->hide();
        return;
    }
    // Any kind other than SameNumber is shown as the weaker "号码包含" match.
    const bool same = *kind == ContactMatchKind::SameNumber;
    ui->LabelMatch->setText(same ? tr2(QStringLiteral("MatchSameNumber"), QStringLiteral("同一号码"))
                                 : tr2(QStringLiteral("MatchContains"), QStringLiteral("号码包含")));
    // The weaker match is shown as such: its number only contains the delivered digits.
    ui->LabelMatch->setStyleSheet(same ? QStringLiteral("color: green") : QStringLiteral("color: grey"));
    ui->LabelMatch->show();
}

bool TfrmVeskMain::ShowLogRecord(const QString& requested)
{
    // An empty argument reshows the current call; AFirstExecute passes the ID it has just chosen.
    const QString id = requested.isEmpty() ? m_records->currentCallId : requested;
    // No call to show (an empty call log): what is on display, typed work included, stays.
    if (id.isEmpty())
        return false;
    bool found = false;
    if (const std::optional<StoredCall> call = m_records->readCall(id)) {
        // The working mark survives only when the same call is shown again.
        if (call->id != m_workingCall)
            setWorkingCall(QString());
        m_records->currentCallId = call->id;
        m_loadingDisplay = true;
        setCallerNumber(call->tele);
        ui->LabelCTime->setText(timeText(call->time));
        ui->cbDone->setChecked(call->done);
        ui->Memo2->setPlainText(call->note.value_or(QString()));
        ui->Memo3->setPlainText(call->deal.value_or(QString()));
        // Recorder and operator are written only when the stored call has them.
        if (call->recorder)
            ui->edRecorder->setText(*call->recorder);
        if (call->operater)
            ui->edOperater->setText(*call->operater);
        m_loadingDisplay = false;
        // The contact is looked up only when the call has a userId value: a non-empty ID is tried
        // as the linked contact first, then the number, and with neither a new contact row is
        // added.
        if (call->userId) {
            const bool shown = (!call->userId->isEmpty() && m_records->FindLinkedUser(*call->userId, call->tele)) ||
                               FindUserByTele(call->tele);
            if (!shown)
                m_records->appendContactFor(call->tele);
            showMatchKind();  // the linked contact was looked up after it was shown
        }
        StatusBar1->setText(4, m_records->currentCallId);
        found = true;
    }
    // These run even when the ID was not found, so the record counts as unchanged afterwards.
    m_changed = false;
    showCallWorker();
    FormActivate();
    return found;
}

// Saving -------------------------------------------------------------------------------------------

void TfrmVeskMain::SaveCurrent()
{
    // The same-name question and the error box run their own event loops; incoming calls wait
    // meanwhile.
    ++m_holdCalls;
    saveFeedback();
    // A contact is saved only when its name field has text.
    if (!ui->DBEdit1->text().isEmpty()) {
        // Yes adds a second contact with the same name.
        const auto askAddSameName = [this](const QString& name) {
            return TL->MsgBoxFmt(QStringLiteral("OverWriteUser_Fm"),
                                 QStringLiteral("\"%s\" 用户已经存在, 是否新增用户(同名)?"), {name},
                                 MB_YESNO | MB_ICONQUESTION) == IDYES;
        };
        if (m_records->saveContact(askAddSameName) == CallRecords::ContactSave::Failed)
            TranMsgBox(QString(), m_records->users().lastError(), MB_OK | MB_ICONERROR);
    }
    --m_holdCalls;
    // The list shows the saved feedback; after the step that saved (a move, a call) has run.
    QTimer::singleShot(0, this, [this] {
        if (m_records->teleLogs().isOpen())
            refreshCallList();
    });
    scheduleHeldCalls();
}

void TfrmVeskMain::saveFeedback()
{
    // Cleared before saving; the contact ID from DBText1 ties the feedback to its contact.
    m_changed = false;
    m_records->saveFeedback({ui->Memo2->toPlainText(), ui->Memo3->toPlainText(), ui->edRecorder->text(),
                             ui->edOperater->text(), ui->DBText1->text()});
    setWorkingCall(QString());
}

void TfrmVeskMain::ExitProgram()
{
    // Nobody is asked at the end of a session: the feedback and the contact are kept as typed,
    // but a second contact of an existing name is not added.
    if (m_changed) {
        // With no one to ask, the same-name question is answered no, and m_exiting is set before
        // the exit hook runs.
        saveFeedback();
        if (!ui->DBEdit1->text().isEmpty())
            m_records->saveContact([](const QString&) { return false; });
    }
    m_exiting = true;
    exitProgram();
}

// Record commands ------------------------------------------------------------------------------

void TfrmVeskMain::AFirstExecute(QAction* action)
{
    // Tags 11 to 14 are first, earlier, later and last; 15 deletes, 16 saves, 17 dials, 18 locates
    // by ID; any other tag does nothing.
    const int tag = action->property("tag").toInt();
    QString& current = m_records->currentCallId;
    // Only moves (tags below 15) ask about typed work; for a tag below 11, the question is the
    // only effect.
    if (tag < 15)
        offerSave();
    switch (tag) {
    case 11:
    case 14: {
        // On an empty log the first ID is empty: tag 11 keeps the current call while tag 14
        // empties it, and ShowLogRecord then leaves the display as it is.
        const QString id = tag == 11 ? m_records->firstCallId() : m_records->lastCallId();
        if (!id.isEmpty() || tag == 14)
            current = id;
        ShowLogRecord(current);
        break;
    }
    case 12:
    case 13: {
        m_records->EnsureCurrentCall();
        if (current.isEmpty())
            return;
        const QString id = tag == 12 ? m_records->callBefore(current) : m_records->callAfter(current);
        // At either end of the log no neighbour exists, so the current call stays and is shown
        // again.
        if (!id.isEmpty())
            current = id;
        ShowLogRecord(current);
        break;
    }
    case 15: {
        m_records->EnsureCurrentCall();
        if (current.isEmpty() ||
            TL->MsgBox(QStringLiteral("DeleteCurrentRecord_YesNo"), QStringLiteral("是否删除当前记录？"),
                       MB_YESNO | MB_ICONQUESTION) == IDNO)
            break;
        QString error;
        if (!m_records->deleteCall(current, &error)) {
            TranMsgBox(QString(), error, MB_OK | MB_ICONERROR);
            return;
        }
        // A deleted call can no longer be worked on.
        if (current == m_workingCall)
            setWorkingCall(QString());
        // The call after the deleted one is shown; failing that, EnsureCurrentCall picks a call
        // from what is left.
        const QString following = m_records->callAfter(current);
        if (!following.isEmpty()) {
            current = following;
            ShowLogRecord(current);
            break;
        }
        current.clear();
        m_records->EnsureCurrentCall();
        if (!current.isEmpty()) {
            ShowLogRecord(current);
        } else {
            // The log is empty now: nothing is left to show.
            m_records->users().close();
            m_records->teleLogs().close();
            m_loadingDisplay = true;
            setCallerNumber(QString());
            ui->LabelCTime->clear();
            ui->Memo2->clear();
            ui->Memo3->clear();
            ui->cbDone->setChecked(false);
            m_loadingDisplay = false;
            StatusBar1->setText(4, QString());
            return;
        }
        break;
    }
    case 16:
        SaveCurrent();
        break;
    case 17:
        dialNumber(ui->Panel1->text());
        break;
    case 18: {
        QString text;
        if (!inputText(text, tr2(QStringLiteral("InputLocateLogsID"), QStringLiteral("请输入来电标识号:")),
                       QString()))
            return;
        bool numeric = false;
        // " 42 " passes and is looked up as "42"; "4a" or an empty answer is refused with a
        // warning.
        text.trimmed().toLongLong(&numeric);
        if (!numeric) {
            TranMsgBoxData(QStringLiteral("LocateLogsID_NotNumber"), QStringLiteral("来电标识号必须是数字："),
                           text, MB_OK | MB_ICONWARNING);
            return;
        }
        if (!ShowLogRecord(text.trimmed())) {
            TranMsgBoxData(QStringLiteral("LocateLogsID_NotFound"),
                           QStringLiteral("没有这个标识号的来电记录："), text.trimmed(),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        break;
    }
    default:
        return;
    }
    // Keep the call list in step with the record on display.
    if (ui->TabControl1->currentIndex() == 1) {
        refreshCallList();
    } else if (tag == 15) {
        refreshCallList();
    } else if ((tag >= 11 && tag <= 14) || tag == 18) {
        m_records->locateInList(current);
    }
}

void TfrmVeskMain::dialNumber(const QString& number)
{
    // Without a link nothing is dialled, and the call is not claimed as worked on.
    if (!m_link)
        return;
    // Calling the customer back on the call on display is work on that call.
    if (!m_records->currentCallId.isEmpty())
        setWorkingCall(m_records->currentCallId);
    m_link->dial(number);
}

// Call lists -------------------------------------------------------------------------------------

void TfrmVeskMain::refreshCallList()
{
    QString error;
    // Rebuilding and pinning scroll the list; while m_listQuiet is set afterListScroll ignores
    // those scrolls, so no row is shown and no save question is asked.
    m_listQuiet = true;
    const bool ok = ui->TabControl1->currentIndex() == 1
                        ? m_records->ListCustomerCalls(ui->Panel1->text(), ui->DBText1->text(), &error)
                        : m_records->ListLatestCalls(&error);
    pinVipCalls();
    m_listQuiet = false;
    if (!ok) {
        TranMsgBox(QString(), error, MB_OK | MB_ICONERROR);
        return;
    }
    RecordSet& list = m_records->teleLogs();
    // The rebuild's scroll to the first row was ignored, so it is shown explicitly here.
    if (m_records->currentCallId.isEmpty()) {
        // Nothing current (a call just arrived): the list's first row is displayed.
        if (!list.isEmpty())
            afterListScroll();
    } else {
        m_records->locateInList(m_records->currentCallId);
    }
}

void TfrmVeskMain::afterListScroll()
{
    if (m_listQuiet)
        return;
    const QString id = m_records->teleLogs().fieldText(QStringLiteral("ID"));
    // The current call's own row is not shown again, which keeps locateInList from reloading the
    // display.
    if (id.isEmpty() || id == m_records->currentCallId)
        return;
    // Moving the cursor leaves the record on display as the move buttons do: typed work is offered
    // for saving first.
    offerSave();
    ShowLogRecord(id);
}

// Handled mark -----------------------------------------------------------------------------------

void TfrmVeskMain::cbDoneClicked()
{
    m_records->EnsureCurrentCall();
    const QString current = m_records->currentCallId;
    if (current.isEmpty())
        return;
    QString error;
    // A failure goes to Memo1 instead of a box, and the hook is not told.
    if (!m_records->setHandled(current, ui->cbDone->isChecked(), &error)) {
        addLogLine(QStringLiteral("Error: ") + error);
        return;
    }
    if (m_hooks.callHandled)
        m_hooks.callHandled(this, current, ui->cbDone->isChecked());
    if (m_records->teleLogs().isOpen())
        refreshCallList();
}

void TfrmVeskMain::DBGrid1CellClick(const QModelIndex& index)
{
    RecordSet& list = m_records->teleLogs();
    // Only clicks on boolean columns toggle a value; other cells do nothing here.
    if (!index.isValid() || !m_listModel->column(index.column()).boolean || !list.isOpen() || list.isEmpty())
        return;
    if (!list.moveTo(index.row()))
        return;
    // A row that was only browsed is posted at once; one already in edit stays in edit with the
    // new value.
    const bool begun = list.state() == RecordSet::State::Browse;
    const QString field = m_listModel->column(index.column()).field;
    if (!list.edit() || !list.setFieldValue(field, !list.fieldByName(field).toBool()))
        return;
    if (begun && !list.post()) {
        addLogLine(QStringLiteral("Error: ") + list.lastError());
        list.cancel();
        return;
    }
    // The checkbox follows a toggle made in the grid on the call on display.
    if (list.fieldText(QStringLiteral("ID")) == m_records->currentCallId)
        ui->cbDone->setChecked(list.fieldByName(QStringLiteral("Done")).toBool());
}

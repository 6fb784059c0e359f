// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/datamodule.h"

#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringdesk/core/clientsettings.h"
#include "ringdesk/core/compaction.h"
#include "ringdesk/core/deskinisettings.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/core/runlog.h"
#include "ringdesk/core/schema.h"
#include "ringdesk/core/statestore.h"
#include "ringdesk/core/updatescript.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Counts module instances so that each one gets its own connection name. QSqlDatabase keeps its
// connections in one registry for the whole process, looked up by name.
QAtomicInt g_instances;
}

// Starts on the SQLite dialect so that the state store and the record sets have one before
// ConnectDatabase, run from DataModuleCreate, replaces it with the configured engine's.
TdmTele::TdmTele(FileChooser chooseFile, QObject* parent)
    : QObject(parent), m_chooseFile(std::move(chooseFile)),
      m_appDir(QString::fromStdString(platform::appDir())), m_words(LanguageWords::forSystem()),
      m_connectionName(QStringLiteral("ringdesk-dmTele-%1").arg(g_instances.fetchAndAddRelaxed(1))),
      m_dialect(&dialectFor(SqlEngine::Sqlite))
{
    m_state = std::make_unique<StateStore>(m_connectionName, *m_dialect, m_words,
                                           [this](const QString& message) { showText(message); });
    // Both scratch record sets are children of the module, so they are deleted with it. A
    // reconnect only changes their dialect.
    m_aqyTem = newRecordSet(this);
    m_aqyTele = newRecordSet(this);
    DataModuleCreate();
}

TdmTele::~TdmTele()
{
    // The order matters. The "TerminateRun" line is written while TeleLogsFile is still loaded,
    // and Disconnect comes last because it may compact the embedded file once the connection is
    // closed.
    DataModuleDestroy();
    Disconnect();
}

void TdmTele::showText(const QString& text) const
{
    // An empty key shows the default text as it stands.
    TranMsgBox(QString(), text, MB_OK | MB_ICONERROR);
}

void TdmTele::DataModuleCreate()
{
    // Connects first, because every setting below is read from State through this connection.
    ConnectDatabase();
    SaveTeleLogs = ReadSettingBool(QStringLiteral("SaveTeleLogs"));
    UseComputerTime = ReadSettingBool(QStringLiteral("UseComputerTime"));
    ShowAddress = ReadSettingBool(QStringLiteral("ShowAddress"));
    ShowTeleNote = ReadSettingBool(QStringLiteral("ShowTeleNote"));
    ShowRemark = ReadSettingBool(QStringLiteral("ShowRemark"));
    SendTeleNoByKeyboard = ReadSettingBool(QStringLiteral("SendTeleNoByKeyboard"));
    SendDTMFByKeyboard = ReadSettingBool(QStringLiteral("SendDTMFByKeyboard"));
    SendDTMF_Encode = ReadSettingBool(QStringLiteral("SendDTMF_Encode"));
    // Stored texts write a line break as a backslash followed by n. ExpandLineBreaks turns each
    // one into a carriage return.
    SendTeleNo_Pre = ExpandLineBreaks(ReadSettingValue(QStringLiteral("SendTeleNo_Pre")));
    SendTeleNo_Suf = ExpandLineBreaks(ReadSettingValue(QStringLiteral("SendTeleNo_Suf")));
    SendPassword_Pre = ExpandLineBreaks(ReadSettingValue(QStringLiteral("SendPassword_Pre")));
    SendPassword_Suf = ExpandLineBreaks(ReadSettingValue(QStringLiteral("SendPassword_Suf")));
    TeleLogsFile = ReadSettingValue(QStringLiteral("TeleLogsFile"));
    // The shared value read from State is the fallback that the settings file may override.
    ShowTeleNoSeconds = ReadSettingInt(QStringLiteral("ShowTeleNoSeconds"));
    // Per computer: the settings file may override the shared value, always under the Chinese label.
    ShowTeleNoSeconds = deskini::showTeleNoSeconds(settingsSection(), ShowTeleNoSeconds);

    QString error;
    // A failed run-log write is shown to the operator but does not stop creation.
    if (!appendRunLog(TeleLogsFile, TranText(QStringLiteral("StartRun"), QStringLiteral("开始运行")), &error))
        showText(error);
}

void TdmTele::DataModuleDestroy()
{
    QString error;
    if (!appendRunLog(TeleLogsFile, TranText(QStringLiteral("TerminateRun"), QStringLiteral("结束运行")),
                      &error))
        qWarning("run log: %s", qUtf8Printable(error));  // too late for a message box
}

bool TdmTele::connected() const
{
    // Passing false looks the connection up without opening it. An unknown name yields an invalid
    // database, which is not open.
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase TdmTele::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

RecordSet* TdmTele::newRecordSet(QObject* parent) const
{
    return new RecordSet(m_connectionName, *m_dialect, parent);
}

bool TdmTele::ConnectDatabase()
{
    // Drops any open connection, rereads the settings file, and picks SQLite for the embedded case
    // and Postgres otherwise. It then rebuilds the state store and resets both scratch sets'
    // dialect, so nothing keeps the previous engine's SQL.
    if (connected())
        Disconnect();
    m_settings = ConnectionSettings::fromIniFile(m_appDir);
    UseAccess = m_settings.useAccess;
    m_dialect = &dialectFor(UseAccess ? SqlEngine::Sqlite : SqlEngine::Postgres);
    m_state = std::make_unique<StateStore>(m_connectionName, *m_dialect, m_words,
                                           [this](const QString& message) { showText(message); });
    m_aqyTem->setDialect(*m_dialect);
    m_aqyTele->setDialect(*m_dialect);

    // A first start without settings makes its database without asking.
    if (UseAccess && m_settings.fileNamed && !QFile::exists(m_settings.file)) {
        const int answer = TranMsgBoxCaption(
            QStringLiteral("SelectDBFIle_Now"), QStringLiteral("数据库文件不存在！是否现在选择？"),
            QStringLiteral("LinkDatabase"), MB_YESNO | MB_ICONQUESTION, QStringLiteral("连接数据库"));
        // Without a chooser, answering Yes leads to the same result as No.
        if (answer == IDYES && m_chooseFile) {
            const QString chosen = m_chooseFile(
                m_settings.file, TranText(QStringLiteral("AccessOpenDialogFilter"),
                                          QStringLiteral("SQLite数据库(*.db)|*.db|所有文件|*.*")));
            if (!chosen.isEmpty())
                m_settings.file = chosen;  // for this run only
        }
        // Declined: a new, empty database is made at the configured place.
    }

    // An empty reason means success so far. Each QSqlDatabase handle lives in its own block, so
    // none is still alive when removeDatabase runs below; Qt warns about connections still in use.
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_connectionName);
        m_settings.applyTo(db);
        if (!db.open())
            reason = db.lastError().text();
        else
            m_dialect->prepareSession(db);
    }
    if (reason.isEmpty()) {
        QSqlDatabase db = database();
        // On a schema failure the connection is closed and then removed below, which leaves the
        // module with no connection.
        if (!schema::ensure(db, *m_dialect, &reason))
            db.close();
    }
    // Open and schema failures end here alike, with one message: the fixed text, the settings
    // description and the reason, joined by carriage returns.
    if (!reason.isEmpty()) {
        QSqlDatabase::removeDatabase(m_connectionName);
        showText(TranText(QStringLiteral("LingDatabase_Fail"), QStringLiteral("连接数据库失败：")) +
                 QStringLiteral("\r") + m_settings.description() + QStringLiteral("\r") + reason);
        return false;
    }
    // The upgrade scripts run only after a successful connection.
    AfterConnect();
    return true;
}

void TdmTele::AfterConnect()
{
    QSqlDatabase db = database();
    updatescript::runUpgrade(db, *m_dialect, m_appDir);
}

void TdmTele::Disconnect()
{
    // Returns at once when nothing is registered under the name, as after a failed connect or a
    // second call. The record sets are closed before the database, so no query is left open on it.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    if (connected())
        BeforeDisconnect();
    m_aqyTem->close();
    m_aqyTele->close();
    {
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    AfterDisconnect();
}

void TdmTele::BeforeDisconnect()
{
    // Read while State is still reachable. Tag carries the answer to AfterDisconnect, which runs
    // once the file is released.
    Tag = UseAccess && ReadSettingBool(QStringLiteral("CompactAccessDB_Close")) ? 1 : 0;
}

void TdmTele::AfterDisconnect()
{
    // The file and password actually configured, not a fixed name.
    if (UseAccess && Tag == 1)
        CompactAccessFile(m_settings.file, m_settings.accessPassword);
}

bool TdmTele::CompactDatabase()
{
    // A server database answers false without disconnecting. For the embedded file, the module
    // reconnects whatever the compaction's result.
    if (!UseAccess)
        return false;
    Disconnect();
    const bool ok = CompactAccessFile(m_settings.file, m_settings.accessPassword);
    ConnectDatabase();
    return ok;
}

QString TdmTele::ReadStateValue(const QString& section, const QString& ident, const QString& def)
{
    // m_state is rebuilt on every connect, so reads and writes always use the current dialect.
    return m_state->readValue(section, ident, def);
}

bool TdmTele::ReadStateBool(const QString& section, const QString& ident, bool def)
{
    return m_state->readBool(section, ident, def);
}

int TdmTele::ReadStateInt(const QString& section, const QString& ident, int def)
{
    return m_state->readInt(section, ident, def);
}

void TdmTele::WriteStateValue(const QString& section, const QString& ident, const QString& value)
{
    m_state->writeValue(section, ident, value);
}

void TdmTele::WriteStateBool(const QString& section, const QString& ident, bool value)
{
    m_state->writeBool(section, ident, value);
}

void TdmTele::WriteStateInt(const QString& section, const QString& ident, int value)
{
    m_state->writeInt(section, ident, value);
}

QString TdmTele::settingIdent(const QString& key) const
{
    const ClientSetting* s = findClientSetting(key);
    // A known client setting is stored under settingLabel's label. An unknown key uses its own
    // translation, with the key itself as the default text.
    return s ? settingLabel(*s) : TranText(key, key);
}

QString TdmTele::ReadSettingValue(const QString& key)
{
    const ClientSetting* s = findClientSetting(key);
    // Defaults come from the client-setting table as UTF-8; unknown keys default to empty.
    QString def = s ? QString::fromUtf8(s->defaultValue) : QString();
    // The run-log path has no fixed default; it is the program folder followed by TeleLogs.txt.
    if (key == QLatin1String("TeleLogsFile"))
        def = m_appDir + QStringLiteral("TeleLogs.txt");
    return ReadStateValue(settingsSection(), settingIdent(key), def);
}

bool TdmTele::ReadSettingBool(const QString& key)
{
    const ClientSetting* s = findClientSetting(key);
    // Only the exact text "1" makes the default true; unknown keys default to false.
    const bool def = s && QLatin1String(s->defaultValue) == QLatin1String("1");
    return ReadStateBool(settingsSection(), settingIdent(key), def);
}

int TdmTele::ReadSettingInt(const QString& key)
{
    const ClientSetting* s = findClientSetting(key);
    // Non-numeric default text gives 0, the same as an unknown key.
    const int def = s ? QString::fromUtf8(s->defaultValue).toInt() : 0;
    return ReadStateInt(settingsSection(), settingIdent(key), def);
}

void TdmTele::WriteSettingBool(const QString& key, bool value)
{
    WriteStateBool(settingsSection(), settingIdent(key), value);
}

void TdmTele::WriteSettingInt(const QString& key, int value)
{
    WriteStateInt(settingsSection(), settingIdent(key), value);
}

QString TdmTele::LogCall(const QString& number, const QDateTime& callTime)
{
    // When calls are not kept, nothing touches the database. The same time text is reused for the
    // contact link, so that its UPDATE finds the row just written.
    if (!SaveTeleLogs)
        return {};
    const QString timeText = SqlDialect::dateText(UseComputerTime ? QDateTime::currentDateTime() : callTime);
    QSqlDatabase db = database();
    if (!db.isOpen())
        return QStringLiteral("Error: no database connection");
    QString error;
    bool stored = false;
    if (!m_dialect->logCall(db, number, timeText, &stored, &error))
        return QStringLiteral("Error: ") + error;
    // Linking is tried only when the dialect reports that a row was written.
    if (stored)
        linkToSoleContact(number, timeText);
    return timeText;
}

SqlDialect::Condition TdmTele::telephoneContains(const QString& text) const
{
    // The matcher's index answers first. Only when it has nothing for this text does the dialect
    // scan Tele1 … Tele6.
    if (m_contactMatcher)
        if (std::optional<SqlDialect::Condition> indexed = m_contactMatcher->containsCondition(text))
            return *indexed;
    return m_dialect->telephoneContains(text);
}

void TdmTele::linkToSoleContact(const QString& number, const QString& timeText)
{
    // Without the link the call-log query shows no name until the call is saved from the main
    // window. The pop's rule picks the contact: the one with the same number, else the one whose
    // number contains the delivered digits. Several of either kind: the save chooses, as before.
    QSqlDatabase db = database();
    const SqlDialect& d = *m_dialect;
    // An empty number, or a Logs table without UserID (an old database), leaves the call unlinked.
    if (number.isEmpty() || !logsHaveUserId())
        return;
    QVariant contact;
    if (m_contactMatcher) {
        const QList<qlonglong> same = m_contactMatcher->sameNumber(number);
        // With a matcher, two or more same-number contacts stop here, and so does none when the
        // number is short. For example, "110" has three digits, at most kShortNumberDigits. One
        // same-number contact is taken directly; none with a longer number falls through to the
        // contains rule.
        if (same.size() > 1 || (same.isEmpty() && !containsRuleApplies(number)))
            return;
        if (same.size() == 1)
            contact = same.first();
    }
    if (contact.isNull()) {
        const SqlDialect::Condition c = telephoneContains(number);
        QSqlQuery contacts(db);
        // Two rows are enough to tell one match from several; a second row ends without linking.
        contacts.prepare(d.firstRows(QStringLiteral("SELECT ") + d.quote(QStringLiteral("ID")) +
                                         QStringLiteral(" FROM ") + d.quote(QStringLiteral("Users")) +
                                         QStringLiteral(" WHERE ") + c.sql,
                                     2));
        for (const auto& v : c.values)
            contacts.bindValue(v.first, v.second);
        if (!contacts.exec() || !contacts.next())
            return;
        contact = contacts.value(0);
        if (contacts.next())
            return;
    }
    QSqlQuery link(db);
    // Targets only the newest Logs row with this number and time, found by highest ID, so an
    // earlier row with the same number and second stays as it was.
    link.prepare(QStringLiteral("UPDATE ") + d.quote(QStringLiteral("Logs")) + QStringLiteral(" SET ") +
                 d.quote(QStringLiteral("UserID")) + QStringLiteral(" = :user WHERE ") + d.quote(QStringLiteral("ID")) +
                 QStringLiteral(" = (SELECT MAX(") + d.quote(QStringLiteral("ID")) + QStringLiteral(") FROM ") +
                 d.quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") + d.quote(QStringLiteral("Tele")) +
                 QStringLiteral(" = :tele AND ") + d.quote(QStringLiteral("CTime")) + QStringLiteral(" = ") +
                 d.dateParam(QStringLiteral(":ctime")) + u')');
    link.bindValue(QStringLiteral(":user"), contact);
    link.bindValue(QStringLiteral(":tele"), number);
    link.bindValue(QStringLiteral(":ctime"), timeText);
    link.exec();  // the link is a help: the call itself is stored
}

bool TdmTele::logsHaveUserId()
{
    // Databases of old versions may lack the column until an upgrade script adds it.
    if (!m_logsHaveUserId) {
        QSqlQuery q(database());
        m_logsHaveUserId = q.exec(QStringLiteral("SELECT * FROM ") + m_dialect->quote(QStringLiteral("Logs")) +
                                  QStringLiteral(" WHERE 1 = 0")) &&
                           q.record().contains(QStringLiteral("UserID"));
    }
    return m_logsHaveUserId;
}

bool TdmTele::CallStored(const QString& number, const QDateTime& callTime)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    const SqlDialect& d = *m_dialect;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM ") + d.quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
              d.quote(QStringLiteral("Tele")) + QStringLiteral(" = :tele AND ") + d.quote(QStringLiteral("CTime")) +
              QStringLiteral(" = ") + d.dateParam(QStringLiteral(":ctime")));
    q.bindValue(QStringLiteral(":tele"), number);
    // dateText gives the same text LogCall writes, so the time matches to the second.
    q.bindValue(QStringLiteral(":ctime"), SqlDialect::dateText(callTime));
    return q.exec() && q.next();
}

QDateTime TdmTele::NewestCallTime()
{
    RecordSet& q = aqyTele();
    const SqlDialect& d = *m_dialect;
    // Reuses aqyTele. Closing it and clearing its bindings drops whatever query a caller left on
    // it, and it is closed again before returning.
    q.close();
    q.clearBindings();
    q.setSql(QStringLiteral("SELECT ") + d.quote(QStringLiteral("CTime")) + QStringLiteral(" FROM ") +
             d.quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") + d.quote(QStringLiteral("ID")) +
             QStringLiteral(" = (SELECT MAX(") + d.quote(QStringLiteral("ID")) + QStringLiteral(") FROM ") +
             d.quote(QStringLiteral("Logs")) + u')');
    QDateTime newest;
    if (q.open() && !q.isEmpty()) {
        // The server engine answers a date-time, the embedded one its text.
        const QVariant value = q.fieldByName(QStringLiteral("CTime"));
        newest = value.toDateTime();
        if (!newest.isValid())
            newest = QDateTime::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    q.close();
    return newest;
}

bool TdmTele::TableExists(const QString& name)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    const QStringList names = schema::tablesAndViews(db, *m_dialect);
    return names.contains(name, Qt::CaseInsensitive);
}

bool TdmTele::DeleteAllRows(const QString& table, bool withoutAsking)
{
    // Only the client's own tables: the name becomes part of the statement.
    QString name;
    // name takes the fixed spelling, so "logs" becomes "Logs" before it is quoted into the
    // statement.
    for (const char* t : {"Users", "Logs", "State"})
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            name = QLatin1String(t);
    if (name.isEmpty()) {
        // An unknown table is refused: its statement text is shown and nothing runs.
        showText(QStringLiteral("DELETE FROM ") + table);
        return false;
    }
    if (!withoutAsking) {
        // Two confirmations, Yes/No and then OK/Cancel; any other answer cancels.
        if (TranMsgBoxData(QStringLiteral("DeleteAllData_Tip"),
                           QStringLiteral("删除所有数据！数据将不可恢复，是否继续？"), table,
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        if (TranMsgBoxData(QStringLiteral("DeleteAllData_YesNo"),
                           QStringLiteral("删除所有数据！想清楚了吗？"), table,
                           MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
    }
    RecordSet& q = aqyTem();
    q.close();
    q.clearBindings();
    q.setSql(QStringLiteral("DELETE FROM ") + m_dialect->quote(name));
    if (!q.exec()) {
        showText(q.statementText() + QStringLiteral("\r") + q.lastError());
        return false;
    }
    return true;
}

QString TdmTele::ExpandLineBreaks(const QString& text)
{
    QString out = text;
    // Each backslash-n pair becomes one carriage return, not CR LF. For example, the stored text
    // ATD followed by backslash-n becomes ATD followed by a carriage return.
    out.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    return out;
}

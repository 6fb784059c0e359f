// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "ringdesk/core/connectionsettings.h"
#include "ringdesk/core/contactmatcher.h"
#include "ringdesk/core/languagewords.h"
#include "ringdesk/core/sqldialect.h"

class RecordSet;
class StateStore;

// The client's data module: its one database connection, the shared scratch queries, the schema and
// upgrade step, the settings rows of State, the call log writer, the run log and the compaction of
// the embedded file. Questions and failures go to the operator through the translation module's
// message boxes (whose presenter tests replace); no window code lives here.
class TdmTele : public QObject {
    // No signals of its own: a plain QObject so that windows can parent to it.
public:
    // Asks the operator for a database file: (start file, dialog filter) -> chosen path or empty.
    using FileChooser = std::function<QString(const QString& startFile, const QString& filter)>;

    // Creation: connects, reads the settings held here, writes the "StartRun" line.
    explicit TdmTele(FileChooser chooseFile = {}, QObject* parent = nullptr);
    // Destruction: writes the "TerminateRun" line, then disconnects (which may compact).
    ~TdmTele() override;

    // Connection ---------------------------------------------------------------------------------
    bool ConnectDatabase();
    // Closes the connection; before it the close-time compaction is decided, after it carried out.
    void Disconnect();
    bool connected() const;
    QSqlDatabase database() const;
    QString connectionName() const { return m_connectionName; }
    const SqlDialect& dialect() const { return *m_dialect; }
    const ConnectionSettings& connectionSettings() const { return m_settings; }
    // The compaction command: disconnect, compact the configured file, reconnect. Embedded only.
    bool CompactDatabase();

    // A record set on this connection (owned by parent, or by the caller when parent is null).
    RecordSet* newRecordSet(QObject* parent = nullptr) const;
    RecordSet& aqyTem() { return *m_aqyTem; }
    RecordSet& aqyTele() { return *m_aqyTele; }

    // The caller look-up's condition on Users (any of Tele1 … Tele6 contains the text): from the
    // contact matcher's index when it has one for the text, else a scan of the columns.
    SqlDialect::Condition telephoneContains(const QString& text) const;

    // The same-number look-up a feature installs (owned here); null: the contains rule alone.
    void setContactMatcher(std::unique_ptr<ContactMatcher> matcher) { m_contactMatcher = std::move(matcher); }
    ContactMatcher* contactMatcher() const { return m_contactMatcher.get(); }

    // Settings rows ------------------------------------------------------------------------------
    QString ReadStateValue(const QString& section, const QString& ident, const QString& def);
    bool ReadStateBool(const QString& section, const QString& ident, bool def);
    int ReadStateInt(const QString& section, const QString& ident, int def);
    void WriteStateValue(const QString& section, const QString& ident, const QString& value);
    void WriteStateBool(const QString& section, const QString& ident, bool value);
    void WriteStateInt(const QString& section, const QString& ident, int value);

    // The client's own settings (kClientSettings) by translation key, in the settings section under
    // their translated label, with their defaults.
    QString settingIdent(const QString& key) const;
    QString ReadSettingValue(const QString& key);
    bool ReadSettingBool(const QString& key);
    int ReadSettingInt(const QString& key);
    void WriteSettingBool(const QString& key, bool value);
    void WriteSettingInt(const QString& key, int value);

    const LanguageWords& words() const { return m_words; }
    QString settingsSection() const { return m_words.settingsSection; }
    QString yesWord() const { return m_words.yesWord; }
    QString noWord() const { return m_words.noWord; }

    // Calls and tables ---------------------------------------------------------------------------
    // Stores the call; answers the time text written, "Error: " + the reason, or "" when calls are
    // not kept. Never throws.
    // A call whose number matches exactly one contact is linked to that contact.
    QString LogCall(const QString& number, const QDateTime& callTime);
    // Whether a call of this number at this time (to the second) is stored.
    bool CallStored(const QString& number, const QDateTime& callTime);
    // The call time of the newest call (highest ID); invalid when there is none. Uses aqyTele.
    QDateTime NewestCallTime();
    // Whether a table or view of that name exists (names compare without regard to case, as both
    // engines resolve them).
    bool TableExists(const QString& name);
    // Deletes every row of one of the client's tables, after two questions unless withoutAsking.
    bool DeleteAllRows(const QString& table, bool withoutAsking);
    static QString ExpandLineBreaks(const QString& text);

    QString appDir() const { return m_appDir; }

    // Settings held by the module, loaded at creation.
    bool UseAccess = true;
    bool SaveTeleLogs = true;
    bool UseComputerTime = false;
    bool ShowAddress = true;
    bool ShowTeleNote = false;
    bool ShowRemark = true;
    bool SendTeleNoByKeyboard = false;
    bool SendDTMFByKeyboard = false;
    bool SendDTMF_Encode = false;
    QString SendTeleNo_Pre;
    QString SendTeleNo_Suf;
    QString SendPassword_Pre;
    QString SendPassword_Suf;
    QString TeleLogsFile;
    int ShowTeleNoSeconds = 60;
    int Tag = 0;  // carries the close-time compaction decision between the disconnect events

private:
    void linkToSoleContact(const QString& number, const QString& timeText);
    bool logsHaveUserId();
    void DataModuleCreate();
    void DataModuleDestroy();
    void AfterConnect();
    void BeforeDisconnect();
    void AfterDisconnect();
    void showText(const QString& text) const;

    FileChooser m_chooseFile;
    QString m_appDir;
    LanguageWords m_words;
    QString m_connectionName;
    const SqlDialect* m_dialect;
    ConnectionSettings m_settings;
    std::unique_ptr<StateStore> m_state;
    RecordSet* m_aqyTem = nullptr;
    RecordSet* m_aqyTele = nullptr;
    bool m_logsHaveUserId = false;  // once there, the column stays
    std::unique_ptr<ContactMatcher> m_contactMatcher;
};

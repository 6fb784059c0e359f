// SPDX-License-Identifier: GPL-3.0-or-later
// Two desks on one database: what one writes reaches the other through the server's notifications.
#include "deskdatatest.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/features/livedesks/changefeed.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using livedesks::Change;
using livedesks::parseChange;

// The table is matched without regard to case: "Logs 42 u 1234" gives Calls, id 42, kind 'u' and
// writer 1234, and "Users" maps to Contacts.
TEST(ChangePayload, ReadsWhatTheTriggerSendsAndRefusesTheRest)
{
    const auto call = parseChange(QStringLiteral("Logs 42 u 1234"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->table, Change::Table::Calls);
    EXPECT_EQ(call->id, 42);
    EXPECT_EQ(call->kind, u'u');
    EXPECT_EQ(call->writerPid, 1234);
    const auto contact = parseChange(QStringLiteral("Users 7 d 99"));
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->table, Change::Table::Contacts);
    EXPECT_EQ(contact->kind, u'd');
    // Each bad payload fails one check: the count of four fields ("Logs 42 u" and the extra word),
    // the table name, the integer id, a kind of exactly one of i, u or d ("x" and "uu"), or the
    // integer process id.
    for (const char* bad : {"", "Logs 42 u", "State 1 u 5", "Logs x u 5", "Logs 1 x 5", "Logs 1 uu 5",
                            "Logs 1 u pid", "Logs 1 u 5 extra"})
        EXPECT_FALSE(parseChange(QString::fromLatin1(bad))) << bad;
}

// Desk A (the fixture's data module) writes; desk B is a second data module on the same database.
class TwoDesksTest : public DeskDataTest {
protected:
    // On the embedded engine the feeds and desk B stay null. Each test that needs them skips, and
    // TearDown's resets of null pointers do nothing.
    void SetUp() override
    {
        DeskDataTest::SetUp();
        if (kTestEngine != SqlEngine::Postgres)
            return;
        m_deskB = std::make_unique<TdmTele>();
        ASSERT_TRUE(m_deskB->connected());
        m_feedA = std::make_unique<ChangeFeed>(*m_dm);
        m_feedB = std::make_unique<ChangeFeed>(*m_deskB);
        QString error;
        ASSERT_TRUE(m_feedA->start(&error)) << error.toStdString();
        ASSERT_TRUE(m_feedB->start(&error)) << error.toStdString();
    }
    // The feeds are reset before desk B's data module because each feed holds its data module by
    // reference.
    void TearDown() override
    {
        m_feedA.reset();
        m_feedB.reset();
        m_deskB.reset();
        DeskDataTest::TearDown();
    }
    // The ids desk B is told of after the write; desk A hears nothing of its own write.
    QList<int> seenByB(const char* signal, const std::function<void()>& write)
    {
        // A desk drops notifications whose writer pid is its own. Spying on both of desk A's
        // signals catches any write echoed back to the desk that made it.
        QSignalSpy callsA(m_feedA.get(), &ChangeFeed::callsChanged);
        QSignalSpy contactsA(m_feedA.get(), &ChangeFeed::contactsChanged);
        QSignalSpy b(m_feedB.get(), signal == std::string("calls") ? &ChangeFeed::callsChanged
                                                                   : &ChangeFeed::contactsChanged);
        write();
        // On timeout the empty list makes the caller's comparison fail rather than hang.
        if (!b.wait(5000))
            return {};
        QTest::qWait(100);  // time for a (wrong) echo at desk A or a second signal at B
        EXPECT_EQ(callsA.size(), 0);
        EXPECT_EQ(contactsA.size(), 0);
        // Each notification restarts the zero-interval flush timer, so notifications read in one
        // turn of the event loop reach B as a single signal.
        EXPECT_EQ(b.size(), 1) << "one refresh per write";
        // The first emission's only argument is the sorted list of ids.
        return b.first().first().value<QList<int>>();
    }
    // The largest ID is taken as the new call's, which holds while nothing else inserts into Logs
    // during the test. The counter keeps each logged number distinct.
    int logCall(const QString& number)
    {
        ++m_calls;
        m_dm->LogCall(number, QDateTime::currentDateTime());
        return exec("SELECT max(" + q("ID") + ") FROM " + q("Logs")).toInt();
    }
    int addContact(const QString& name)
    {
        // The post-increment shares the counter with logCall, so every contact gets a different
        // phone number: the first is "0100".
        return exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele1") + ") VALUES (?, ?) RETURNING " +
                        q("ID"),
                    {name, QStringLiteral("010%1").arg(m_calls++)})
            .toInt();
    }

    std::unique_ptr<TdmTele> m_deskB;
    std::unique_ptr<ChangeFeed> m_feedA;
    std::unique_ptr<ChangeFeed> m_feedB;
    int m_calls = 0;
};

// Every case logs a fresh call, heard by B as an insert, and then writes it, heard as an update or
// a delete. The delete case therefore removes only its own row.
TEST_F(TwoDesksTest, EachWriteOfACallReachesTheOtherDesk)
{
    if (kTestEngine != SqlEngine::Postgres)
        GTEST_SKIP() << "one desk on the embedded engine";
    CallRecords records(*m_dm);
    const int contact = addContact(QStringLiteral("张三"));
    struct Case {
        const char* what;
        std::function<void(const QString& id)> write;
    };
    const std::vector<Case> cases{
        {"handled mark", [&](const QString& id) { EXPECT_TRUE(records.setHandled(id, true, nullptr)); }},
        {"feedback memo",
         [&](const QString& id) {
             // saveFeedback writes to the current call, so it must be set first. The fields run
             // note, deal, recorder, operater, userId, as mergeFeedback builds them.
             records.currentCallId = id;
             records.saveFeedback({QStringLiteral("回电已约"), QStringLiteral("明天上门"), {}, {}, {}});
         }},
        {"contact link",
         [&](const QString& id) {
             records.currentCallId = id;
             // Only the contact link is filled, so this write differs from the memo case.
             records.saveFeedback({{}, {}, {}, {}, QString::number(contact)});
         }},
        {"delete", [&](const QString& id) { EXPECT_TRUE(records.deleteCall(id)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int id = 0;
        const QList<int> logged = seenByB("calls", [&] { id = logCall(QStringLiteral("1380000000%1").arg(m_calls)); });
        EXPECT_EQ(logged, QList<int>{id});
        EXPECT_EQ(seenByB("calls", [&] { c.write(QString::number(id)); }), QList<int>{id});
    }
}

TEST_F(TwoDesksTest, ContactWritesAndAnImportBatchReachTheOtherDesk)
{
    if (kTestEngine != SqlEngine::Postgres)
        GTEST_SKIP() << "one desk on the embedded engine";
    int id = 0;
    // Insert, update and delete of one contact each reach B as the single id.
    const QList<int> added = seenByB("contacts", [&] { id = addContact(QStringLiteral("李四")); });
    EXPECT_EQ(added, QList<int>{id});
    EXPECT_EQ(seenByB("contacts",
                      [&] {
                          exec("UPDATE " + q("Users") + " SET " + q("Addr") + " = ? WHERE " + q("ID") + " = ?",
                               {QStringLiteral("北京"), id});
                      }),
              QList<int>{id});
    EXPECT_EQ(seenByB("contacts", [&] { exec("DELETE FROM " + q("Users") + " WHERE " + q("ID") + " = ?", {id}); }),
              QList<int>{id});
    // An import writes many rows in one transaction: the other desk refreshes once for all of them.
    QList<int> imported;
    // The notifications of a transaction go out at its commit and arrive together. The one signal
    // holds all 50 ids, sorted by flush, which matches the insert order while IDs grow.
    const QList<int> seen = seenByB("contacts", [&] {
        QSqlDatabase db = m_dm->database();
        db.transaction();
        for (int k = 0; k < 50; ++k)
            imported << addContact(QStringLiteral("导入%1").arg(k));
        db.commit();
    });
    EXPECT_EQ(seen, imported);
}

TEST_F(TwoDesksTest, DesksWhoseSessionsTheServerEndsReconnectAndFollowEachOtherAgain)
{
    if (kTestEngine != SqlEngine::Postgres)
        GTEST_SKIP() << "one desk on the embedded engine";
    CallRecords recordsB(*m_deskB);
    const int id = logCall(QStringLiteral("13900000000"));
    QSignalSpy lostA(m_feedA.get(), &ChangeFeed::connectionLost);
    QSignalSpy lostB(m_feedB.get(), &ChangeFeed::connectionLost);
    QSignalSpy backA(m_feedA.get(), &ChangeFeed::reconnected);
    QSignalSpy backB(m_feedB.get(), &ChangeFeed::reconnected);
    // Every session of the database but desk A's own: desk B loses both of its connections.
    exec("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = current_database() "
         "AND pid <> pg_backend_pid()");
    EXPECT_TRUE(lostB.wait(5000));
    // The signal may already have fired before the wait starts, hence the count check first. Ten
    // seconds covers retry pauses that double from 500 ms up to 5000 ms.
    EXPECT_TRUE(backB.size() > 0 || backB.wait(10000));
    EXPECT_TRUE(backA.size() > 0 || backA.wait(10000));
    // connectionLost comes only from the socket watcher, which exists only after a successful
    // start, so failed retries do not emit it again.
    EXPECT_EQ(lostA.size(), 1);
    // Desk B writes on its reopened connection; desk A follows, and the other way round.
    QSignalSpy callsA(m_feedA.get(), &ChangeFeed::callsChanged);
    QString error;
    // B writes under the new server process that its restarted feed recorded as its own. A sees a
    // foreign writer and refreshes.
    EXPECT_TRUE(recordsB.setHandled(QString::number(id), true, &error)) << error.toStdString();
    ASSERT_TRUE(callsA.wait(5000));
    EXPECT_EQ(callsA.first().first().value<QList<int>>(), QList<int>{id});
    const QList<int> seen = seenByB("calls", [&] { logCall(QStringLiteral("13900000001")); });
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(TwoDesksTest, AnEmbeddedDeskHasNoFeedAndAServerDeskKeepsItsTriggerOnce)
{
    QString error;
    // start refuses any engine but PostgreSQL, so nothing is listening afterwards.
    if (kTestEngine == SqlEngine::Sqlite) {
        ChangeFeed feed(*m_dm);
        EXPECT_FALSE(feed.start(&error));
        EXPECT_FALSE(feed.listening());
        return;
    }
    // A third desk starting on a database already announcing adds no second trigger.
    ChangeFeed again(*m_dm);
    EXPECT_TRUE(again.start(&error)) << error.toStdString();
    // installAnnouncer finds all six statement triggers and returns before installing again. The
    // insert trigger's name appears once per table: two.
    EXPECT_EQ(exec("SELECT count(*) FROM pg_trigger WHERE tgname = 'ringdesk_announce'").toInt(), 2);
}

TEST_F(TwoDesksTest, OlderRowTriggersGiveWayAndAStatementOfManyRowsAnnouncesEachRow)
{
    if (kTestEngine != SqlEngine::Postgres)
        GTEST_SKIP() << "one desk on the embedded engine";
    // The announcer as an older desk installed it: one row trigger per table. (The server prepares no DDL.)
    auto ddl = [this](const QString& statement) {
        QSqlQuery query(m_dm->database());
        EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    };
    // One row trigger per table, named like the insert announcer and serving all three events,
    // replaces the statement triggers.
    for (const char* table : {"logs", "users"}) {
        for (const char* name : {"ringdesk_announce", "ringdesk_announce_update", "ringdesk_announce_delete"})
            ddl(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON \"%2\"").arg(QLatin1String(name), QLatin1String(table)));
        ddl(QStringLiteral("CREATE TRIGGER ringdesk_announce AFTER INSERT OR UPDATE OR DELETE ON \"%1\" "
                            "FOR EACH ROW EXECUTE FUNCTION ringdesk_announce()")
                 .arg(QLatin1String(table)));
    }
    // Bit 1 of tgtype marks a row trigger: the argument 1 counts row triggers and 0 counts
    // statement triggers.
    const QString announcers = QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname LIKE 'ringdesk_announce%' "
                                              "AND (tgtype & 1) = %1");
    // The count of statement triggers falls short of six, so start installs under the advisory
    // lock. Dropping by name also removes the old row trigger.
    ChangeFeed upgrading(*m_dm);
    QString error;
    EXPECT_TRUE(upgrading.start(&error)) << error.toStdString();
    EXPECT_EQ(exec(announcers.arg(1)).toInt(), 0);  // no row trigger left
    EXPECT_EQ(exec(announcers.arg(0)).toInt(), 6);  // insert, update and delete on both tables

    // Added in one transaction and heard by desk B first, so that their news cannot reach B late,
    // inside the statements below.
    QList<int> ids;
    const QList<int> added = seenByB("contacts", [&] {
        QSqlDatabase db = m_dm->database();
        db.transaction();
        for (int k = 0; k < 3; ++k)
            ids << addContact(QStringLiteral("批量%1").arg(k));
        db.commit();
    });
    auto sorted = [](QList<int> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    ASSERT_EQ(sorted(added), ids);
    // One statement touches all three rows. The statement trigger walks its transition table and
    // sends one notification per row, which B gathers into one signal.
    const QVariantList bound{ids[0], ids[1], ids[2]};
    const QString among = " WHERE " + q("ID") + " IN (?, ?, ?)";
    EXPECT_EQ(sorted(seenByB("contacts", [&] { exec("UPDATE " + q("Users") + " SET " + q("Addr") + " = 'x'" + among, bound); })),
              ids);
    EXPECT_EQ(sorted(seenByB("contacts", [&] { exec("DELETE FROM " + q("Users") + among, bound); })), ids);
}

// Two desks edit the memos of one call; the second to save is asked. Any engine: two desks may
// share an embedded file too.
class FeedbackConflictTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        DeskDataTest::SetUp();
        m_deskB = std::make_unique<TdmTele>();
        ASSERT_TRUE(m_deskB->connected());
        // The comparison of notes runs on whatever engine the fixture uses, since the feed takes
        // no part in it.
        m_dm->LogCall(QStringLiteral("13700000000"), QDateTime::currentDateTime());
        m_id = exec("SELECT max(" + q("ID") + ") FROM " + q("Logs")).toString();
        m_a = std::make_unique<CallRecords>(*m_dm);
        m_b = std::make_unique<CallRecords>(*m_deskB);
        for (CallRecords* r : {m_a.get(), m_b.get()}) {
            r->currentCallId = m_id;
            ASSERT_TRUE(r->readCall(m_id));
        }
    }
    void TearDown() override
    {
        m_a.reset();
        m_b.reset();
        m_deskB.reset();
        DeskDataTest::TearDown();
    }
    static CallFeedback memo(const QString& note) { return {note, {}, {}, {}, {}}; }
    QString storedNote() { return exec("SELECT " + q("Note") + " FROM " + q("Logs") + " WHERE " + q("ID") + " = ?", {m_id}).toString(); }

    std::unique_ptr<TdmTele> m_deskB;
    std::unique_ptr<CallRecords> m_a, m_b;
    QString m_id;
};

TEST_F(FeedbackConflictTest, TheSecondDeskToSaveChoosesAndNothingIsLostUnasked)
{
    enum Choice { KeepMine, TakeTheirs, Merge };
    const struct {
        Choice choice;
        const char* stored;
    } cases[] = {{KeepMine, "客户要求退款"}, {TakeTheirs, "已派人上门"}, {Merge, "已派人上门\n客户要求退款"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(m_a->readCall(m_id));
        ASSERT_TRUE(m_b->readCall(m_id));
        // B saves between A's read and A's save, so A's save meets a note it did not read.
        m_b->saveFeedback(memo(QStringLiteral("已派人上门")));
        QStringList asked;
        m_a->onFeedbackConflict = [&](const CallFeedback& mine, const CallFeedback& theirs) {
            // The hook receives A's note as "mine" and B's as "theirs".
            asked << mine.note + u'|' + theirs.note;
            return c.choice == KeepMine ? mine : c.choice == TakeTheirs ? theirs : livedesks::mergeFeedback(mine, theirs);
        };
        m_a->saveFeedback(memo(QStringLiteral("客户要求退款")));
        EXPECT_EQ(asked, QStringList{QStringLiteral("客户要求退款|已派人上门")});
        EXPECT_EQ(storedNote(), QString::fromUtf8(c.stored));
        // Desk A knows what it stored: its next save asks nothing.
        m_a->saveFeedback(memo(QStringLiteral("再次保存")));
        EXPECT_EQ(asked.size(), 1);
        // B clears the note before the next case, whose reads start again from the stored row.
        m_b->saveFeedback(memo({}));
    }
}

TEST_F(FeedbackConflictTest, NoQuestionWhenNobodyElseChangedTheMemosOrBothWroteTheSame)
{
    int asked = 0;
    m_a->onFeedbackConflict = [&](const CallFeedback& mine, const CallFeedback&) {
        ++asked;
        return mine;
    };
    m_a->saveFeedback(memo(QStringLiteral("第一次")));
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(m_b->readCall(m_id));
    // B writes exactly what A is about to write, so A's save finds no differing note and asks
    // nothing.
    m_b->saveFeedback(memo(QStringLiteral("同样的话")));
    m_a->saveFeedback(memo(QStringLiteral("同样的话")));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(storedNote(), QStringLiteral("同样的话"));
}

TEST(FeedbackMerge, KeepsBothMemosOnceAndThisDesksOneLineFields)
{
    const CallFeedback mine{QStringLiteral("甲"), QStringLiteral("乙 丙"), QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("3")};
    const CallFeedback theirs{QStringLiteral("丁"), QStringLiteral("乙"), QStringLiteral("赵"), QStringLiteral("钱"), QStringLiteral("4")};
    // Note: neither "甲" nor "丁" contains the other, giving "丁\n甲". Deal: "乙 丙" contains "乙", so it
    // stays. Recorder, operator and contact are always taken from mine.
    const CallFeedback merged = livedesks::mergeFeedback(mine, theirs);
    EXPECT_EQ(merged.note, QStringLiteral("丁\n甲"));
    EXPECT_EQ(merged.deal, QStringLiteral("乙 丙"));
    EXPECT_EQ(merged.recorder, QStringLiteral("王"));
    EXPECT_EQ(merged.operater, QStringLiteral("李"));
    EXPECT_EQ(merged.userId, QStringLiteral("3"));
}

}  // namespace

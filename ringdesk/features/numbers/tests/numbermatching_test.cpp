// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/numbers/numbermatching.h"

#include "deskdatatest.h"

using numbers::NumberRules;

namespace {

// A Shanghai desk behind a PBX whose line out is "9", on a fresh database.
class NumberMatchingTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DeskDataTest::SetUp());
        NumberRules rules;
        rules.areaCode = QStringLiteral("021");
        rules.outsideLinePrefixes = {QStringLiteral("9")};
        numbers::saveRules(*m_dm, rules);
        m_records = std::make_unique<CallRecords>(*m_dm);
    }
    void TearDown() override
    {
        // m_records was built on *m_dm, so it is released before the base class tears the data
        // module down.
        m_records.reset();
        DeskDataTest::TearDown();
    }
    void install()
    {
        QString error;
        // Stops the test, showing the store's error text, when the table cannot be made.
        ASSERT_TRUE(numbers::installMatching(*m_dm, {}, &error)) << error.toStdString();
    }
    qlonglong addContact(const QString& name, const QString& tele1, const QString& tele2 = {})
    {
        // Goes through the dialect's insert-returning-key form and returns the new ID, so tests
        // compare against the IDs that found reports.
        return exec(m_dm->dialect().insertReturningKey(QStringLiteral("INSERT INTO ") + q("Users") + " (" +
                                                           q("User") + ", " + q("Tele1") + ", " + q("Tele2") +
                                                           ") VALUES (?, ?, ?)",
                                                       QStringLiteral("ID")),
                    {name, tele1, tele2.isNull() ? QVariant(QString()) : QVariant(tele2)})
            .toLongLong();
    }
    // The contacts found for the number, in the order shown, with how each matched.
    QList<QPair<qlonglong, ContactMatchKind>> found(const QString& number)
    {
        QList<QPair<qlonglong, ContactMatchKind>> out;
        // False with no error means no contact was found and gives an empty list. False with an
        // error fails the test.
        if (!m_records->FindUserByTele(number)) {
            EXPECT_TRUE(m_records->users().lastError().isEmpty()) << m_records->users().lastError().toStdString();
            return out;
        }
        const RecordSet& users = m_records->users();
        for (int row = 0; row < users.recordCount(); ++row) {
            const qlonglong id = users.value(row, 0).toLongLong();  // ID is the first column
            // Every row found must report how it matched. A row without a kind fails the EXPECT
            // and is still listed as Contains, so the list comparisons go on.
            const std::optional<ContactMatchKind> kind = m_records->matchKind(id);
            EXPECT_TRUE(kind) << id;
            out.append({id, kind.value_or(ContactMatchKind::Contains)});
        }
        return out;
    }
    // The contacts a contains condition selects, lowest first.
    QList<qlonglong> selectedBy(const SqlDialect::Condition& c)
    {
        QSqlQuery query(m_dm->database());
        // The condition's named placeholders are bound by name from its own value list.
        query.prepare("SELECT " + q("ID") + " FROM " + q("Users") + " WHERE " + c.sql + " ORDER BY " + q("ID"));
        for (const auto& v : c.values)
            query.bindValue(v.first, v.second);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        QList<qlonglong> ids;
        while (query.next())
            ids << query.value(0).toLongLong();
        return ids;
    }
    // The contains rule as the desk answers it (from the pieces when they can) and as a scan.
    QList<qlonglong> containing(const QString& text) { return selectedBy(m_dm->telephoneContains(text)); }
    QList<qlonglong> scanned(const QString& text) { return selectedBy(m_dm->dialect().telephoneContains(text)); }
    // A write from another connection (an import, another desk), behind this desk's back.
    void writeElsewhere(const QString& statement, const QVariantList& values)
    {
        {
            // The connection and query live in an inner scope, so they are destroyed before
            // removeDatabase. Qt warns when a connection is removed while still in use.
            QSqlDatabase other = m_db->openConnection(QStringLiteral("elsewhere"));
            QSqlQuery query(other);
            ASSERT_TRUE(query.prepare(statement));
            for (const QVariant& v : values)
                query.addBindValue(v);
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("elsewhere"));
    }
    // The contacts noted in a due table, each once, lowest first.
    QList<qlonglong> noted(const char* dueTable)
    {
        QSqlQuery query(m_dm->database());
        // DISTINCT, because a contact can be noted more than once; the older-trigger test notes
        // each twice.
        EXPECT_TRUE(query.exec("SELECT DISTINCT " + q("UserID") + " FROM " + q(dueTable) + " ORDER BY 1"))
            << query.lastError().text().toStdString();
        QList<qlonglong> ids;
        while (query.next())
            ids << query.value(0).toLongLong();
        return ids;
    }
    QStringList canonicalOf(qlonglong id)
    {
        QSqlQuery query(m_dm->database());
        // Ordered by Field so that a contact's canonical numbers come back in a fixed order the
        // tests can compare.
        query.prepare("SELECT " + q("Canonical") + " FROM " + q("UserNumbers") + " WHERE " + q("UserID") +
                      " = ? ORDER BY " + q("Field"));
        query.addBindValue(id);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        QStringList list;
        while (query.next())
            list << query.value(0).toString();
        return list;
    }

    std::unique_ptr<CallRecords> m_records;
};

struct Pair {
    const char* saved;
    const char* delivered;
};

// Spellings of one line as saved on a contact against the spelling an exchange delivers.
const Pair kSameLine[] = {
    {"021-66668888", "02166668888"},
    {"021-66668888", "66668888"},
    {"+86 21 6666 8888", "02166668888"},
    {"+86 21 6666 8888", "66668888"},
    {"(021)66668888", "862166668888"},          // a PBX that drops the "+"
    {"0086-21-66668888", "902166668888"},       // outside line 9
    {"+86-21-66668888", "1795102166668888"},    // IP long distance
    {"（０２１）６６６６８８８８", "02166668888"},  // full-width
    {"021-66668888-205", "02166668888"},
    {"021-66668888转205", "66668888"},
    {"138 0013 8000", "013800138000"},           // trunk 0 on a mobile from another city
    {"013800138000", "+8613800138000"},
    {"13800138000", "913800138000"},
    {"+1 650 253 0000", "0016502530000"},
};

// The table is read only at install, after every contact exists, so this checks the full build
// rather than the catch-up after single writes. Other contacts may also be found, which is why
// only containment is checked.
TEST_F(NumberMatchingTest, SpellingsOfOneLineFindTheContactBySameNumber)
{
    QList<qlonglong> ids;
    for (const Pair& p : kSameLine)
        ids << addContact(QString::fromUtf8(p.saved), QString::fromUtf8(p.saved));
    install();
    for (int i = 0; i < int(std::size(kSameLine)); ++i) {
        const auto result = found(QString::fromUtf8(kSameLine[i].delivered));
        EXPECT_TRUE(result.contains(qMakePair(ids.at(i), ContactMatchKind::SameNumber)))
            << kSameLine[i].saved << " <- " << kSameLine[i].delivered;
    }
}

// With area code 021, "66668888" reads as +862166668888, the number of the Shanghai contact only.
// The Beijing line and the two-number text merely hold the digits, so they come after it as
// Contains.
TEST_F(NumberMatchingTest, SameNumberComesFirstAndContainsStillFinds)
{
    const qlonglong beijing = addContact(QStringLiteral("北京"), QStringLiteral("010-66668888"));
    const qlonglong shanghai = addContact(QStringLiteral("上海"), QStringLiteral("+86 21 6666 8888"));
    const qlonglong two = addContact(QStringLiteral("两号"), QStringLiteral("66668888/66668889"));
    install();
    const auto result = found(QStringLiteral("66668888"));
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result.at(0), qMakePair(shanghai, ContactMatchKind::SameNumber));
    EXPECT_EQ(result.at(1), qMakePair(beijing, ContactMatchKind::Contains));
    EXPECT_EQ(result.at(2), qMakePair(two, ContactMatchKind::Contains));
}

TEST_F(NumberMatchingTest, AContactShownByItsIdSaysNothingOfAMatch)
{
    const qlonglong id = addContact(QStringLiteral("上海"), QStringLiteral("+86 21 6666 8888"));
    install();
    // A look-up by number sets match kinds. The following look-up by ID must clear them, so
    // matchKind has nothing to say.
    ASSERT_EQ(found(QStringLiteral("02166668888")).size(), 1);
    ASSERT_TRUE(m_records->FindUserById(QString::number(id)));
    EXPECT_FALSE(m_records->matchKind(id));
}

// The call log links a call to its contact by the rule the pop finds contacts with.
TEST_F(NumberMatchingTest, LoggedCallsLinkTheContactThePopFindsFirst)
{
    const qlonglong shanghai = addContact(QStringLiteral("上海"), QStringLiteral("+86 21 6666 8888"));
    addContact(QStringLiteral("北京"), QStringLiteral("010-66668888"));
    const qlonglong police = addContact(QStringLiteral("报警"), QStringLiteral("110"));
    addContact(QStringLiteral("含110"), QStringLiteral("021-61101234"));
    addContact(QStringLiteral("甲"), QStringLiteral("13900001111"));
    addContact(QStringLiteral("乙"), QStringLiteral("139 0000 1111"));
    const qlonglong shop = addContact(QStringLiteral("店"), QStringLiteral("0571-8765 4321"));
    install();
    struct Case {
        const char* delivered;
        QVariant contact;  // null: left for the save to choose
    };
    const Case cases[] = {
        {"02166668888", shanghai},      // only the same number finds it
        {"66668888", shanghai},         // the same number beats the Beijing line containing it
        {"110", police},                // short: only the same number
        {"13900001111", QVariant()},    // two contacts of the same number
        {"87654321", QVariant()},       // a local number here, the shop's in another city
        {"057187654321", shop},         // the same number despite the blank and dash
        {"0571876543", QVariant()},     // nothing
    };
    int minute = 0;
    for (const Case& c : cases) {
        const QDateTime time(QDate(2026, 3, 1), QTime(10, minute++, 0));
        ASSERT_FALSE(m_dm->LogCall(QString::fromUtf8(c.delivered), time).startsWith(QStringLiteral("Error")));
        // The logged row is found by its delivered text. A null UserID means the call was left
        // unlinked.
        const QVariant linked = exec("SELECT " + q("UserID") + " FROM " + q("Logs") + " WHERE " + q("Tele") + " = ?",
                                     {QString::fromUtf8(c.delivered)});
        // Converted to qlonglong so that it compares equal to the case's contact ID.
        EXPECT_EQ(linked.isNull() ? QVariant() : QVariant(linked.toLongLong()), c.contact) << c.delivered;
    }
}

// "66668889" is no contact's own number; it is only held inside the text "66668888/66668889". The
// call is still linked, through the contains rule.
TEST_F(NumberMatchingTest, AContainedNumberStillLinksTheCallWithoutTheSameNumber)
{
    const qlonglong two = addContact(QStringLiteral("两号"), QStringLiteral("66668888/66668889"));
    install();
    ASSERT_FALSE(m_dm->LogCall(QStringLiteral("66668889"), QDateTime(QDate(2026, 3, 1), QTime(9, 0))).isEmpty());
    EXPECT_EQ(exec("SELECT " + q("UserID") + " FROM " + q("Logs")).toLongLong(), two);
}

// Numbers this short find only contacts with exactly that number, never texts that merely hold the
// digits. "1101" is nobody's number, so it finds nothing, though "021-61101234" holds it.
TEST_F(NumberMatchingTest, ShortNumbersMatchOnlyTheSameNumber)
{
    const qlonglong police = addContact(QStringLiteral("报警"), QStringLiteral("110"));
    addContact(QStringLiteral("含110"), QStringLiteral("021-61101234"));
    const qlonglong bank = addContact(QStringLiteral("银行"), QStringLiteral("95588"));
    addContact(QStringLiteral("含95588"), QStringLiteral("13955880000"));
    install();
    EXPECT_EQ(found(QStringLiteral("110")), (QList{qMakePair(police, ContactMatchKind::SameNumber)}));
    EXPECT_EQ(found(QStringLiteral("95588")), (QList{qMakePair(bank, ContactMatchKind::SameNumber)}));
    EXPECT_TRUE(found(QStringLiteral("1101")).isEmpty());
}

// "+999 1234 5678" has no valid reading, so it keeps its digits "99912345678" without a plus.
// Forty digits are too long to be valid and are kept whole. "abc" has no digits and gives no row.
// Delivering "+99912345678" still finds the odd number, because it reads to the same digits.
TEST_F(NumberMatchingTest, UnreadableNumbersAreKeptByTheirDigits)
{
    const qlonglong odd = addContact(QStringLiteral("外国"), QStringLiteral("+999 1234 5678"));
    const QString forty = QStringLiteral("1234567890123456789012345678901234567890");
    const qlonglong longOne = addContact(QStringLiteral("长号"), forty);
    const qlonglong letters = addContact(QStringLiteral("字母"), QStringLiteral("abc"));
    install();
    EXPECT_EQ(canonicalOf(odd), QStringList{QStringLiteral("99912345678")});
    EXPECT_EQ(canonicalOf(longOne), QStringList{forty});
    EXPECT_TRUE(canonicalOf(letters).isEmpty());
    EXPECT_TRUE(found(QStringLiteral("+99912345678")).contains(qMakePair(odd, ContactMatchKind::SameNumber)));
}

TEST_F(NumberMatchingTest, CanonicalTableFollowsEveryWrite)
{
    install();
    const qlonglong id = addContact(QStringLiteral("甲"), QStringLiteral("021-66668888"), QStringLiteral("13800138000"));
    EXPECT_EQ(found(QStringLiteral("02166668888")), (QList{qMakePair(id, ContactMatchKind::SameNumber)}));
    // Tele1 and Tele2 each give one canonical row, both read under the 021 area code.
    EXPECT_EQ(canonicalOf(id), (QStringList{QStringLiteral("+862166668888"), QStringLiteral("+8613800138000")}));

    exec("UPDATE " + q("Users") + " SET " + q("Tele1") + " = ? WHERE " + q("ID") + " = ?",
         {QStringLiteral("+86 21 5555 7777"), id});
    // After the update the old number is gone from the table and the new one is found.
    EXPECT_TRUE(found(QStringLiteral("02166668888")).isEmpty());
    EXPECT_EQ(found(QStringLiteral("55557777")), (QList{qMakePair(id, ContactMatchKind::SameNumber)}));

    // Another connection (an import, another desk) writes behind this desk's back.
    {
        // This insert does not go through the desk. The look-up must still find the rows, from
        // what the database noted.
        QSqlDatabase other = m_db->openConnection(QStringLiteral("importer"));
        QSqlQuery insert(other);
        ASSERT_TRUE(insert.prepare("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele3") +
                                   ") VALUES (?, ?)"));
        for (const char* t : {"0086 21 4444 3333", "021-4444-3334"}) {
            insert.addBindValue(QStringLiteral("导入"));
            insert.addBindValue(QString::fromUtf8(t));
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("importer"));
    // "0086 21 4444 3333" reads as +862144443333, which the local "44443333" reaches through area
    // code 021. "021-4444-3334" is found by its plain national digits.
    EXPECT_EQ(found(QStringLiteral("44443333")).size(), 1);
    EXPECT_EQ(found(QStringLiteral("02144443334")).size(), 1);

    exec("DELETE FROM " + q("Users") + " WHERE " + q("ID") + " = ?", {id});
    EXPECT_TRUE(found(QStringLiteral("55557777")).isEmpty());
    EXPECT_TRUE(canonicalOf(id).isEmpty());
}

TEST_F(NumberMatchingTest, AnImportOfManyContactsIsReadAtTheNextLookUp)
{
    install();
    {
        QSqlDatabase other = m_db->openConnection(QStringLiteral("importer"));
        ASSERT_TRUE(other.transaction());
        QSqlQuery insert(other);
        ASSERT_TRUE(insert.prepare("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele1") + ", " +
                                   q("Tele2") + ") VALUES (?, ?, ?)"));
        // 1200 contacts are written in one transaction from another connection. None has been read
        // when the look-up below runs.
        for (int i = 0; i < 1200; ++i) {
            insert.addBindValue(QStringLiteral("导入%1").arg(i));
            // For example, i = 499 gives "+86 21 50000499", which is found by the delivered
            // "02150000499".
            insert.addBindValue(QStringLiteral("+86 21 5%1").arg(i, 7, 10, QChar(u'0')));
            // Odd i adds a mobile. For example, i = 777 gives "139 00000777", found as
            // "13900000777". The even rows leave Tele2 empty.
            insert.addBindValue(i % 2 ? QStringLiteral("139 %1").arg(i, 8, 10, QChar(u'0')) : QString());
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        }
        ASSERT_TRUE(other.commit());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("importer"));
    for (const int i : {0, 499, 500, 1001, 1199})
        EXPECT_EQ(found(QStringLiteral("0215%1").arg(i, 7, 10, QChar(u'0'))).size(), 1) << i;
    EXPECT_EQ(found(QStringLiteral("13900000777")).size(), 1);
    // 1200 Tele1 numbers plus 600 Tele2 mobiles make 1800 rows. The due table is empty once the
    // look-up has read every noted contact.
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("UserNumbers")).toInt(), 1800);
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("UserNumbersDue")).toInt(), 0);
}

TEST_F(NumberMatchingTest, ExistingDatabaseIsReadAtFirstStartWithProgress)
{
    // Contacts written before the numbers table existed, as today's desks write them.
    for (int i = 0; i < 2500; ++i)
        addContact(QStringLiteral("旧%1").arg(i), QStringLiteral("021-6%1").arg(i, 7, 10, QChar(u'0')));
    ASSERT_FALSE(m_dm->TableExists(QStringLiteral("UserNumbers")));
    QList<int> steps;
    QString error;
    ASSERT_TRUE(numbers::installMatching(
        *m_dm, [&](int done, int total) { steps << done << total; return true; }, &error))
        << error.toStdString();
    EXPECT_TRUE(m_dm->TableExists(QStringLiteral("UserNumbers")));
    ASSERT_FALSE(steps.isEmpty());
    // The last progress report must say that all 2500 contacts of 2500 were read.
    EXPECT_EQ(steps.mid(steps.size() - 2), (QList{2500, 2500}));
    EXPECT_EQ(found(QStringLiteral("60001234")).size(), 1);
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("UserNumbers")).toInt(), 2500);

    // A second start finds the table read under the same rules and reads nothing.
    steps.clear();
    // The fingerprint matches and the pieces marker is set, so no build runs and progress is never
    // called.
    ASSERT_TRUE(numbers::installMatching(*m_dm, [&](int done, int total) { steps << done << total; return true; }));
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(NumberMatchingTest, ACancelledBuildLeavesTheTableAsItWas)
{
    const qlonglong id = addContact(QStringLiteral("本地"), QStringLiteral("66668888"));
    install();
    NumberRules beijing = numbers::loadRules(*m_dm);
    beijing.areaCode = QStringLiteral("010");
    numbers::saveRules(*m_dm, beijing);
    // A progress callback that returns false cancels the build, and installMatching then reports
    // failure.
    EXPECT_FALSE(numbers::installMatching(*m_dm, [](int, int) { return false; }));
    EXPECT_EQ(canonicalOf(id), QStringList{QStringLiteral("+862166668888")});
    // The canonical index must still exist exactly once after the cancel. Each engine is checked
    // in its own catalogue.
    EXPECT_TRUE(m_dm->dialect().engine() == SqlEngine::Postgres
                    ? exec("SELECT COUNT(*) FROM pg_indexes WHERE lower(indexname) = 'ix_usernumbers_canonical'").toInt() == 1
                    : exec("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_UserNumbers_Canonical'").toInt() == 1);
    // The cancelled build left the old fingerprint, so this install sees rules it has not read and
    // rebuilds.
    install();  // the next start reads the table under the new rules
    EXPECT_EQ(canonicalOf(id), QStringList{QStringLiteral("+861066668888")});
}

TEST_F(NumberMatchingTest, NewRulesReadTheTableAgain)
{
    const qlonglong id = addContact(QStringLiteral("本地"), QStringLiteral("66668888"));
    install();
    EXPECT_EQ(canonicalOf(id), QStringList{QStringLiteral("+862166668888")});
    NumberRules beijing = numbers::loadRules(*m_dm);
    beijing.areaCode = QStringLiteral("010");
    numbers::saveRules(*m_dm, beijing);
    // The area code changed from 021 to 010, so the local "66668888" is read again as a Beijing
    // number.
    install();
    EXPECT_EQ(canonicalOf(id), QStringList{QStringLiteral("+861066668888")});
}

// The pieces must find whatever the scan of the columns finds: texts at every position of a column,
// with separators, letters, LIKE's wildcards, quotes, Chinese and characters beyond 16 bits.
TEST_F(NumberMatchingTest, ContainsFromThePiecesFindsWhatTheScanFinds)
{
    const char* const saved[] = {
        "0755-26881234",   "+86 755 2688 1234 转 8001", "13800138000", "（０２１）６６６６８８８８",
        "Tel:13912345678 EXT 9", "50%_off\\\"x\"123456", "😀13800138000", "123456", "12345",
        "0086-21-66668888/9", " 021 6666 8888 ",
    };
    for (const char* s : saved)
        addContact(QString::fromUtf8(s), QString::fromUtf8(s));
    install();
    const char* const delivered[] = {
        "26881234", "075526881234", "0755-2688", "755-26", "55-268", "2688 1234 转", "1234 转 8001",
        "13800138000", "3800138000", "800138", "00138000", "６６６６８８８８", "tel:139", "TEL:1391", "ext 9",
        "50%_of", "%_off\\", "\"x\"123", "😀1380013", "138001", "123456", "234567", " 021 66", "66668888/9",
        "8888/9", "99999999", "0755-26881234-",
    };
    for (const char* d : delivered) {
        const QString text = QString::fromUtf8(d);
        // "ext 9" has five characters, below kShortestText of 6, so the pieces give no condition
        // for it. Either way, the answer must equal the scan.
        EXPECT_EQ(containing(text), scanned(text)) << d;
    }
    // "800138" is held by two saved texts: "13800138000" and the same digits behind the emoji.
    EXPECT_EQ(containing(QStringLiteral("800138")).size(), 2);
}

// Edits, deletes and imports change what the contains rule finds, before and after the look-up
// reads the written contacts.
TEST_F(NumberMatchingTest, ContainsFollowsEditsDeletesAndImports)
{
    // Installed before the contact exists, so the contact is only noted for catch-up when the
    // checks below begin.
    install();
    const qlonglong id = addContact(QStringLiteral("甲"), QStringLiteral("0755-26881234"));
    const auto contains = [](qlonglong contact) {
        return QList{qMakePair(contact, ContactMatchKind::Contains)};
    };
    // Found before any look-up, through the UserPartsDue branch of the condition. After found has
    // caught up, the due table is empty.
    EXPECT_EQ(containing(QStringLiteral("26881234")), QList{id});  // not read yet
    EXPECT_EQ(found(QStringLiteral("26881234")), contains(id));
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("UserPartsDue")).toInt(), 0);

    exec("UPDATE " + q("Users") + " SET " + q("Tele1") + " = ?, " + q("Tele6") + " = ? WHERE " + q("ID") + " = ?",
         {QStringLiteral("0755-26889999"), QStringLiteral("020-87654321"), id});
    // The condition ends with the check on the columns, so the old text is no longer found even
    // before the contact's pieces are cut again.
    EXPECT_TRUE(containing(QStringLiteral("26881234")).isEmpty());
    EXPECT_EQ(containing(QStringLiteral("87654321")), QList{id});
    EXPECT_TRUE(found(QStringLiteral("26881234")).isEmpty());
    EXPECT_EQ(found(QStringLiteral("26889999")), contains(id));
    EXPECT_EQ(found(QStringLiteral("87654321")), contains(id));

    // An import from another connection, with a word in front of the number. The number's own text
    // "8765 4321" is still contained.
    writeElsewhere("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele5") + ") VALUES (?, ?)",
                   {QStringLiteral("导入"), QStringLiteral("传真 0571-8765 4321")});
    const qlonglong imported = exec("SELECT MAX(" + q("ID") + ") FROM " + q("Users")).toLongLong();
    EXPECT_EQ(containing(QStringLiteral("8765 4321")), QList{imported});
    EXPECT_EQ(found(QStringLiteral("0571-8765")), contains(imported));

    writeElsewhere("DELETE FROM " + q("Users") + " WHERE " + q("ID") + " = ?", {id});
    EXPECT_TRUE(containing(QStringLiteral("87654321")).isEmpty());
    EXPECT_TRUE(found(QStringLiteral("26889999")).isEmpty());
    // Once found has caught up, the deleted contact has no pieces left.
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("UserParts") + " WHERE " + q("UserID") + " = ?", {id}).toInt(), 0);
}

// An import writes thousands of contacts in one statement: each of them is noted, whether the
// engine's triggers fire per row or per statement.
TEST_F(NumberMatchingTest, OneStatementOfManyContactsNotesEachOfThem)
{
    install();
    // One statement inserts three rows. Each row must reach both due tables, whether the engine's
    // triggers fire per row or per statement.
    writeElsewhere("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele1") + ") VALUES (?, ?), (?, ?), (?, ?)",
                   {QStringLiteral("甲"), QStringLiteral("021-61110001"), QStringLiteral("乙"),
                    QStringLiteral("021-61110002"), QStringLiteral("丙"), QStringLiteral("0755-2611 0003")});
    QList<qlonglong> ids;
    {
        QSqlQuery all(m_dm->database());
        ASSERT_TRUE(all.exec("SELECT " + q("ID") + " FROM " + q("Users") + " ORDER BY 1"));
        while (all.next())
            ids << all.value(0).toLongLong();
    }
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(noted("UserNumbersDue"), ids);
    EXPECT_EQ(noted("UserPartsDue"), ids);
    EXPECT_EQ(found(QStringLiteral("61110002")), (QList{qMakePair(ids[1], ContactMatchKind::SameNumber)}));
    EXPECT_EQ(found(QStringLiteral("075526110003")), (QList{qMakePair(ids[2], ContactMatchKind::SameNumber)}));
    // Seven characters, held by the two "021-6111000x" texts. The third contact writes "2611 0003"
    // with a blank, so it does not hold them.
    EXPECT_EQ(containing(QStringLiteral("6111000")), ids.mid(0, 2));

    // One update of all rows: Tele2 takes the old Tele1, and Tele1 becomes the same mobile for all
    // three.
    writeElsewhere("UPDATE " + q("Users") + " SET " + q("Tele2") + " = " + q("Tele1") + ", " + q("Tele1") + " = ?",
                   {QStringLiteral("13800138000")});
    EXPECT_EQ(noted("UserNumbersDue"), ids);
    EXPECT_EQ(found(QStringLiteral("13800138000")).size(), 3);

    // Deleting every row notes all three IDs again. After the look-up, both the canonical and the
    // pieces tables are empty.
    writeElsewhere("DELETE FROM " + q("Users"), {});
    EXPECT_EQ(noted("UserNumbersDue"), ids);
    EXPECT_EQ(noted("UserPartsDue"), ids);
    EXPECT_TRUE(found(QStringLiteral("13800138000")).isEmpty());
    EXPECT_TRUE(found(QStringLiteral("61110001")).isEmpty());
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("UserNumbers")).toInt(), 0);
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("UserParts")).toInt(), 0);
}

// A desk of the previous version on the same server puts back its row trigger for every event at
// its start: contacts are then noted twice, which changes nothing but time, and the next start of
// this version takes the row trigger away again.
TEST_F(NumberMatchingTest, AnOlderDesksRowTriggerNotesTwiceAndGivesWayAtTheNextStart)
{
    if (m_dm->dialect().engine() != SqlEngine::Postgres)
        GTEST_SKIP() << "only the server notes per statement";
    install();
    for (const char* stem : {"numbers", "parts"}) {
        const QString due = QStringLiteral("INSERT INTO user%1due (userid) VALUES ").arg(QLatin1String(stem));
        // Creates what the older desk's start creates: a row trigger per stem that writes each
        // written contact into the matching due table. It runs beside this version's statement
        // triggers.
        const QStringList olderDeskStart{
            QStringLiteral("CREATE OR REPLACE FUNCTION user%1_due() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "IF TG_OP = 'DELETE' THEN %2(OLD.id); RETURN OLD; END IF; %2(NEW.id); RETURN NEW; END $$")
                .arg(QLatin1String(stem), due),
            QStringLiteral("DROP TRIGGER IF EXISTS tr_users_%1 ON users").arg(QLatin1String(stem)),
            QStringLiteral("CREATE TRIGGER tr_users_%1 AFTER INSERT OR DELETE OR UPDATE OF tele1, tele2, tele3, tele4, "
                           "tele5, tele6 ON users FOR EACH ROW EXECUTE FUNCTION user%1_due()")
                .arg(QLatin1String(stem))};
        for (const QString& statement : olderDeskStart) {
            QSqlQuery older(m_dm->database());
            ASSERT_TRUE(older.exec(statement)) << older.lastError().text().toStdString();
        }
    }
    const auto notes = [this](const char* dueTable, qlonglong id) {
        return exec("SELECT COUNT(*) FROM " + q(dueTable) + " WHERE " + q("UserID") + " = ?", {id}).toInt();
    };
    const qlonglong id = addContact(QStringLiteral("甲"), QStringLiteral("021-66668888"));
    EXPECT_EQ(notes("UserNumbersDue", id), 2);
    EXPECT_EQ(notes("UserPartsDue", id), 2);
    EXPECT_EQ(found(QStringLiteral("66668888")), (QList{qMakePair(id, ContactMatchKind::SameNumber)}));
    EXPECT_EQ(canonicalOf(id), QStringList{QStringLiteral("+862166668888")});
    // One look-up clears every note, including the duplicates.
    EXPECT_TRUE(noted("UserNumbersDue").isEmpty());
    EXPECT_TRUE(noted("UserPartsDue").isEmpty());
    exec("UPDATE " + q("Users") + " SET " + q("Tele1") + " = ? WHERE " + q("ID") + " = ?",
         {QStringLiteral("0755-26881234"), id});
    EXPECT_EQ(found(QStringLiteral("075526881234")), (QList{qMakePair(id, ContactMatchKind::SameNumber)}));
    EXPECT_EQ(containing(QStringLiteral("2688")), QList{id});

    // This version's install takes the older row triggers away, so later writes are noted once.
    install();
    EXPECT_EQ(exec("SELECT COUNT(*) FROM pg_trigger WHERE tgname IN ('tr_users_numbers', 'tr_users_parts')").toInt(), 0);
    const qlonglong later = addContact(QStringLiteral("乙"), QStringLiteral("021-55557777"));
    EXPECT_EQ(notes("UserNumbersDue", later), 1);
    EXPECT_EQ(notes("UserPartsDue", later), 1);
    exec("DELETE FROM " + q("Users") + " WHERE " + q("ID") + " = ?", {id});
    EXPECT_EQ(notes("UserNumbersDue", id), 1);
    EXPECT_TRUE(found(QStringLiteral("075526881234")).isEmpty());
    EXPECT_EQ(found(QStringLiteral("55557777")), (QList{qMakePair(later, ContactMatchKind::SameNumber)}));
}

// A database that a desk of the previous version kept: numbers read, no pieces yet.
TEST_F(NumberMatchingTest, PiecesAreCutAtFirstStartOnADatabaseWithoutThem)
{
    const qlonglong before = addContact(QStringLiteral("旧"), QStringLiteral("0755-26881234"));
    install();
    const bool pg = m_dm->dialect().engine() == SqlEngine::Postgres;
    // Removes the pieces tables together with their triggers, and on the server their two
    // functions as well, to leave a database like one kept by the previous version.
    const QStringList withoutPieces =
        pg ? QStringList{"DROP TRIGGER tr_users_parts_insert ON users", "DROP TRIGGER tr_users_parts_update ON users",
                         "DROP TRIGGER tr_users_parts_delete ON users", "DROP FUNCTION userparts_due()",
                         "DROP FUNCTION userparts_due_statement()", "DROP TABLE userparts", "DROP TABLE userpartsdue"}
           : QStringList{"DROP TRIGGER tr_Users_parts_insert", "DROP TRIGGER tr_Users_parts_update",
                         "DROP TRIGGER tr_Users_parts_delete", "DROP TABLE UserParts", "DROP TABLE UserPartsDue"};
    for (const QString& statement : withoutPieces) {
        QSqlQuery drop(m_dm->database());  // not prepared: the server prepares no DDL
        ASSERT_TRUE(drop.exec(statement)) << drop.lastError().text().toStdString();
    }
    // Written after the drop, when no trigger notes it for the pieces.
    const qlonglong after = addContact(QStringLiteral("新"), QStringLiteral("0755-26884321"));
    QList<int> steps;
    QString error;
    ASSERT_TRUE(numbers::installMatching(
        *m_dm, [&](int done, int total) { steps << done << total; return true; }, &error))
        << error.toStdString();
    EXPECT_EQ(steps, (QList{0, 1, 1, 1}));
    // Neither is the same number as "26881234", which reads as a Shanghai local number, so both
    // are found through the newly cut pieces.
    EXPECT_EQ(found(QStringLiteral("26881234")), (QList{qMakePair(before, ContactMatchKind::Contains)}));
    EXPECT_EQ(found(QStringLiteral("26884321")), (QList{qMakePair(after, ContactMatchKind::Contains)}));
    // "0755-2688" has nine characters, enough for the pieces, and is held by both texts.
    EXPECT_EQ(containing(QStringLiteral("0755-2688")), (QList{before, after}));
}

}  // namespace
